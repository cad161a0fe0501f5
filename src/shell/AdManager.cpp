/*
 * Keeps adverts loaded and shows them: interstitials, banners, and rewarded videos that pay in
 * coins or wheel spins. One instance listens to the platform's advert events, and a closed or
 * failed advert normally starts a coroutine that waits out an interval before asking for the next.
 * Loading at start depends on a network probe whose answer is shared by all callers. A rewarded
 * video pays in two stages, the reward event and then the close event, so ShowAd has to choose the
 * prize before the video runs.
 */
#include "shell/AdManager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "art/RewardArt.h"
#include "core/AchievementInterface.h"
#include "core/Constants.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/PrefStore.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "online/UserProfileManager.h"
#include "platform/HouseAdverts.h"
#include "platform/Network.h"
#include "platform/Settings.h"
#include "platform/StoreLinks.h"
#include "platform/Toast.h"
#include "rewards/FortuneWheelManager.h"

using platform::AdNetworkId;
using platform::AdPlacement;

namespace {

// The wheel exists only while something has built it; without one there is nothing to refresh.
void wheelCheckDate() {
    if (auto* w = FortuneWheelManager::instance) w->CheckDate();
}

}  // namespace

AdManager::TimePoint AdManager::Now() {
    // A clock that has been set takes the place of real time, for the intervals and the log alike.
    if (clock) return clock();
    // Worked out once, at the first call: the system time less the seconds already run. Later
    // calls only add the running time, so a change of the system clock during the run cannot
    // stretch or cut an interval. With a first call at 12:00:05, five seconds in, base is
    // 12:00:00, and at 40 seconds Now() gives 12:00:40.
    static const TimePoint base =
        std::chrono::system_clock::now() -
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(eng::Time::realtimeSinceStartup()));
    return base + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                      std::chrono::duration<double>(eng::Time::realtimeSinceStartup()));
}

