// The table's advert steps: the banner routine, the end of the round and
// the banner going with the table.
#include <string>

#include "core/AchievementInterface.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "platform/HouseAdverts.h"
#include "shell/AdManager.h"
#include "shell/GameSettings.h"
#include "shell/SceneController.h"
#include "shell/ShellTestSupport.h"
#include "shell/TableShell.h"
#include "table/BoardManager.h"

using eng::Engine;
using eng::GameObject;
using platform::AdKind;
using platform::AdNetworkId;
using platform::AdPlacement;

namespace {

constexpr double kStep = Engine::kDefaultStep;

// Loads a Game scene made of the shell objects and a table, on top of the shared shell set-up,
// with the connectivity probe answered by a local server.
class TableShellTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        server = std::make_unique<shelltest::ProbeServer>();
        ASSERT_TRUE(server->running());
        // Has to follow ShellTest::SetUp, which points the probe at a closed port.
        platform::setSetting("probe_url", server->url());
        // Static, so it outlives the scene; TearDown sets it back to false.
        AdManager::isNetAvialable = true;
        house = platform::houseAdverts();
        eng::SceneManager::registerScene("Game", [this] {
            GameObject* canvas = GameObject::create("Canvas");
            settings = shell::buildTableShell(canvas);
            table = GameObject::create("Table", canvas)->addComponent<BoardManager>();
        });
        // Must be set before the load, since a table turns the log off as it is created unless
        // this flag is on.
        BoardManager::keepLogOn = true;
        eng::SceneManager::loadSceneNow("Game");
    }
    void TearDown() override {
        AdManager::isNetAvialable = false;
        // The base class resets the engine and shuts down web requests first, so the server
        // outlasts anything that might still call it.
        ShellTest::TearDown();
        server.reset();
    }

    std::unique_ptr<shelltest::ProbeServer> server;
    platform::HouseAdverts* house = nullptr;
    GameSettings* settings = nullptr;
    BoardManager* table = nullptr;
};

TEST_F(TableShellTest, TheGameSceneGetsItsShellObjects) {
    Engine::frame(kStep);
    EXPECT_NE(SceneController::instance, nullptr);
    EXPECT_NE(AdManager::instance, nullptr);
    EXPECT_NE(settings, nullptr);
    EXPECT_TRUE(BoardManager::onTableStarted && BoardManager::onRoundFinished && BoardManager::internetAvailable &&
                BoardManager::onTableDestroyed);
}

TEST_F(TableShellTest, TheBannerRoutineStopsOnceABannerHasLoaded) {
    Engine::frame(kStep);  // the table and the manager start
    // Covers the advert's own loading time plus 1.5 seconds for the routine to make its request.
    Engine::runSeconds(house->loadDelay() + 1.5, kStep);
    ASSERT_TRUE(AdManager::instance->isAdmobBannerLoaded);
    EXPECT_TRUE(house->isBannerVisible());
    // Hidden by hand: the routine has ended and does not bring it back.
    AdManager::instance->HideBanner();
    // Long enough for several more tries if the routine were still running, as the next test
    // expects all fifty within 60 seconds.
    Engine::runSeconds(5, kStep);
    EXPECT_FALSE(house->isBannerVisible());
}

TEST_F(TableShellTest, TheBannerRoutineGivesUpAfterFiftyTries) {
    house->setFailure(AdNetworkId::AdMob, "No fill");
    // With AdMob failing, the second network must be out too, or it could supply a banner.
    house->setAudienceNetworkInitialized(false);
    eng::LogCapture log;
    Engine::runSeconds(60, kStep);
    const int failures = log.count("Banner Ad Failed to load");
    // Without at least one failure, the equal counts below could be zero against zero.
    EXPECT_GE(failures, 1);
    Engine::runSeconds(30, kStep);
    EXPECT_EQ(log.count("Banner Ad Failed to load"), failures) << "no more requests after 50 tries";
    EXPECT_FALSE(AdManager::instance->isAdmobBannerLoaded);
}

TEST_F(TableShellTest, TheEndOfTheRoundHidesTheBannerShowsAnInterstitialAndCountsTheRound) {
    // Starts the record at zero progress, so the 1 read back below comes from this round alone.
    AchievementInterface::writeRecord("welcome", 0, false);
    Engine::runSeconds(house->loadDelay() + 1.5, kStep);
    ASSERT_TRUE(house->isBannerVisible());
    ASSERT_TRUE(platform::ads().isInterstitialReady(AdNetworkId::AdMob));
    // Called directly instead of playing a round. No frame follows, so the banner must be hidden
    // and the interstitial shown before the call returns.
    BoardManager::onRoundFinished();
    EXPECT_FALSE(house->isBannerVisible());
    EXPECT_TRUE(house->isShowingFullScreen());
    EXPECT_EQ(house->showingNetwork(), AdNetworkId::AdMob);
    auto r = AchievementInterface::parseRecord(AchievementInterface::readRecord("welcome"), "welcome");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->progress, 1);
    EXPECT_TRUE(BoardManager::internetAvailable());
}

TEST_F(TableShellTest, TheBannerGoesWithTheTable) {
    Engine::runSeconds(house->loadDelay() + 1.5, kStep);
    ASSERT_TRUE(house->isBannerVisible());
    eng::SceneManager::registerScene("Other", [] { GameObject::create("Other"); });
    // Replacing the scene destroys the table. The banner must then be unloaded, not just hidden,
    // hence the two checks.
    eng::SceneManager::loadSceneNow("Other");
    Engine::frame(kStep);
    EXPECT_FALSE(house->isBannerLoaded());
    EXPECT_FALSE(house->isBannerVisible());
}

}  // namespace
