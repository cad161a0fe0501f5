// The house adverts: delayed loads, failures, full-screen panels with their
// countdown, the banner and the Audience Network banner view.
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "platform/HouseAdverts.h"
#include "platform/PlatformTestSupport.h"

using eng::GameObject;
using platform::AdKind;
using platform::AdNetworkId;
using platform::AdPlacement;

namespace {

// Listens to a network for one test: the network is made afresh for every
// test (platform::resetForTests), and its listeners go with it.
struct Events {
    // Entries stand in the order the events came in. The tests compare the whole list, so an
    // extra, missing or misplaced event fails as surely as a wrong text.
    std::vector<std::string> seen;
    // The listeners capture this, so an Events object must stay at its address while the network
    // can still raise events. The fixture therefore holds it through a unique_ptr and makes a new
    // one for each network.
    explicit Events(platform::AdNetwork& n) : net(n) {
        n.interstitialClosed.addListener([this](AdNetworkId id) { seen.push_back(std::string("closed ") + platform::adNetworkName(id)); });
        n.interstitialFailed.addListener([this](AdNetworkId id, std::string e) {
            seen.push_back(std::string("failed ") + platform::adNetworkName(id) + ": " + e);
        });
        // The rewarded events leave the network out of the text and name the placement instead, so
        // a test sees which placement answered but not which network.
        n.rewardedRewarded.addListener([this](AdNetworkId, AdPlacement p) {
            seen.push_back(std::string("rewarded ") + platform::adPlacementName(p));
        });
        n.rewardedFailed.addListener([this](AdNetworkId, AdPlacement p, std::string e) {
            seen.push_back(std::string("rewarded failed ") + platform::adPlacementName(p) + ": " + e);
        });
        n.rewardedClosed.addListener([this](AdNetworkId, AdPlacement p) {
            seen.push_back(std::string("rewarded closed ") + platform::adPlacementName(p));
        });
        n.bannerLoaded.addListener([this] { seen.push_back("banner loaded"); });
        n.bannerFailed.addListener([this](std::string e) { seen.push_back("banner failed: " + e); });
        n.bannerClosed.addListener([this] { seen.push_back("banner closed"); });
    }
    platform::AdNetwork& net;
};

// Gives each test the installed house network and a recorder attached to it. A test that replaces
// the network must fetch house again and build a new recorder, because both belong to one network
// object.
class HouseAdvertsTest : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        house = platform::houseAdverts();
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(house, nullptr);
        events = std::make_unique<Events>(*house);
    }
    // The recorder is freed after the base teardown, so a listener that fires during that teardown
    // still has a live object to write to.
    void TearDown() override {
        PlatformTest::TearDown();
        events.reset();
    }
    // Not owned: it points at the module that platform holds, and is stale once that module is
    // replaced.
    platform::HouseAdverts* house = nullptr;
    std::unique_ptr<Events> events;
};

TEST_F(HouseAdvertsTest, AnAdvertIsReadyAfterTwoSecondsOfGameTime) {
    EXPECT_DOUBLE_EQ(house->loadDelay(), 2.0);
    house->loadInterstitial(AdNetworkId::AdMob);
    house->loadInterstitial(AdNetworkId::AdMob);  // already loading: counted, not doubled
    EXPECT_EQ(house->loadRequests(AdKind::Interstitial, AdNetworkId::AdMob, AdPlacement::Default), 2);
    EXPECT_TRUE(house->isLoading(AdKind::Interstitial, AdNetworkId::AdMob, AdPlacement::Default));
    // 1.9 s falls short of the 2.0 s delay, and 1.9 + 0.2 = 2.1 s is past it. The pair brackets
    // the moment without depending on the exact frame. The second request must not restart the
    // wait, or the advert would still be loading at 2.1 s.
    run(1.9);
    EXPECT_FALSE(house->isInterstitialReady(AdNetworkId::AdMob));
    run(0.2);
    EXPECT_TRUE(house->isInterstitialReady(AdNetworkId::AdMob));
    // Readiness is kept apart by network and by kind: the AdMob interstitial makes neither the
    // other network's interstitial nor AdMob's own rewarded video ready.
    EXPECT_FALSE(house->isInterstitialReady(AdNetworkId::AudienceNetwork));
    EXPECT_FALSE(house->isRewardedReady(AdNetworkId::AdMob, AdPlacement::Default));
    EXPECT_TRUE(events->seen.empty());

    // Paused game time holds a load back.
    house->loadRewarded(AdNetworkId::AdMob, AdPlacement::Achievements);
    eng::Time::setTimeScale(0);
    // Five seconds would be more than twice the delay, but with a time scale of 0 none of it
    // counts towards the load. The 2.1 s after the scale is back at 1 have to supply the whole
    // wait.
    run(5);
    EXPECT_FALSE(house->isRewardedReady(AdNetworkId::AdMob, AdPlacement::Achievements));
    eng::Time::setTimeScale(1);
    run(2.1);
    EXPECT_TRUE(house->isRewardedReady(AdNetworkId::AdMob, AdPlacement::Achievements));
    EXPECT_FALSE(house->isRewardedReady(AdNetworkId::AdMob, AdPlacement::Default));
}

