// Advertising: the connectivity probe, request pacing, the interstitial
// choice, banners with the fallback, rewarded payouts and the store links.
#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "core/AchievementInterface.h"
#include "core/Enums.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/HouseAdverts.h"
#include "platform/Toast.h"
#include "rewards/FortuneWheelManager.h"
#include "shell/RewardedVideoButton.h"
#include "shell/AdManager.h"
#include "shell/ShellTestSupport.h"

using eng::Engine;
using eng::GameObject;
using platform::AdKind;
using platform::AdNetworkId;
using platform::AdPlacement;
using IA = Enums::InterstitialAd;

namespace {

// Tests advance the engine by this step, so thirty seconds of pacing are simulated in frames, not
// waited for.
constexpr double kStep = Engine::kDefaultStep;

// Every log line with its level.
class LevelLog {
public:
    // The capture keeps a pointer to this object, so it must be removed before the object goes;
    // the destructor does that.
    LevelLog() {
        eng::Log::setCapture([this](eng::LogLevel level, std::string_view line) {
            lines.push_back(std::string(line));
            if (level == eng::LogLevel::Error) ++errors;
        });
    }
    ~LevelLog() { eng::Log::setCapture(nullptr); }
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    int count(const std::string& text) const {
        int n = 0;
        for (auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;
    int errors = 0;
};

// Compares whole lines, so a longer line that merely contains the text does not count.
int exactLines(const eng::LogCapture& log, const std::string& line) {
    int n = 0;
    for (const auto& l : log.lines()) n += l == line ? 1 : 0;
    return n;
}

// The fixture controls the three things an AdManager depends on: time comes from engine frames,
// adverts from the house adverts, which count the load requests and can be told to fail, and
// connectivity from a local probe server. The flag and the clock are static in AdManager, so they
// are set before each test and put back after it. Probes are real web requests, hence the waits
// until none is pending.
class AdManagerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AdManager::isNetAvialable = false;
        // "Now" follows the engine's real time, which the fixed step drives.
        AdManager::clock = [] {
            // The offset of 50 years keeps "now" far from a default TimePoint, so a request that
            // was never made counts as long ago. As only frames move this clock, times taken
            // within one frame are exactly equal.
            return AdManager::TimePoint{} + std::chrono::hours(24 * 365 * 50) +
                   std::chrono::duration_cast<AdManager::TimePoint::duration>(
                       std::chrono::duration<double>(eng::Time::realtimeSinceStartup()));
        };
        house = platform::houseAdverts();
        ASSERT_NE(house, nullptr);
        eng::SceneManager::registerScene("AdScene", [] { GameObject::create("Scene"); });
        eng::SceneManager::loadSceneNow("AdScene");
        // Payouts are checked against this balance, for example 10500 after one video for coins.
        Wallet::set(10000, Wallet::Reason::Set);
    }
    void TearDown() override {
        AdManager::clock = nullptr;
        AdManager::isNetAvialable = false;
        // A test's opener may refer to its local variables, which are gone by now.
        eng::setLinkOpenerForTests(nullptr);
        ShellTest::TearDown();
    }

    // A manager that starts while the previous probe said "online" (the
    // state of every scene after the first one once the probe has answered).
    AdManager* onlineManager() {
        // The fixture owns the server, so it goes on answering for the rest of the test, after
        // this function has returned.
        server = std::make_unique<shelltest::ProbeServer>();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
        // returns a pointer cannot do.
        EXPECT_TRUE(server->running());
        platform::setSetting("probe_url", server->url());
        // Must be set before the frame below, because start() reads it to decide whether to load
        // at once.
        AdManager::isNetAvialable = true;
        AdManager* m = AdManager::create();
        Engine::frame(kStep);  // start(): loads everything
        return m;
    }
    // A load is answered, with success or failure, only after loadDelay(); the 0.2 seconds are a
    // margin for the frame steps.
    void runUntilReady() { Engine::runSeconds(house->loadDelay() + 0.2, kStep); }
    // Counts requests sent, including those that failed, since the adverts were last reset. It
    // says nothing about whether an advert is ready.
    int requests(AdKind k, AdNetworkId n, AdPlacement p = AdPlacement::Default) const {
        return house->loadRequests(k, n, p);
    }
    const std::vector<std::string>& toasts() const { return platform::toast().history(); }
    // Compares the whole text, because "Showing Video..." and "Showing Video ..." differ by one
    // space and tell the two rewarded placements apart.
    bool toasted(const std::string& text) const {
        for (auto& t : toasts())
            if (t == text) return true;
        return false;
    }
    // Runs past the point where the reward is granted. The advert stays open until pressClose(),
    // so a test can look at the state between reward and close.
    void watchToTheEnd() { Engine::runSeconds(platform::adShowSeconds() + 0.2, kStep); }

