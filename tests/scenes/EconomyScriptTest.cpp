// A player with 700 coins, too few for any table, gets back to a table in one
// sitting through the menu's own coin sources: the input script
// scripts/economy.script drives the real scenes through their buttons (a
// video for coins, a video for a spin and the spin, the magic chest, an item
// bought with the whole balance, two more videos, a table of two), headless
// with house adverts behind a loopback connectivity probe.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <variant>

#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Http.h"
#include "engine/InputScript.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "online/MenuFixture.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "render/Offscreen.h"
#include "scenes/Scenes.h"
#include "shell/AdManager.h"
#include "shell/SceneController.h"
#include "shell/ShellTestSupport.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "table/StateDump.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int progress(const std::string& id) {
    auto r = AchievementInterface::parseRecord(AchievementInterface::readRecord(id), id);
    return r ? r->progress : -1;
}

class EconomyScriptTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        platform::resetForTests();
        SceneController::applyEngineSettings = false;
        AdManager::isNetAvialable = false;
        registerScenes();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        eng::Http::shutdown();
        platform::clearSettingOverrides();
        platform::resetForTests();
        SceneController::applyEngineSettings = true;
    }
};

TEST_F(EconomyScriptTest, APlayerAt700CoinsGetsBackToATableThroughTheMenusCoinSources) {
    shelltest::ProbeServer probe;
    ASSERT_TRUE(probe.running());
    platform::setSetting("probe_url", probe.url());
    platform::setSetting("ad_load_delay", "1");
    eng::Random::seed(7);
    eng::Prefs::setInt("isFirstGameLaunch", 1);
    Wallet::set(700, Wallet::Reason::Set);
    UserPrefs::UserName("Guest");
    UserPrefs::Language("English");

    const fs::path script = fs::path(__FILE__).parent_path() / "scripts" / "economy.script";
    auto parsed = eng::parseInputScript(readFile(script));
    ASSERT_TRUE(std::holds_alternative<std::vector<eng::ScriptStep>>(parsed))
        << std::get<eng::ScriptError>(parsed).line << ": " << std::get<eng::ScriptError>(parsed).message;
    int shots = 0;
    eng::InputScriptPlayer player(std::get<std::vector<eng::ScriptStep>>(std::move(parsed)),
                                  [this, &shots](const std::string& file) {
                                      ++shots;
                                      // Only the table is kept, to look at when the test fails.
                                      return file.find("table") == std::string::npos ||
                                             render::saveScreenshot((dir / file).string());
                                  });

    // What the balance and the saved state say at points along the way.
    std::map<double, std::function<void()>> checks = {
        {11.0, [] { EXPECT_EQ(UserPrefs::Coins(), 1200) << "the coins video"; }},
        {30.0,
         [] {
             EXPECT_EQ(UserPrefs::Coins(), 1700) << "the spin (500 with this seed)";
             EXPECT_EQ(eng::Prefs::getInt("isSpinAvailable"), 0);
             EXPECT_EQ(progress("Spiner"), 1);
         }},
        {66.0,
         [] {
             EXPECT_EQ(UserPrefs::Coins(), 1750) << "the chest's first step";
             EXPECT_EQ(eng::Prefs::getInt("lastTimerCollect"), 1);
         }},
        {79.5,
         [] {
             EXPECT_EQ(UserPrefs::Coins(), 0) << "the table bought with the whole balance";
             EXPECT_EQ(eng::Prefs::getString("Table"), "1,");
             EXPECT_EQ(UserPrefs::Tabel(), 1);
         }},
        {134.5, [] { EXPECT_EQ(UserPrefs::Coins(), 1000) << "two more videos"; }},
    };

    eng::SceneManager::loadSceneNow("MainMenu");
    const double step = eng::Engine::kDefaultStep;
    for (long frame = 0; !eng::Engine::quitRequested() && frame < 15L * 200; ++frame) {
        // On the menu the probe's answer comes back before the next frame,
        // so that the run does not depend on how fast the machine is.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (eng::SceneManager::activeSceneName() == "MainMenu" && eng::Http::pending() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            eng::Http::pump();
            std::this_thread::yield();
        }
        const double now = eng::Time::realtimeSinceStartup();
        while (!checks.empty() && checks.begin()->first <= now) {
            checks.begin()->second();
            checks.erase(checks.begin());
        }
        player.step(now + step);
        eng::Engine::frame(step);
    }
    EXPECT_TRUE(eng::Engine::quitRequested()) << "the script ran to its end";
    EXPECT_TRUE(checks.empty());
    EXPECT_EQ(shots, 11);
    EXPECT_EQ(player.failedShots(), 0);

    // At the table: two seats at stake 10, drawn on the bought table.
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");
    ASSERT_NE(BoardManager::instance, nullptr);
    EXPECT_EQ(BoardManager::instance->table.seats, 2);
    EXPECT_EQ(BoardManager::instance->table.stake, 10);
    const eng::Json look = tablestate::look();
    EXPECT_EQ(look["table"], "table1");
    EXPECT_EQ(look["background"], "background0");
    EXPECT_EQ(UserPrefs::Coins(), 1000);
    EXPECT_EQ(progress("video"), 4);
    EXPECT_TRUE(fs::exists(dir / "economy-11-table.png"));
}

}  // namespace