TEST_F(HouseAdvertsTest, LoadsFailWhenToldToWithTheirErrorText) {
    // One way of making loads fail. setUp runs once the round's fresh network is in place, and
    // expected is the only event that round may record.
    struct Case {
        const char* how;
        std::function<void()> setUp;
        std::string expected;
    };
    // The per-network entry captures the fixture, not the pointer, so it reads house when it is
    // called and reaches the network fetched in that round. Capturing house by value here would
    // aim it at the replaced one.
    const std::vector<Case> cases = {
        {"static switch", [] { platform::HouseAdverts::failAll = true; }, "failed AudienceNetwork: No fill"},
        {"setting", [] { platform::setSetting("ads_fail", "1"); }, "failed AudienceNetwork: No fill"},
        {"per network",
         [this] { house->setFailure(AdNetworkId::AudienceNetwork, "Ad was re-loaded too frequently"); },
         "failed AudienceNetwork: Ad was re-loaded too frequently"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        events.reset();
        // The switches of the earlier rounds have to be undone by this call and the next.
        // Otherwise they would still be on after the loop, where an AdMob load is expected to
        // succeed.
        platform::resetForTests();
        platform::clearSettingOverrides();
        house = platform::houseAdverts();
        events = std::make_unique<Events>(*house);
        // Must come after house is fetched again, since the last case writes its failure into that
        // object.
        c.setUp();
        house->loadInterstitial(AdNetworkId::AudienceNetwork);
        run(2.1);
        EXPECT_FALSE(house->isInterstitialReady(AdNetworkId::AudienceNetwork));
        EXPECT_EQ(events->seen, std::vector<std::string>{c.expected});
    }
    // A per-network failure leaves the other network alone.
    events->seen.clear();
    // The network left by the last round has a failure set for AudienceNetwork only, so this AdMob
    // load goes through.
    house->loadRewarded(AdNetworkId::AdMob, AdPlacement::Default);
    run(2.1);
    EXPECT_TRUE(house->isRewardedReady(AdNetworkId::AdMob, AdPlacement::Default));
    house->setFailure(AdNetworkId::AdMob, "Network error");
    house->loadRewarded(AdNetworkId::AdMob, AdPlacement::Achievements);
    run(2.1);
    // The rewarded failure names the placement that failed. The default placement, loaded before
    // the failure was set, adds no event.
    EXPECT_EQ(events->seen, std::vector<std::string>{"rewarded failed achievements: Network error"});
}

TEST_F(HouseAdvertsTest, AnInterstitialIsAFullScreenPanelThatClosesByItsButtonOrItsCountdown) {
    house->loadInterstitial(AdNetworkId::AdMob);
    run(2.1);
    house->showInterstitial(AdNetworkId::AdMob);
    ASSERT_TRUE(house->isShowingFullScreen());
    // Showing uses the advert up: another show needs another load.
    EXPECT_FALSE(house->isInterstitialReady(AdNetworkId::AdMob)) << "shown once";
    GameObject* panel = house->fullScreenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), platform::overlayRoot());
    // The sort order is that of the root the panels hang from, so a panel stands over the game
    // without an order of its own.
    EXPECT_GE(platform::overlayRoot()->sortOrder, platform::kOverlaySortOrder);
    EXPECT_EQ(panel->findChild("Title")->getComponent<eng::Text>()->text, "House advert");
    EXPECT_EQ(panel->findChild("Picture")->getComponent<eng::Image>()->sprite, platform::houseAdvertPicture());
    EXPECT_EQ(panel->findChild("Countdown")->getComponent<eng::Text>()->text, "5");
    // The countdown starts at 5 s, and 1.05 s later 3.95 s are left. The text must read 4, so a
    // second that has begun to run is not cut down to 3.
    run(1.05);
    EXPECT_EQ(panel->findChild("Countdown")->getComponent<eng::Text>()->text, "4");
    ASSERT_TRUE(panel->findChild("HouseAdvertClose")->getComponent<eng::Button>()->press());
    EXPECT_FALSE(house->isShowingFullScreen());
    EXPECT_EQ(events->seen, std::vector<std::string>{"closed AdMob"});

    // The next one runs out by itself, also while the game is paused.
    house->loadInterstitial(AdNetworkId::AudienceNetwork);
    // The load has to finish before the time scale goes to 0, because loading waits in game time.
    // The countdown of a shown panel does not, which is what the next steps check.
    run(2.1);
    eng::Time::setTimeScale(0);
    house->showInterstitial(AdNetworkId::AudienceNetwork);
    // 4.9 s is just under the 5 s countdown, and the further 0.2 s makes 5.1 s, just over it.
    run(4.9);
    EXPECT_TRUE(house->isShowingFullScreen());
    run(0.2);
    EXPECT_FALSE(house->isShowingFullScreen());
    // Running out raises the same closed event as the button. Only the last entry is looked at,
    // because the first advert's event is still in the list.
    EXPECT_EQ(events->seen.back(), "closed AudienceNetwork");
}