    platform::HouseAdverts* house = nullptr;
    std::unique_ptr<shelltest::ProbeServer> server;
};

// ---- the connectivity probe ----

TEST_F(AdManagerTest, OfflineTheGameGoesOnWithoutAdvertsAndWithoutErrors) {
    // Errors are counted by level here; the other tests only look at the text of the lines.
    LevelLog log;
    AdManager* m = AdManager::create();
    // A read returns the last known answer and may send a probe for a later one; it does not wait
    // for the network.
    EXPECT_FALSE(AdManager::isInternetAvailabel()) << "no probe has completed yet";
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
    EXPECT_FALSE(AdManager::isNetAvialable);

    // The next scene's manager starts offline: nothing is requested.
    GameObject::destroy(&m->go());
    // The destroyed object goes at the end of a frame. Were the old manager still there, the new
    // one would take itself for a second one and remove itself.
    Engine::frame(kStep);
    m = AdManager::create();
    Engine::runSeconds(3, kStep);
    for (auto n : {AdNetworkId::AdMob, AdNetworkId::AudienceNetwork}) {
        EXPECT_EQ(requests(AdKind::Interstitial, n), 0);
        EXPECT_EQ(requests(AdKind::Rewarded, n), 0);
    }
    EXPECT_EQ(requests(AdKind::Rewarded, AdNetworkId::AdMob, AdPlacement::Achievements), 0);

    m->ShowBannerAd();
    m->ShowInterstitialAd(IA::AdMob);
    m->ShowAd(2);
    // Time for a load to finish, had one of the three calls above started it.
    Engine::runSeconds(3, kStep);
    EXPECT_FALSE(house->isShowingFullScreen());
    EXPECT_FALSE(house->isBannerLoaded());
    EXPECT_FALSE(house->isBannerVisible());
    EXPECT_TRUE(toasted("No Video Available..."));
    EXPECT_EQ(UserPrefs::Coins(), 10000);
    // Offline, the press asks for nothing either.
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
    // 40 seconds are longer than the 30-second pacing, so a request that was only held back would
    // show up by now.
    Engine::runSeconds(40, kStep);
    EXPECT_EQ(requests(AdKind::Rewarded, AdNetworkId::AdMob) +
                  requests(AdKind::Rewarded, AdNetworkId::AdMob, AdPlacement::Achievements),
              0);
    EXPECT_EQ(log.errors, 0);
    EXPECT_EQ(log.count("Exception"), 0);
    // Leaves no probe on its way when the fixture is torn down.
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
}

TEST_F(AdManagerTest, TheProbeAnswersOnTheNextReadAndAdvertsLoadOnceItHasAnswered) {
    shelltest::ProbeServer probe;
    ASSERT_TRUE(probe.running());
    platform::setSetting("probe_url", probe.url());
    AdManager* m = AdManager::create();
    Engine::frame(kStep);
    // The first manager started before any probe had answered: nothing yet.
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 0);
    // The answer comes from a real request, so the number of frames it takes is not fixed; the
    // test waits for the flag.
    ASSERT_TRUE(shelltest::framesUntil([] { return AdManager::isNetAvialable; }));
    EXPECT_GE(probe.hits.load(), 1);
    EXPECT_TRUE(AdManager::isInternetAvailabel());
    // Its own probe's answer loads the adverts of this first scene.
    ASSERT_TRUE(shelltest::framesUntil(
        [this] { return requests(AdKind::Rewarded, AdNetworkId::AdMob, AdPlacement::Achievements) == 1; }));
    // The wait above ends with the request for the Achievements video; the other three have gone
    // out by then, one each.
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 1);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork), 1);
    EXPECT_EQ(requests(AdKind::Rewarded, AdNetworkId::AdMob, AdPlacement::Default), 1);

    // The next scene's manager loads at its start.
    GameObject::destroy(&m->go());
    Engine::frame(kStep);
    m = AdManager::create();
    Engine::frame(kStep);
    // The counts run on across managers, so 2 means one more request from the new manager's start.
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 2);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork), 2);
    EXPECT_EQ(requests(AdKind::Rewarded, AdNetworkId::AdMob, AdPlacement::Default), 2);
    EXPECT_EQ(requests(AdKind::Rewarded, AdNetworkId::AdMob, AdPlacement::Achievements), 2);
    // Both interstitials are requested in the same frame and so carry the same time; the pacing
    // relies on it.
    EXPECT_EQ(m->lastAdMobInterRequestedTime, m->lastFbInterRequestedTime);
    EXPECT_EQ(m->lastAdMobRewardedRequestedTime, AdManager::Now());
    runUntilReady();
    EXPECT_TRUE(platform::ads().isInterstitialReady(AdNetworkId::AdMob));
    EXPECT_TRUE(platform::ads().isInterstitialReady(AdNetworkId::AudienceNetwork));
    EXPECT_TRUE(platform::ads().isRewardedReady(AdNetworkId::AdMob, AdPlacement::Default));
    EXPECT_TRUE(platform::ads().isRewardedReady(AdNetworkId::AdMob, AdPlacement::Achievements));
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
}