std::string AdManager::formatTime(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // Twelve-hour clock: hours 0 and 12 both leave 0 here and are written as 12, and 13 becomes 1.
    int hour = tm.tm_hour % 12;
    if (hour == 0) hour = 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, hour,
                  tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

// ---------------------------------------------------------------- lifecycle

void AdManager::awake() {
    // A second manager removes itself. onEnable() and start() repeat the instance test, so a
    // duplicate neither subscribes nor loads anything in the meantime.
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    // The house adverts offer the game's own tables, shop and themes.
    platform::setHouseCreatives({
        {"house_ad_tables_title", "Play at a table of 4", "house_ad_tables_body",
         "Choose 2, 3 or 4 seats and your stake on the menu.", platform::houseAdvertPicture()},
        {"house_ad_shop_title", "New card faces in the Shop", "house_ad_shop_body",
         "Card faces, card backs, backgrounds and tables for your coins.", art::cardFacePreview(3)},
        {"house_ad_theme_title", "Play on a new table", "house_ad_theme_body",
         "Pick a table in the Shop: every round is dealt on it.", art::tablePreview(2)},
    });
    platform::ads().grantConsent();
    // Only a log line: the interfaces are not listed when it would go nowhere.
    if (eng::Log::wanted() && !platform::networkReachable()) eng::Log::info("No internet Connection");
    // The handler captures nothing and writes a static flag, so the answer may arrive after this
    // manager is gone.
    probe([](bool ok) { isNetAvialable = ok; });
}

void AdManager::onEnable() {
    if (instance != this) return;
    auto& net = platform::ads();
    net.interstitialClosed.subscribe(this, [this](AdNetworkId n) {
        if (n == AdNetworkId::AdMob)
            OnAdMobInterstitialAdClosed();
        else
            FBInterstitialAdDidClose();
    });
    net.interstitialFailed.subscribe(this, [this](AdNetworkId n, std::string error) {
        if (n == AdNetworkId::AdMob)
            OnAdMobInterstitialAdFailedToLoad();
        else
            FBInterstitialAdDidFailWithError(error);
    });
    // Rewarded events matter only when they come from AdMob, the one network whose rewarded videos
    // are loaded here.
    net.rewardedRewarded.subscribe(this, [this](AdNetworkId n, AdPlacement) {
        if (n == AdNetworkId::AdMob) OnAdMobRewardedAdRewarded();
    });
    net.rewardedFailed.subscribe(this, [this](AdNetworkId n, AdPlacement, std::string) {
        if (n == AdNetworkId::AdMob) OnAdMobRewardedAdFailedToLoad();
    });
    net.rewardedClosed.subscribe(this, [this](AdNetworkId n, AdPlacement) {
        if (n == AdNetworkId::AdMob) OnAdMobRewardedAdClosed();
    });
}

void AdManager::onDisable() {
    // The banner handlers end with the enable they were made in; the next
    // ShowBannerAd attaches them again.
    bannerHandlersAttached_ = false;
}

void AdManager::start() {
    if (instance != this) return;
    if (isInternetAvailabel()) {
        loadAdverts();
        return;
    }
    // No probe has answered yet (the first start of a run), or the last one
    // failed: the adverts are loaded as soon as a probe finds the network.
    startCoroutine(checkInternetConnection([this](bool ok) {
        isNetAvialable = ok;
        if (ok) loadAdverts();
    }));
}

void AdManager::loadAdverts() {
    // Two rewarded placements are loaded so that ShowVideoAd() has a second to turn to. The
    // request times are stamped here too, so that the first replacement also keeps the interval.
    auto& net = platform::ads();
    net.loadInterstitial(AdNetworkId::AdMob, AdPlacement::Default);
    net.loadInterstitial(AdNetworkId::AudienceNetwork, AdPlacement::Default);
    setInterstitialReqTime();
    net.loadRewarded(AdNetworkId::AdMob, AdPlacement::Default);
    net.loadRewarded(AdNetworkId::AdMob, AdPlacement::Achievements);
    setRewardedReqTime();
}

void AdManager::onDestroy() {
    if (adView) {
        adView->dispose();
        adView.reset();
    }
    // A duplicate being destroyed must not clear the pointer to the real instance.
    if (instance == this) instance = nullptr;
}

AdManager* AdManager::create(eng::GameObject* parent) {
    eng::LifecycleBatch batch;
    eng::GameObject* g = eng::GameObject::create("AdManager", parent);
    return g->addComponent<AdManager>();
}

// ---------------------------------------------------------------- probe

namespace {
// The probe's back-off while offline: seconds (0 while online) and the real
// time since the world's start before which no read sends a new probe.
struct ProbeBackoff {
    double seconds = 0;
    double nextAt = 0;
};
ProbeBackoff& backoff() { return eng::World::current().get<ProbeBackoff>(); }
}  // namespace

// Sends at most one request at a time. Callers that come while one is under way join its waiters
// and get the same answer.
void AdManager::probe(std::function<void(bool)> action) {
    // A probe dropped by a web shutdown never answers: its waiters go with it.
    if (probeInFlight && !eng::Http::waiting(probeInFlight)) {
        probeInFlight = 0;
        probeWaiters.clear();
    }
    probeWaiters.push_back(std::move(action));
    if (probeInFlight) return;
    probeInFlight = eng::Http::get(platform::checkedProbeUrl(), [](const eng::HttpResponse& r) {
        // Cleared before the waiters run, so that one of them can start a new probe instead of
        // joining the finished one.
        probeInFlight = 0;
        ProbeBackoff& b = backoff();
        if (r.ok) {
            b = {};
        } else {
            // The pause doubles with each failure in a row, 1, 2, 4, 8 seconds and on up to
            // kMaxProbeBackoff. A success resets it to 0.
            b.seconds = b.seconds > 0 ? std::min(2 * b.seconds, kMaxProbeBackoff) : 1.0;
            b.nextAt = eng::Time::realtimeSinceStartup() + b.seconds;
        }
        // Taken first: an action may ask for the next probe.
        std::vector<std::function<void(bool)>> waiters;
        waiters.swap(probeWaiters);
        for (auto& w : waiters)
            if (w) w(r.ok);
    });
}

bool AdManager::probeDue() { return eng::Time::realtimeSinceStartup() >= backoff().nextAt; }

// Returns the last known answer at once and never waits. The probe it may send changes the result
// of a later call, so a first "no" can mean just that nothing has answered yet.
bool AdManager::isInternetAvailabel() {
    const bool previous = isNetAvialable;
    if (probeDue()) probe([](bool ok) { isNetAvialable = ok; });
    return previous;
}

eng::Co AdManager::checkInternetConnection(std::function<void(bool)> action) {
    // Shared with the probe's handler, which may outlive this coroutine. The optional keeps "not
    // answered yet" apart from the answer "no".
    auto result = std::make_shared<std::optional<bool>>();
    probe([result](bool ok) { *result = ok; });
    // Named first: g++ 12 destroys a temporary with a non-trivial destructor
    // inside a co_await expression twice.
    eng::WaitUntil answered([result] { return result->has_value(); });
    co_await answered;
    if (action) action(**result);
}

// ---------------------------------------------------------------- pacing

int64_t AdManager::FindInterval(TimePoint t) {
    // Cut to whole seconds, and the callers compare with >, so an interval of 30 ends only once 31
    // full seconds have passed.
    auto d = std::chrono::duration_cast<std::chrono::seconds>(Now() - t).count();
    return d < 0 ? -d : d;
}

// Both networks get the same stamp, so a request to one also delays the next wait for the other.
void AdManager::setInterstitialReqTime() {
    const TimePoint now = Now();
    lastAdMobInterRequestedTime = now;
    lastFbInterRequestedTime = now;
}

void AdManager::setRewardedReqTime() {
    const TimePoint now = Now();
    lastAdMobRewardedRequestedTime = now;
    lastFbRewardedRequestedTime = now;
}

eng::Co AdManager::LoadInterstitialAd(AdNetworkId network) {
    eng::Log::info("Waiting For 30s Interval");
    // Copied before the wait: a request made in the meantime moves the stamp but does not lengthen
    // this wait.
    const TimePoint reference =
        network == AdNetworkId::AdMob ? lastAdMobInterRequestedTime : lastFbInterRequestedTime;
    co_await eng::WaitUntil([reference] { return FindInterval(reference) > kIntervalSeconds; });
    eng::Log::info("New Interstitial Request Send");
    auto& net = platform::ads();
    // Checked again after the wait, because another coroutine may have loaded the advert by then.
    // The time is stamped either way.
    if (!net.isInterstitialReady(network, AdPlacement::Default)) net.loadInterstitial(network, AdPlacement::Default);
    setInterstitialReqTime();
}

eng::Co AdManager::LoadRewardedVideoAd(AdNetworkId network, AdPlacement adPlacement) {
    eng::Log::info("Waiting For 30s Interval");
    const TimePoint reference =
        network == AdNetworkId::AdMob ? lastAdMobRewardedRequestedTime : lastFbRewardedRequestedTime;
    eng::Log::info("Last Time:" + formatTime(reference) + " Now: " + formatTime(Now()));
    co_await eng::WaitUntil([reference] { return FindInterval(reference) > kIntervalSeconds; });
    eng::Log::info("New Rewarded Request Send");
    auto& net = platform::ads();
    if (!net.isRewardedReady(network, adPlacement)) net.loadRewarded(network, adPlacement);
    setRewardedReqTime();
}

// ---------------------------------------------------------------- interstitials

void AdManager::ShowInterstitialAd(Enums::InterstitialAd adToShow) {
    auto& net = platform::ads();
    // Returns false without showing anything when the network has no advert ready, so the caller
    // can try the other one. If neither is ready, nothing is shown.
    auto tryShow = [&net](AdNetworkId n) {
        if (!net.isInterstitialReady(n, AdPlacement::Default)) return false;
        eng::Log::info(n == AdNetworkId::AdMob ? "Showing Ad From AdMob" : "Showing Ad From FB");
        net.showInterstitial(n, AdPlacement::Default);
        return true;
    };
    if (adToShow == Enums::InterstitialAd::AdMob) {
        if (!tryShow(AdNetworkId::AdMob)) tryShow(AdNetworkId::AudienceNetwork);
    } else {
        if (!tryShow(AdNetworkId::AudienceNetwork)) tryShow(AdNetworkId::AdMob);
    }
}

void AdManager::OnAdMobInterstitialAdClosed() {
    eng::Log::info("Interstitial ad has been closed.");
    startCoroutine(LoadInterstitialAd(AdNetworkId::AdMob));
}

void AdManager::OnAdMobInterstitialAdFailedToLoad() {
    eng::Log::info("Interstitial ad failed to load.");
    startCoroutine(LoadInterstitialAd(AdNetworkId::AdMob));
}

void AdManager::FBInterstitialAdDidClose() {
    eng::Log::info("Interstitial ad has been closed.");
    startCoroutine(LoadInterstitialAd(AdNetworkId::AudienceNetwork));
}

void AdManager::FBInterstitialAdDidFailWithError(const std::string& error) {
    eng::Log::info("Interstitial ad failed to load Error : " + error);
    // The network is refusing because of the request rate, so no retry is started from here; one
    // would only add to the requests.
    if (error == "Ad was re-loaded too frequently") {
        eng::Log::info("Ad was loaded Too Freq.");
        return;
    }
    startCoroutine(LoadInterstitialAd(AdNetworkId::AudienceNetwork));
}

// ---------------------------------------------------------------- banners

void AdManager::ShowBannerAd() {
    if (!isInternetAvailabel()) return;
    platform::ads().showBanner(platform::BannerPosition::TopRight, platform::BannerSize::Standard);
    // Attached once per enable. A closed banner calls this method again, and without the flag each
    // close would add another set of handlers.
    if (!bannerHandlersAttached_) attachBannerHandlers();
}

void AdManager::attachBannerHandlers() {
    auto& net = platform::ads();
    bannerHandlersAttached_ = true;
    net.bannerLoaded.subscribe(this, [this] {
        eng::Log::info("Banner Ad Loaded");
        isAdmobBannerLoaded = true;
    });
    net.bannerFailed.subscribe(this, [this](std::string) {
        eng::Log::info("Banner Ad Failed to load");
        isAdmobBannerLoaded = false;
        // The Audience Network banner is the fallback, asked for only when the first one fails.
        LoadFbBanner();
    });
    net.bannerClosed.subscribe(this, [this] {
        eng::Log::info("Banner Ad Closed");
        ShowBannerAd();
    });
}

void AdManager::LoadFbBanner() {
    auto& net = platform::ads();
    if (!net.isAudienceNetworkInitialized()) {
        eng::Log::info("Audience Network Client has not been intialized");
        return;
    }
    // The old view is closed before its pointer is replaced, so two banners are not up at once.
    if (adView) adView->dispose();
    adView = net.createAudienceBanner(Constants::ANDROID_FB_BANNER(), platform::BannerSize::Height50);
    if (!adView) return;
    adView->registerWith(gameObject());
    // The view stores this handler itself, so a shared pointer in it would keep the view alive for
    // good.
    std::weak_ptr<platform::AudienceBannerView> weak = adView;
    adView->onLoaded = [this, weak] {
        eng::Log::info("Banner loaded.");
        isFbBannerLoaded = true;
        const float halfWidth = eng::kDesignWidth / 2;
        eng::Log::info("Half screen width: " + std::to_string(static_cast<int>(halfWidth)));
        if (auto v = weak.lock()) v->show(halfWidth, 0);
    };
    adView->onFailed = [this](const std::string& error) {
        eng::Log::info("Banner failed to load with error: " + error);
        isFbBannerLoaded = false;
    };
    adView->onImpression = [] { eng::Log::info("Banner logged impression."); };
    adView->onClick = [] { eng::Log::info("Banner clicked."); };
    adView->load();
}

void AdManager::HideBanner() {
    // The Audience Network view is thrown away even when only hiding; a later failure of the first
    // banner creates a new one.
    if (adView) {
        adView->dispose();
        adView.reset();
    }
    platform::ads().hideBanner();
}

void AdManager::DestroyBanner() {
    if (adView) {
        adView->dispose();
        adView.reset();
    }
    platform::ads().destroyBanner();
}

// ---------------------------------------------------------------- rewarded videos

void AdManager::ShowAd(int i) {
    // At most one of the two flags is set here, and it decides what the video pays. Any other
    // number keeps the choice made before.
    if (i == 1) {
        watchForSpin = true;
        watchForChips = false;
    } else if (i == 2) {
        watchForChips = true;
        watchForSpin = false;
    }
    ShowVideoAd();
}

void AdManager::ShowVideoAd() {
    auto& net = platform::ads();
    if (net.isRewardedReady(AdNetworkId::AdMob, AdPlacement::Default)) {
        // Cleared before the video starts, so that one closed early is not paid on the strength of
        // the previous one.
        IsRewarded = false;
        platform::showToast("Showing Video...");
        net.showRewarded(AdNetworkId::AdMob, AdPlacement::Default);
        // The placement not being shown is the next to be requested, here and in the fail and
        // close handlers.
        rewardedAdPlacement = AdPlacement::Achievements;
        startCoroutine(LoadRewardedVideoAd(AdNetworkId::AdMob, rewardedAdPlacement));
    } else if (net.isRewardedReady(AdNetworkId::AdMob, AdPlacement::Achievements)) {
        IsRewarded = false;
        platform::showToast("Showing Video ...");
        net.showRewarded(AdNetworkId::AdMob, AdPlacement::Achievements);
        rewardedAdPlacement = AdPlacement::Default;
        startCoroutine(LoadRewardedVideoAd(AdNetworkId::AdMob, rewardedAdPlacement));
    } else {
        platform::showToast("No Video Available...");
        // Ask for the next one, when the network is there.
        startCoroutine(checkInternetConnection([this](bool ok) {
            isNetAvialable = ok;
            if (ok) startCoroutine(LoadRewardedVideoAd(AdNetworkId::AdMob, rewardedAdPlacement));
        }));
    }
}

void AdManager::OnAdMobRewardedAdRewarded() {
    eng::Log::info("AdMob Rewarded Video Ad Rewarded");
    IsRewarded = true;
    // The spin is stored at the reward itself, without waiting for the close as coins do. The
    // saturating add keeps a huge count from wrapping round to a negative one.
    if (watchForSpin) eng::Prefs::setInt("isSpinAvailable", eng::saturatingAdd(eng::Prefs::getInt("isSpinAvailable"), 1));
}

void AdManager::OnAdMobRewardedAdFailedToLoad() {
    eng::Log::info("AdMob Rewarded ad was failed to load");
    startCoroutine(LoadRewardedVideoAd(AdNetworkId::AdMob, rewardedAdPlacement));
}

void AdManager::OnAdMobRewardedAdClosed() {
    eng::Log::info("AdMob Rewarded Video Ad Closed");
    // Closing without the reward event pays nothing, but the next video is requested in both
    // cases.
    if (IsRewarded) RewardedVideoSucesess();
    startCoroutine(LoadRewardedVideoAd(AdNetworkId::AdMob, rewardedAdPlacement));
    wheelCheckDate();
}

void AdManager::RewardedVideoSucesess() {
    eng::Log::info("RewardedVideoSucesess");
    // Coins are credited here. The spin branch adds none, as the reward event has already stored
    // it, and only tells the player and the wheel.
    if (watchForChips) {
        const std::string msg =
            "Congratulation You've Got Free " + std::to_string(Constants::AD_REWARD) + " Coins";
        eng::Log::info(msg);
        platform::showToast(msg);
        Wallet::add(Constants::AD_REWARD, Wallet::Reason::Video);
    } else if (watchForSpin) {
        const std::string msg = "You've Got 1 free Spin";
        eng::Log::info(msg);
        platform::showToast(msg);
        if (auto* w = FortuneWheelManager::instance) {
            w->CheckDate();
            w->AvailSpin();
        }
    }
    wheelCheckDate();
    startCoroutine(UpdateUI());
}

// Refreshes the wheel at once but counts the video for the achievements a second later, and then
// updates the profile if there is one.
eng::Co AdManager::UpdateUI() {
    wheelCheckDate();
    co_await eng::WaitForSeconds(1);
    AchievementInterface::Increment("DailyVideo");
    AchievementInterface::Increment("video");
    if (auto* p = UserProfileManager::instance) p->UpdateProfile();
}

// ---------------------------------------------------------------- store links

void AdManager::RateUs() {
    platform::storeLinks().openRatePage();
    // Recorded as soon as the page is asked for; whether the player really rates is not known
    // here.
    UserPrefs::RateUs(1);
}

void AdManager::OtherApps() { platform::storeLinks().openOtherApps(); }