TEST_F(HouseAdvertsTest, AFullScreenAdvertShowsTheGamesOwnOffersInTurnAndNoUnitOrNetwork) {
    // Every text of a panel, in order.
    auto texts = [](GameObject* panel) {
        std::vector<std::string> out;
        // A lambda cannot call itself by name, so it is handed itself as self. The return type is
        // written out because the recursive call needs it before the compiler could deduce it. The
        // walk takes a parent before its children and leaves out empty texts.
        auto walk = [&out](auto& self, GameObject* g) -> void {
            if (auto* t = g->getComponent<eng::Text>(); t && !t->text.empty()) out.push_back(t->text);
            for (int i = 0; i < g->childCount(); ++i) self(self, g->child(i));
        };
        walk(walk, panel);
        return out;
    };
    // A sprite made for this test, so that the offer's own picture can be told from the stock one.
    const eng::Sprite shopPicture = platform::ui::rounded(40, 30, 4);
    // The second and fourth fields come back as headline and body, and the fifth is the picture.
    // The first offer gives nullptr there, and its panel must fall back to houseAdvertPicture().
    platform::setHouseCreatives({{"", "Play at a table of 4", "", "Two, three or four seats.", nullptr},
                                 {"", "New card faces in the Shop", "", "Spend your coins.", shopPicture}});
    // Three shows over two offers: the third comes round to the first offer again. The turn is
    // shared by both kinds and both networks, since the rewarded show takes the second offer and
    // the AudienceNetwork show goes on from there.
    const struct {
        AdKind kind;
        AdNetworkId network;
        const char* headline;
        const char* body;
    } shows[] = {{AdKind::Interstitial, AdNetworkId::AdMob, "Play at a table of 4", "Two, three or four seats."},
                 {AdKind::Rewarded, AdNetworkId::AdMob, "New card faces in the Shop", "Spend your coins."},
                 {AdKind::Interstitial, AdNetworkId::AudienceNetwork, "Play at a table of 4", "Two, three or four seats."}};
    for (const auto& s : shows) {
        SCOPED_TRACE(s.headline);
        if (s.kind == AdKind::Interstitial) {
            house->loadInterstitial(s.network);
            run(2.1);
            house->showInterstitial(s.network);
        } else {
            house->loadRewarded(s.network, AdPlacement::Default);
            run(2.1);
            house->showRewarded(s.network, AdPlacement::Default);
        }
        GameObject* panel = house->fullScreenPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->findChild("Headline")->getComponent<eng::Text>()->text, s.headline);
        EXPECT_EQ(panel->findChild("Body")->getComponent<eng::Text>()->text, s.body);
        const eng::Sprite picture = panel->findChild("Picture")->getComponent<eng::Image>()->sprite;
        // The body is a const char*, so it is made a std::string first; comparing two such
        // pointers with == would compare addresses, not text.
        EXPECT_EQ(picture, std::string(s.body) == "Spend your coins." ? shopPicture : platform::houseAdvertPicture());
        // Looks through every text on the panel, not just the named children, for words that would
        // give away an ad unit or a network.
        for (const std::string& t : texts(panel)) {
            EXPECT_EQ(t.find("house-"), std::string::npos) << t;
            EXPECT_EQ(t.find("AdMob"), std::string::npos) << t;
            EXPECT_EQ(t.find("Audience"), std::string::npos) << t;
            EXPECT_EQ(t.find("unit"), std::string::npos) << t;
        }
        // The panel must be gone before the next round, because a show over an open panel is
        // ignored and the old texts would be checked again.
        ASSERT_TRUE(house->pressClose());
    }
}