TEST_F(AdManagerTest, OneProbeAtATimeAnswersEveryoneWhoAskedWhileItWasOnItsWay) {
    shelltest::ProbeServer probe;
    ASSERT_TRUE(probe.running());
    platform::setSetting("probe_url", probe.url());
    std::vector<bool> answers;
    // Three askers with a callback and the two reads below, which have none, make the five that
    // share one request.
    for (int i = 0; i < 3; ++i) AdManager::probe([&answers](bool ok) { answers.push_back(ok); });
    EXPECT_FALSE(AdManager::isInternetAvailabel());
    EXPECT_FALSE(AdManager::isInternetAvailabel());
    EXPECT_EQ(eng::Http::pending(), 1) << "one request for five askers";
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
    // Only the three callbacks are answered; the reads have to look again later to see the result.
    EXPECT_EQ(answers, std::vector<bool>(3, true));
    EXPECT_TRUE(AdManager::isNetAvialable);
    EXPECT_EQ(probe.hits.load(), 1);

    // Once answered, the next ask sends the next probe.
    AdManager::probe([&answers](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(eng::Http::pending(), 1);
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_EQ(probe.hits.load(), 2);

    // A probe dropped by a shutdown of the web worker does not block the next.
    AdManager::probe([&answers](bool ok) { answers.push_back(ok); });
    // Drops the request together with its callback. The mark that a probe is on its way must not
    // outlive it, or the next ask would wait for an answer that never comes.
    eng::Http::shutdown();
    AdManager::probe([&answers](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(eng::Http::pending(), 1);
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
    // Six callbacks were handed in: three, then one, the dropped one and the last. Five of them
    // are answered.
    EXPECT_EQ(answers, std::vector<bool>(5, true)) << "the dropped probe's asker is not answered";
}

TEST_F(AdManagerTest, OfflineReadsProbeAgainAfterABackOffThatDoublesUntilTheNetworkAnswers) {
    shelltest::ProbeServer probe;
    ASSERT_TRUE(probe.running());
    probe.down = true;
    platform::setSetting("probe_url", probe.url());
    // Reads once a frame, as the banner routine and the menu do, until one
    // sends a probe; the seconds since the last answer came in.
    auto secondsUntilAProbeGoes = [] {
        // Called right after an answer has come in, so the present time stands for the time of
        // that answer.
        const double answered = eng::Time::realtimeSinceStartup();
        for (;;) {
            // No manager exists in this test, so a probe can only be sent by these reads.
            AdManager::isInternetAvailabel();
            const double waited = eng::Time::realtimeSinceStartup() - answered;
            // The limit of 60 seconds lies above the longest back-off of 32. If no probe goes, the
            // loop ends with a value that fails the check and does not run forever.
            if (eng::Http::pending() > 0 || waited > 60) return waited;
            Engine::frame(kStep);
        }
    };
    // The first read has no failure behind it and sends its probe at once.
    AdManager::isInternetAvailabel();
    // Each failure doubles the wait, and the second 32 shows that it stops growing there.
    for (double backoff : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 32.0}) {
        ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
        // Reads come once a frame, so the end of the back-off is noticed up to a step late; two
        // steps are allowed.
        EXPECT_NEAR(secondsUntilAProbeGoes(), backoff, 2 * kStep);
    }
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
    // One probe from the first read and one after each of the seven waits.
    EXPECT_EQ(probe.hits.load(), 8);

    // The network is back: the probe after the back-off finds it, and from
    // then on every read asks again at once.
    probe.down = false;
    // The eighth probe failed as well, so one more wait of 32 seconds passes before the network's
    // return can be noticed.
    EXPECT_NEAR(secondsUntilAProbeGoes(), 32.0, 2 * kStep);
    ASSERT_TRUE(shelltest::framesUntil([] { return AdManager::isNetAvialable; }));
    EXPECT_TRUE(AdManager::isInternetAvailabel());
    // The read above returned the good answer and sent the next probe in the same call, with no
    // back-off.
    EXPECT_EQ(eng::Http::pending(), 1);
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));

    // Down again: the back-off starts over at one second.
    probe.down = true;
    // The flag still says online here, so this read sends its probe at once, and that probe's
    // failure is the first of a new series.
    AdManager::isInternetAvailabel();
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
    EXPECT_FALSE(AdManager::isNetAvialable);
    EXPECT_NEAR(secondsUntilAProbeGoes(), 1.0, 2 * kStep);
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));

    // The back-off runs on its world's clock: a fresh world probes at once.
    Engine::reset();
    // No frame has run since the reset and the last probe failed, so a back-off carried over from
    // the old world would hold this one up.
    AdManager::isInternetAvailabel();
    EXPECT_EQ(eng::Http::pending(), 1);
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
}

TEST_F(AdManagerTest, ASecondManagerRemovesItsOwnObject) {
    AdManager* first = AdManager::create();
    // The Ref turns empty when its object is destroyed, so it can still be tested after the frame;
    // a plain pointer would dangle.
    eng::Ref<GameObject> second = &AdManager::create()->go();
    Engine::frame(kStep);
    EXPECT_EQ(AdManager::instance, first);
    EXPECT_FALSE(second) << "removed at the end of its first frame";
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
}

