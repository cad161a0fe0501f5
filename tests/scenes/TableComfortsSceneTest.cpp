// The table's comfort panels in the whole Game scene, with its shell: Escape
// closes the discard history or the drop question and nothing else (the exit
// question does not open with it); with both closed Escape asks to leave, as
// it always did.
#include "core/UserPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "human/User.h"
#include "rules/TableConfig.h"
#include "scenes/SceneFixture.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "table/DiscardHistory.h"
#include "table/ScoreBoard.h"

using eng::GameObject;

namespace {

class TableComfortsScene : public scenetest::SceneFixture {
protected:
    static void escape() {
        eng::Input::pushBackKey(true);
        frames(2);
    }
    // A table of two in English, at the human's first draw.
    static bool startTableOfTwo() {
        UserPrefs::Language("English");
        eng::Random::seed(3);
        eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = 2, .stake = 10});
        const bool ready = eng::Engine::runUntil(
            [] { return User::instance && User::instance->canDrawCard && User::instance->jokerCut; }, 30);
        frames(2);
        return ready;
    }
    static bool showing(const char* name) {
        GameObject* g = inMenu(name);
        return g && g->activeInHierarchy();
    }
};

TEST_F(TableComfortsScene, EscapeClosesTheHistoryOrTheDropQuestionWithoutAskingToLeave) {
    UserPrefs::DropAllowed(1);
    ASSERT_TRUE(startTableOfTwo());

    tap(inMenu("HistoryButton"));
    EXPECT_TRUE(showing("HistoryPanel"));
    escape();
    EXPECT_FALSE(showing("HistoryPanel"));
    EXPECT_FALSE(showing("ExitPanel")) << "Escape closed the panel only";
    EXPECT_EQ(eng::Time::timeScale(), 1.f);

    tap(inMenu("DropButton"));
    EXPECT_TRUE(showing("DropQuestion"));
    escape();
    EXPECT_FALSE(showing("DropQuestion"));
    EXPECT_FALSE(showing("ExitPanel"));
    EXPECT_FALSE(User::instance->dropped()) << "Escape answers no";

    escape();
    EXPECT_TRUE(showing("ExitPanel")) << "with nothing open, Escape asks to leave";
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
}

TEST_F(TableComfortsScene, TheRoundsEndClosesAnOpenHistorySoTheScoreBoardIsRead) {
    ASSERT_TRUE(startTableOfTwo());

    tap(inMenu("HistoryButton"));
    ASSERT_TRUE(showing("HistoryPanel"));
    ASSERT_NE(ScoreBoard::instance, nullptr);
    ScoreBoard::instance->ShowScoreBoard();
    frames(2);
    EXPECT_FALSE(showing("HistoryPanel"));
    EXPECT_TRUE(showing("ScoreBoard"));
    escape();
    EXPECT_TRUE(showing("ExitPanel")) << "the closed history no longer holds the Escape key";
}

}  // namespace