TEST_F(HouseAdvertsTest, ARewardedVideoRewardsOnlyWhenWatchedToItsEnd) {
    // Both placements load side by side and are ready after the same 2.1 s.
    house->loadRewarded(AdNetworkId::AdMob, AdPlacement::Default);
    house->loadRewarded(AdNetworkId::AdMob, AdPlacement::Achievements);
    run(2.1);

    house->showRewarded(AdNetworkId::AdMob, AdPlacement::Default);
    // The video counts as watched after 5 s: nothing is reported at 4.9 s, and the reward comes by
    // 5.1 s, while the panel is still up.
    run(4.9);
    EXPECT_TRUE(events->seen.empty());
    run(0.2);
    EXPECT_EQ(events->seen, std::vector<std::string>{"rewarded default"});
    run(10);  // stays up until closed, rewarded once
    EXPECT_TRUE(house->isShowingFullScreen());
    EXPECT_EQ(events->seen.size(), 1u);
    EXPECT_EQ(house->fullScreenPanel()->findChild("Hint")->getComponent<eng::Text>()->text, "Reward earned!");
    // The closed event follows the reward as a separate one and comes only with the press.
    house->pressClose();
    EXPECT_EQ(events->seen, (std::vector<std::string>{"rewarded default", "rewarded closed default"}));

    events->seen.clear();
    // The second placement kept its advert through the 4.9 + 0.2 + 10 = 15.1 s of the first show,
    // so a ready advert waits without a new load.
    house->showRewarded(AdNetworkId::AdMob, AdPlacement::Achievements);
    run(3);
    house->pressClose();
    EXPECT_EQ(events->seen, std::vector<std::string>{"rewarded closed achievements"});
    // 3 s watched and 5 s more make 8 s, past the 5 s mark, so a countdown left running after the
    // close would show up here as a reward.
    run(5);
    EXPECT_EQ(events->seen.size(), 1u) << "nothing after an early close";
}

TEST_F(HouseAdvertsTest, ShowingWithoutAReadyAdvertOrOverAnotherDoesNothing) {
    house->showInterstitial(AdNetworkId::AdMob);
    house->showRewarded(AdNetworkId::AdMob, AdPlacement::Default);
    EXPECT_FALSE(house->isShowingFullScreen());
    house->loadInterstitial(AdNetworkId::AdMob);
    house->loadInterstitial(AdNetworkId::AudienceNetwork);
    run(2.1);
    house->showInterstitial(AdNetworkId::AdMob);
    // The second show is dropped, not queued, and it must not use up the AudienceNetwork advert.
    house->showInterstitial(AdNetworkId::AudienceNetwork);
    EXPECT_EQ(house->showingNetwork(), AdNetworkId::AdMob);
    EXPECT_TRUE(house->isInterstitialReady(AdNetworkId::AudienceNetwork)) << "still on offer";
    // pressClose() tells whether there was a panel to close. The first press closes the one that
    // is up and the second finds none, so the two are not both true. It also shows that the
    // ignored advert did not come up behind the first.
    EXPECT_FALSE(house->pressClose() && house->pressClose());
}