// ---- interstitials ----

TEST_F(AdManagerTest, TheInterstitialChoiceTriesThePreferredNetworkFirst) {
    struct Case {
        IA preference;
        bool admobReady, fbReady;
        int shown;  // -1 none, else the network shown
        const char* line;
    };
    // Plain numbers, so that -1 can stand for "none" in the same column.
    const int A = static_cast<int>(AdNetworkId::AdMob), F = static_cast<int>(AdNetworkId::AudienceNetwork);
    // Random is expected to choose as AudienceNetwork does: with both ready it shows Audience
    // Network, with AdMob alone it shows AdMob. A network that is not ready gives way to the other
    // one, and with neither ready nothing is shown or logged.
    const Case cases[] = {
        {IA::AdMob, true, true, A, "Showing Ad From AdMob"},
        {IA::AdMob, false, true, F, "Showing Ad From FB"},
        {IA::AdMob, true, false, A, "Showing Ad From AdMob"},
        {IA::AdMob, false, false, -1, ""},
        {IA::AudienceNetwork, true, true, F, "Showing Ad From FB"},
        {IA::AudienceNetwork, true, false, A, "Showing Ad From AdMob"},
        {IA::Random, true, true, F, "Showing Ad From FB"},
        {IA::Random, true, false, A, "Showing Ad From AdMob"},
        {IA::Random, false, false, -1, ""},
    };
    AdManager* m = AdManager::create();
    // start() runs while the flag says offline, so the manager loads nothing itself and each case
    // decides what is ready.
    Engine::frame(kStep);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.preference)) + (c.admobReady ? " admob" : "") +
                     (c.fbReady ? " fb" : ""));
        // Clears the adverts left over from the case before. The house adverts must be fetched
        // again afterwards, as the old pointer may no longer be valid.
        platform::resetForTests();
        house = platform::houseAdverts();
        if (c.admobReady) house->loadInterstitial(AdNetworkId::AdMob);
        if (c.fbReady) house->loadInterstitial(AdNetworkId::AudienceNetwork);
        runUntilReady();
        eng::LogCapture log;
        m->ShowInterstitialAd(c.preference);
        if (c.shown < 0) {
            EXPECT_FALSE(house->isShowingFullScreen());
            EXPECT_EQ(log.count("Showing Ad From"), 0);
            continue;
        }
        ASSERT_TRUE(house->isShowingFullScreen());
        EXPECT_EQ(static_cast<int>(house->showingNetwork()), c.shown);
        // Exactly one line: the second network must not be tried once the first has shown its
        // advert.
        EXPECT_EQ(log.count("Showing Ad From"), 1);
        EXPECT_TRUE(log.contains(c.line));
        // The advert is a full-screen panel over everything.
        GameObject* panel = house->fullScreenPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->parent()->sortOrder, platform::kOverlaySortOrder);
        EXPECT_EQ(panel->findChild("Title")->getComponent<eng::Text>()->text, "House advert");
        house->pressClose();
    }
}

TEST_F(AdManagerTest, AfterAnInterstitialTheNextRequestWaitsForMoreThanThirtySeconds) {
    AdManager* m = onlineManager();
    runUntilReady();
    // Only the AdMob interstitial is on offer.
    house->showInterstitial(AdNetworkId::AudienceNetwork);
    // Showing uses up the loaded advert, so after the close Audience Network has nothing ready and
    // cannot step in for AdMob below.
    house->pressClose();
    ASSERT_FALSE(platform::ads().isInterstitialReady(AdNetworkId::AudienceNetwork));
    const auto fbRequests = requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork);
    // (closing the Audience Network advert started its own pacing; it shares
    // the reference time and is counted separately below)

    eng::LogCapture log;
    // Closing this one starts the wait for the next request; nothing is reloaded at the moment of
    // closing.
    m->ShowInterstitialAd(IA::AdMob);
    ASSERT_TRUE(house->isShowingFullScreen());
    Engine::runSeconds(1, kStep);
    house->pressClose();
    EXPECT_TRUE(log.contains("Interstitial ad has been closed."));
    EXPECT_TRUE(log.contains("Waiting For 30s Interval"));

    // Five seconds later there is nothing to show.
    Engine::runSeconds(5, kStep);
    m->ShowInterstitialAd(IA::AdMob);
    EXPECT_FALSE(house->isShowingFullScreen());

    // The request goes out in the first frame in which more than 30 whole
    // seconds have passed since the last interstitial request.
    const auto reference = m->lastAdMobInterRequestedTime;
    // The reference is a copy, because the manager overwrites the field when it sends.
    // FindInterval drops fractions: 30.9 seconds give 30 and keep the loop going, and the frame
    // that reaches 31 ends it. The request must have gone out in that very frame.
    while (AdManager::FindInterval(reference) <= 30) {
        EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 1);
        EXPECT_FALSE(log.contains("New Interstitial Request Send"));
        Engine::frame(kStep);
    }
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 2);
    EXPECT_GE(log.count("New Interstitial Request Send"), 1);
    // Only a lower limit, since the Audience Network request has a wait of its own running.
    EXPECT_GE(requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork), fbRequests);
    // One request moves both times, so the two networks share one pacing.
    EXPECT_EQ(m->lastAdMobInterRequestedTime, AdManager::Now());
    EXPECT_EQ(m->lastFbInterRequestedTime, AdManager::Now());
    runUntilReady();
    m->ShowInterstitialAd(IA::AdMob);
    EXPECT_TRUE(house->isShowingFullScreen());
    EXPECT_EQ(house->showingNetwork(), AdNetworkId::AdMob);
}

