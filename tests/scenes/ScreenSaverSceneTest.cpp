// The screen saver in the whole scenes: held off while a round is played,
// from the deal to the score board, and allowed on the menu and once the
// table has gone.
#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "human/User.h"
#include "rules/TableConfig.h"
#include "scenes/SceneFixture.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "table/ScoreBoard.h"

namespace {

class ScreenSaverScene : public scenetest::SceneFixture {
protected:
    static bool startTableOfTwo() {
        eng::Random::seed(3);
        eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = 2, .stake = 10});
        return eng::Engine::runUntil([] { return User::instance && User::instance->canDrawCard; }, 30);
    }
};

TEST_F(ScreenSaverScene, HeldOffOnlyWhileARoundIsPlayed) {
    UserPrefs::Language("English");
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(3);
    EXPECT_FALSE(eng::Engine::keepScreenAwake()) << "the menu";

    ASSERT_TRUE(startTableOfTwo());
    EXPECT_TRUE(eng::Engine::keepScreenAwake()) << "a round dealt";
    ASSERT_NE(ScoreBoard::instance, nullptr);
    ScoreBoard::instance->ShowScoreBoard();
    frames(2);
    EXPECT_FALSE(eng::Engine::keepScreenAwake()) << "the score board";

    // A round left half-played: the table goes, and the hold with it.
    ASSERT_TRUE(startTableOfTwo());
    EXPECT_TRUE(eng::Engine::keepScreenAwake());
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(2);
    EXPECT_FALSE(eng::Engine::keepScreenAwake()) << "back on the menu";
}

}  // namespace
