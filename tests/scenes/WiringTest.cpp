// Every scene the game builds comes out fully wired: each reference a
// component lists as required (a handle, a template, a button's listener)
// is set once the scene is built and has run its first frames.
#include <any>
#include <string>
#include <utility>
#include <vector>

#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Required.h"
#include "engine/Scene.h"
#include "rules/TableConfig.h"
#include "scenes/SceneFixture.h"
#include "table/Dealer.h"

namespace {

class WiringTest : public scenetest::SceneFixture {
protected:
    static std::string listed(const std::vector<std::string>& missing) {
        std::string out;
        for (const auto& m : missing) out += "\n  " + m;
        return out;
    }
    void expectWired(const std::string& scene, std::any argument = {}) {
        eng::SceneManager::loadSceneNow(scene, std::move(argument));
        frames(3);  // start() runs and the first spawns and set-ups happen
        const auto missing = eng::missingReferences();
        EXPECT_TRUE(missing.empty()) << scene << " leaves required references unset:" << listed(missing);
    }
};

TEST_F(WiringTest, TheLanguageChooserOfAFirstStartIsWired) {
    expectWired("MainMenu");
    ASSERT_NE(inMenu("LanguageSelection"), nullptr);
    EXPECT_TRUE(inMenu("LanguageSelection")->activeInHierarchy());
}

TEST_F(WiringTest, TheMenuIsWired) {
    UserPrefs::Language("English");
    expectWired("MainMenu");
}

TEST_F(WiringTest, TheTableIsWiredAtEverySize) {
    UserPrefs::Language("English");
    for (int seats : {2, 3, 4}) {
        SCOPED_TRACE(seats);
        expectWired("Game", rules::TableConfig{.seats = seats});
        eng::Engine::reset();
    }
}

TEST_F(WiringTest, TheAlreadyRunningNoticeIsWired) {
    UserPrefs::Language("Hindi");
    expectWired("AlreadyRunning");
}

}  // namespace