TEST_F(AdManagerTest, FindIntervalIsTheAbsoluteWholeNumberOfSeconds) {
    // No frame runs in this test, so "now" stands still and the expected values are exact.
    const auto now = AdManager::Now();
    using std::chrono::milliseconds;
    // Fractions are cut off, not rounded: 30.999 seconds give 30. A time 45.5 seconds ahead gives
    // 45, not -45.
    const struct {
        AdManager::TimePoint t;
        int64_t expected;
    } cases[] = {{now, 0},
                 {now - milliseconds(30999), 30},
                 {now - milliseconds(31000), 31},
                 {now + milliseconds(45500), 45},
                 {AdManager::TimePoint{}, AdManager::FindInterval(AdManager::TimePoint{})}};
    for (const auto& c : cases) EXPECT_EQ(AdManager::FindInterval(c.t), c.expected);
    // A default TimePoint means that nothing was requested yet; it must lie beyond the 30 seconds
    // or the first request would be held back.
    EXPECT_GT(AdManager::FindInterval(AdManager::TimePoint{}), 30) << "never requested: at once";
}

TEST_F(AdManagerTest, AudienceNetworkLoadedTooFrequentlyIsNotRetriedOtherFailuresAre) {
    // Set before the manager starts, as its first frame already sends the requests. The text
    // reaches the log and also decides whether there is a retry.
    house->setFailure(AdNetworkId::AudienceNetwork, "Ad was re-loaded too frequently");
    eng::LogCapture log;
    onlineManager();
    runUntilReady();
    EXPECT_TRUE(log.contains("Interstitial ad failed to load Error : Ad was re-loaded too frequently"));
    EXPECT_TRUE(log.contains("Ad was loaded Too Freq."));
    // 70 seconds would hold two retries at one per 30 seconds.
    Engine::runSeconds(70, kStep);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork), 1);
    EXPECT_FALSE(log.contains("Waiting For 30s Interval"));

    // Any other answer is retried, at most once per 30 seconds, for as long as it fails.
    platform::resetForTests();
    house = platform::houseAdverts();
    house->setFailure(AdNetworkId::AudienceNetwork, "No fill");
    // The lines of the first half must go, as the checks below look for the absence of one of
    // them.
    log.clear();
    GameObject::destroy(&AdManager::instance->go());
    Engine::frame(kStep);
    // Set by hand again so that the new manager loads in its first frame, without waiting for a
    // probe.
    AdManager::isNetAvialable = true;
    AdManager::create();
    Engine::frame(kStep);
    runUntilReady();
    EXPECT_TRUE(log.contains("Interstitial ad failed to load Error : No fill"));
    EXPECT_FALSE(log.contains("Ad was loaded Too Freq."));
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork), 1);
    // The first request already lies loadDelay() + 0.2 seconds back; with these 30 seconds the
    // interval is passed once.
    Engine::runSeconds(30, kStep);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork), 2);
    // 33 seconds hold one more interval but not two, so a third request is due and a fourth would
    // be too early.
    Engine::runSeconds(33, kStep);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AudienceNetwork), 3);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 1) << "AdMob loaded fine and is not asked again";
}

TEST_F(AdManagerTest, AFailedAdMobInterstitialIsRequestedAgainAfterTheInterval) {
    house->setFailure(AdNetworkId::AdMob, "No fill");
    eng::LogCapture log;
    onlineManager();
    runUntilReady();
    EXPECT_TRUE(log.contains("Interstitial ad failed to load."));
    // With the load delay added this is still within the interval, so the failure must not have
    // led to a retry yet.
    Engine::runSeconds(25, kStep);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 1);
    // An empty text ends the failures, so the retry can succeed.
    house->setFailure(AdNetworkId::AdMob, "");
    Engine::runSeconds(10, kStep);
    EXPECT_EQ(requests(AdKind::Interstitial, AdNetworkId::AdMob), 2);
    runUntilReady();
    EXPECT_TRUE(platform::ads().isInterstitialReady(AdNetworkId::AdMob));
}

// ---- rewarded videos ----