TEST_F(HouseAdvertsTest, TheBannerLoadsShowsHidesAndIsDestroyed) {
    // Showing a banner that is not loaded starts its load, and the banner comes up by itself once
    // that is done.
    house->showBanner(platform::BannerPosition::TopRight, platform::BannerSize::Standard);
    EXPECT_FALSE(house->isBannerVisible());
    run(2.1);
    EXPECT_EQ(events->seen, std::vector<std::string>{"banner loaded"});
    ASSERT_TRUE(house->isBannerVisible());
    GameObject* b = house->bannerPanel();
    // Positions are panel centres, measured from the middle of the screen. Centre plus half the
    // width is the right edge, which must meet the right edge of the design area; the next line
    // does the same for the top.
    EXPECT_NEAR(b->position().x + b->size.x / 2, eng::kDesignWidth / 2, 0.5);
    EXPECT_NEAR(b->position().y + b->size.y / 2, eng::kDesignHeight / 2, 0.5);

    house->hideBanner();
    EXPECT_FALSE(house->isBannerVisible());
    house->showBanner(platform::BannerPosition::TopRight, platform::BannerSize::Standard);
    EXPECT_TRUE(house->isBannerVisible()) << "a loaded banner shows at once";
    // Still only the first loaded event: hiding keeps the loaded banner, so showing it again
    // starts no load.
    EXPECT_EQ(events->seen.size(), 1u);

    house->destroyBanner();
    // A frame passes before the panel is looked for, so the check does not depend on it vanishing
    // inside the call.
    frame();
    EXPECT_EQ(house->bannerPanel(), nullptr);
    EXPECT_FALSE(house->isBannerLoaded());

    // Hidden while loading: it loads but stays hidden.
    house->showBanner(platform::BannerPosition::TopRight, platform::BannerSize::Standard);
    // Hiding takes back the wish to show but does not cancel the load.
    house->hideBanner();
    run(2.1);
    EXPECT_TRUE(house->isBannerLoaded());
    EXPECT_FALSE(house->isBannerVisible());

    platform::HouseAdverts::failAll = true;
    // The banner loaded above has to go first; with it still there, showBanner() would bring it up
    // at once and no load would fail.
    house->destroyBanner();
    house->showBanner(platform::BannerPosition::TopRight, platform::BannerSize::Standard);
    run(2.1);
    EXPECT_EQ(events->seen.back(), "banner failed: No fill");
    EXPECT_FALSE(house->isBannerLoaded());
}

TEST_F(HouseAdvertsTest, AudienceNetworkBannerViewsAreDrivenByTheirOwner) {
    GameObject* owner = GameObject::create("Owner");
    std::vector<std::string> seen;
    auto view = house->createAudienceBanner("1234_5678", platform::BannerSize::Height50);
    // Ties the view's life to the owner: once that object is destroyed, the view is disposed of,
    // as checked further down.
    view->registerWith(owner);
    view->onLoaded = [&] { seen.push_back("loaded"); };
    view->onFailed = [&](const std::string& e) { seen.push_back("failed " + e); };
    view->onImpression = [&] { seen.push_back("impression"); };
    view->onClick = [&] { seen.push_back("click"); };
    // This early call is not remembered either: after the load the list holds only loaded, with no
    // impression.
    view->show(640, 0);  // not loaded yet: nothing
    view->load();
    run(2.1);
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(view->isLoaded());
    view->show(640, 0);
    GameObject* panel = GameObject::find("AudienceBanner");
    ASSERT_NE(panel, nullptr);
    // show() takes the left edge and the top, counted from the top left corner, while position()
    // is a centre counted from the middle of the screen. So 640 across must come out as a left
    // edge of 0, and 0 down as the top of the design area.
    EXPECT_NEAR(panel->position().x - panel->size.x / 2, 0, 0.5) << "left edge at half the screen width";
    EXPECT_NEAR(panel->position().y + panel->size.y / 2, eng::kDesignHeight / 2, 0.5);
    panel->getComponent<eng::Button>()->press();
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "impression", "click"}));

    // Destroying the owner disposes of the view.
    GameObject::destroy(owner);
    // Gives the view some frames to notice that its owner is gone. The handle held here stays
    // usable and reports itself disposed.
    run(0.2);
    EXPECT_TRUE(view->isDisposed());
    EXPECT_EQ(GameObject::find("AudienceBanner"), nullptr);

    // A failing one answers with its error and never shows.
    house->setFailure(AdNetworkId::AudienceNetwork, "Timeout");
    auto other = house->createAudienceBanner("1234_5678", platform::BannerSize::Height50);
    other->onFailed = [&](const std::string& e) { seen.push_back("failed " + e); };
    // This view has no owner registered, and it can still load and report.
    other->load();
    run(2.1);
    EXPECT_EQ(seen.back(), "failed Timeout");
    EXPECT_FALSE(other->isLoaded());
}

TEST_F(HouseAdvertsTest, ReplacingTheModuleRemovesItsPanels) {
    house->loadInterstitial(AdNetworkId::AdMob);
    run(2.1);
    house->showInterstitial(AdNetworkId::AdMob);
    // A Ref turns false when its object is destroyed, so it can be tested after the module is
    // replaced, where a plain pointer would dangle.
    eng::Ref<GameObject> panel = house->fullScreenPanel();
    ASSERT_TRUE(panel);
    // The recorder goes before the network it listens to is replaced.
    events.reset();
    platform::setAds(std::make_unique<platform::HouseAdverts>());
    frame();
    EXPECT_FALSE(panel);
    // The old pointer refers to the replaced module. The new one must start with nothing on
    // screen.
    house = platform::houseAdverts();
    EXPECT_FALSE(house->isShowingFullScreen());
}

}  // namespace