class RewardedTest : public AdManagerTest {
protected:
    // Each test starts online with the adverts loaded, both video records at 0 and a wheel in the
    // scene for the payout of spins.
    void SetUp() override {
        AdManagerTest::SetUp();
        AchievementInterface::writeRecord("DailyVideo", 0, false);
        AchievementInterface::writeRecord("video", 0, false);
        wheel = GameObject::create("Wheel")->addComponent<FortuneWheelManager>();
        manager = onlineManager();
        runUntilReady();
    }
    // Returns -1 for a record that cannot be read, so a broken record is not mistaken for one with
    // no progress.
    int progress(const std::string& id) const {
        auto r = AchievementInterface::parseRecord(AchievementInterface::readRecord(id), id);
        return r ? r->progress : -1;
    }

    FortuneWheelManager* wheel = nullptr;
    AdManager* manager = nullptr;
};

TEST_F(RewardedTest, AVideoForCoinsPays500OnceAndCountsOneSecondLater) {
    eng::LogCapture log;
    // The argument picks the payout: 2 for coins, 1 for a spin.
    manager->ShowAd(2);
    EXPECT_TRUE(manager->watchForChips);
    EXPECT_FALSE(manager->watchForSpin);
    EXPECT_TRUE(toasted("Showing Video..."));
    ASSERT_TRUE(house->isShowingFullScreen());
    EXPECT_EQ(house->showingKind(), AdKind::Rewarded);
    // The field already names the placement for the next video: Achievements while this one runs,
    // and Default while the second one does.
    EXPECT_EQ(manager->rewardedAdPlacement, AdPlacement::Achievements);

    watchToTheEnd();
    EXPECT_TRUE(log.contains("AdMob Rewarded Video Ad Rewarded"));
    // The reward event only sets this flag. The payout follows on close, so both events are needed
    // for it.
    EXPECT_TRUE(manager->IsRewarded);
    EXPECT_EQ(UserPrefs::Coins(), 10000) << "paid when the video closes";

    house->pressClose();
    EXPECT_TRUE(log.contains("AdMob Rewarded Video Ad Closed"));
    EXPECT_TRUE(log.contains("RewardedVideoSucesess"));
    EXPECT_EQ(exactLines(log, "Congratulation You've Got Free 500 Coins"), 1);
    EXPECT_TRUE(toasted("Congratulation You've Got Free 500 Coins"));
    EXPECT_EQ(UserPrefs::Coins(), 10500);

    // 0.9 and then 0.2 seconds bracket the delay of one second: nothing is counted at 0.9, both
    // records are at 1.1.
    Engine::runSeconds(0.9, kStep);
    EXPECT_EQ(progress("DailyVideo"), 0);
    EXPECT_EQ(progress("video"), 0);
    Engine::runSeconds(0.2, kStep);
    EXPECT_EQ(progress("DailyVideo"), 1);
    EXPECT_EQ(progress("video"), 1);

    // Goes on well past the delay to show that neither the payout nor the count is repeated.
    Engine::runSeconds(5, kStep);
    EXPECT_EQ(UserPrefs::Coins(), 10500);
    EXPECT_EQ(progress("video"), 1);
    EXPECT_EQ(exactLines(log, "Congratulation You've Got Free 500 Coins"), 1);

    // The next video comes from the other placement.
    manager->ShowAd(2);
    // The space before the dots sets this toast apart from the one for the first video.
    EXPECT_TRUE(toasted("Showing Video ..."));
    EXPECT_EQ(house->showingPlacement(), AdPlacement::Achievements);
    EXPECT_EQ(manager->rewardedAdPlacement, AdPlacement::Default);
}

TEST_F(RewardedTest, ClosingAVideoEarlyPaysNothingAndCountsNothing) {
    eng::LogCapture log;
    manager->ShowAd(2);
    // Half the running time, so the close comes before the reward event.
    Engine::runSeconds(platform::adShowSeconds() / 2, kStep);
    house->pressClose();
    EXPECT_TRUE(log.contains("AdMob Rewarded Video Ad Closed"));
    EXPECT_FALSE(log.contains("AdMob Rewarded Video Ad Rewarded"));
    EXPECT_FALSE(log.contains("RewardedVideoSucesess"));
    // Longer than the one-second delay, so a count that was still on its way would have arrived.
    Engine::runSeconds(3, kStep);
    EXPECT_EQ(UserPrefs::Coins(), 10000);
    EXPECT_EQ(progress("DailyVideo"), 0);
    EXPECT_EQ(progress("video"), 0);
    EXPECT_FALSE(toasted("Congratulation You've Got Free 500 Coins"));
}

TEST_F(RewardedTest, AVideoForASpinRaisesTheSavedSpinsAndOpensTheWheel) {
    eng::Prefs::setInt("isSpinAvailable", 0);
    // Brings the static flag in line with the saved 0, so that the later change can only come from
    // the video.
    wheel->CheckDate();
    ASSERT_FALSE(FortuneWheelManager::isSpinAvailable);
    manager->ShowAd(1);
    EXPECT_TRUE(manager->watchForSpin);
    EXPECT_FALSE(manager->watchForChips);
    watchToTheEnd();
    // The saved number rises before the close, so the spin is kept even if the close never comes.
    EXPECT_EQ(eng::Prefs::getInt("isSpinAvailable"), 1) << "counted at the reward event";
    house->pressClose();
    EXPECT_TRUE(FortuneWheelManager::isSpinAvailable);
    EXPECT_TRUE(toasted("You've Got 1 free Spin"));
    EXPECT_EQ(UserPrefs::Coins(), 10000);
    Engine::runSeconds(1.2, kStep);
    EXPECT_EQ(progress("video"), 1);
}

TEST_F(RewardedTest, HandEditedSpinCountAndBalanceStayAtTheTop) {
    eng::Prefs::setInt("isSpinAvailable", INT_MAX);
    manager->ShowAd(1);
    watchToTheEnd();
    // One more would overflow an int, so the count has to stop at the top.
    EXPECT_EQ(eng::Prefs::getInt("isSpinAvailable"), INT_MAX);
    house->pressClose();
    // 9.3e18 is more than an int64 can hold, about 9.22e18, so reading it must limit the value,
    // and adding 500 must not wrap to a negative balance.
    eng::Prefs::setFloat("coin", 9.3e18f);  // reads as the largest balance
    manager->ShowAd(2);
    watchToTheEnd();
    house->pressClose();
    Engine::runSeconds(1.2, kStep);
    // A lower limit and not an exact value: floats of this size lie hundreds of billions apart, so
    // the 500 coins vanish in the rounding.
    EXPECT_GE(UserPrefs::Coins(), int64_t{9'000'000'000'000'000'000});
}

TEST_F(RewardedTest, ShowAdWithAnotherArgumentKeepsTheLastChoice) {
    manager->ShowAd(2);
    watchToTheEnd();
    house->pressClose();
    Engine::runSeconds(1.2, kStep);
    // Taken after the first payout, so the difference below belongs to the second video alone.
    const int64_t after = UserPrefs::Coins();
    manager->ShowAd(9);  // flags unchanged: still for coins
    EXPECT_TRUE(manager->watchForChips);
    watchToTheEnd();
    house->pressClose();
    EXPECT_EQ(UserPrefs::Coins(), after + 500);
}

TEST_F(RewardedTest, NoVideoReadyShowsTheToastChangesNothingAndAsksForTheNextOne) {
    // Showing and closing both placements directly uses up their videos, so the manager has none
    // left to offer.
    house->showRewarded(AdNetworkId::AdMob, AdPlacement::Default);
    house->pressClose();
    house->showRewarded(AdNetworkId::AdMob, AdPlacement::Achievements);
    house->pressClose();
    // The comparison below takes the whole history, so earlier toasts must be gone.
    platform::toast().clearHistory();
    // Adds up both placements, because either one may be the next to be requested.
    const auto asked = [this] {
        return requests(AdKind::Rewarded, AdNetworkId::AdMob) +
               requests(AdKind::Rewarded, AdNetworkId::AdMob, AdPlacement::Achievements);
    };
    const int before = asked();
    manager->ShowAd(2);
    EXPECT_EQ(toasts(), std::vector<std::string>{"No Video Available..."});
    EXPECT_FALSE(house->isShowingFullScreen());
    EXPECT_EQ(UserPrefs::Coins(), 10000);
    // Online, the next video is requested (paced like every request).
    ASSERT_TRUE(shelltest::framesUntil([&] { return asked() > before; }));
    runUntilReady();
    EXPECT_TRUE(RewardedVideoButton::videoReady());
}

// ---- banners ----

TEST_F(AdManagerTest, TheBannerShowsTopRightAndItsHandlersAreAttachedOnce) {
    AdManager* m = onlineManager();
    eng::LogCapture log;
    m->ShowBannerAd();
    // The repeated calls must not attach the handlers again, or one load would log "Banner Ad
    // Loaded" several times.
    m->ShowBannerAd();
    m->ShowBannerAd();
    runUntilReady();
    EXPECT_EQ(log.count("Banner Ad Loaded"), 1);
    EXPECT_TRUE(m->isAdmobBannerLoaded);
    ASSERT_TRUE(house->isBannerVisible());
    GameObject* banner = house->bannerPanel();
    EXPECT_GT(banner->position().x, 0);
    EXPECT_GT(banner->position().y, 0);
    // The origin is the middle of the screen. The right edge, centre plus half the width, must
    // therefore meet half the design width; the top edge works the same way.
    EXPECT_NEAR(banner->position().x + banner->size.x / 2, eng::kDesignWidth / 2, 1);
    EXPECT_NEAR(banner->position().y + banner->size.y / 2, eng::kDesignHeight / 2, 1);

    m->HideBanner();
    EXPECT_FALSE(house->isBannerVisible());
    // The flag tells that a banner has been loaded, not that one is on screen, so it must not be
    // used as a test for visibility.
    EXPECT_TRUE(m->isAdmobBannerLoaded) << "hiding keeps the loaded flag";
    m->ShowBannerAd();
    EXPECT_TRUE(house->isBannerVisible());
    m->DestroyBanner();
    EXPECT_FALSE(house->isBannerVisible());
    EXPECT_TRUE(m->isAdmobBannerLoaded);
}

TEST_F(AdManagerTest, ABannerClosedByThePlayerIsShownAgain) {
    AdManager* m = onlineManager();
    m->ShowBannerAd();
    runUntilReady();
    ASSERT_TRUE(house->isBannerVisible());
    eng::LogCapture log;
    GameObject* close = house->bannerPanel()->findChild("Close");
    ASSERT_TRUE(close->getComponent<eng::Button>()->press());
    EXPECT_TRUE(log.contains("Banner Ad Closed"));
    EXPECT_FALSE(house->isBannerVisible());
    // The test does not ask for the banner again; the manager has to bring it back by itself
    // within some frames.
    ASSERT_TRUE(shelltest::framesUntil([&] { return house->isBannerVisible(); }));
}

TEST_F(AdManagerTest, AFailedAdMobBannerFallsBackToAudienceNetwork) {
    house->setFailure(AdNetworkId::AdMob, "No fill");
    AdManager* m = onlineManager();
    eng::LogCapture log;
    m->ShowBannerAd();
    runUntilReady();
    EXPECT_TRUE(log.contains("Banner Ad Failed to load"));
    EXPECT_FALSE(m->isAdmobBannerLoaded);
    // The replacement view is created as soon as the AdMob failure arrives, before its own advert
    // has loaded.
    ASSERT_NE(m->adView, nullptr);
    // The fallback has a load delay of its own, which begins only after the first one has run out.
    runUntilReady();
    EXPECT_TRUE(log.contains("Banner loaded."));
    EXPECT_TRUE(log.contains("Banner logged impression."));
    EXPECT_TRUE(m->isFbBannerLoaded);
    EXPECT_TRUE(m->adView->isLoaded());
    GameObject* fb = eng::GameObject::find("AudienceBanner");
    ASSERT_NE(fb, nullptr);
    // With the origin in the middle, a left edge at 0 is half the screen width; one unit is
    // allowed for rounding.
    EXPECT_GE(fb->position().x - fb->size.x / 2, -1.f) << "starts at half the screen width";
    EXPECT_NEAR(fb->position().y + fb->size.y / 2, eng::kDesignHeight / 2, 1);

    m->HideBanner();
    // The manager lets go of the view at once, while its object leaves the scene only with the
    // next frame.
    EXPECT_EQ(m->adView, nullptr);
    Engine::frame(kStep);
    EXPECT_EQ(eng::GameObject::find("AudienceBanner"), nullptr);
    EXPECT_TRUE(m->isFbBannerLoaded);
}

TEST_F(AdManagerTest, AFailedAudienceNetworkBannerIsOnlyLogged) {
    house->setFailure(AdNetworkId::AdMob, "No fill");
    house->setFailure(AdNetworkId::AudienceNetwork, "Timeout");
    AdManager* m = onlineManager();
    eng::LogCapture log;
    m->ShowBannerAd();
    // Two load delays in a row: first AdMob fails, then the fallback it started.
    Engine::runSeconds(2 * house->loadDelay() + 0.5, kStep);
    EXPECT_TRUE(log.contains("Banner failed to load with error: Timeout"));
    EXPECT_FALSE(m->isFbBannerLoaded);
    Engine::runSeconds(10, kStep);
    // Still one line after ten more seconds, so the failed fallback was not tried again in that
    // time.
    EXPECT_EQ(log.count("Banner failed to load with error"), 1);
}

TEST_F(AdManagerTest, WithoutAnAudienceNetworkClientThereIsNoFallback) {
    house->setFailure(AdNetworkId::AdMob, "No fill");
    // Must come before the banner is requested, since the client is looked for when AdMob fails.
    house->setAudienceNetworkInitialized(false);
    AdManager* m = onlineManager();
    eng::LogCapture log;
    m->ShowBannerAd();
    runUntilReady();
    EXPECT_TRUE(log.contains("Audience Network Client has not been intialized"));
    EXPECT_EQ(m->adView, nullptr);
}

// ---- store links ----

TEST_F(AdManagerTest, StoreLinksOpenTheStoreAndRateUsIsRemembered) {
    std::vector<std::string> opened;
    // Takes the place of the real opener, so no browser starts; returning true reports the link as
    // opened.
    eng::setLinkOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    AdManager* m = AdManager::create();
    Engine::frame(kStep);
    EXPECT_EQ(UserPrefs::RateUs(), 0);
    m->RateUs();
    EXPECT_EQ(UserPrefs::RateUs(), 1);
    m->OtherApps();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=" + platform::packageId());
    // rfind with position 0 tests for a prefix; the search term after it is left open.
    EXPECT_EQ(opened[1].rfind("https://play.google.com/store/search?q=", 0), 0u) << opened[1];

    platform::setSetting("rate_link", "https://example.org/rate");
    // The setting is read at the time of the press, so it replaces the store link without a new
    // manager.
    m->RateUs();
    EXPECT_EQ(opened.back(), "https://example.org/rate");
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Http::pending() == 0; }));
}

}  // namespace
