// A new player's first session, end to end through the real scenes and
// their buttons: the language chooser, the menu, a table of three at stake 10,
// a whole round to the score board, and back to the menu with the chips won
// or lost in the balance.
#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "lang/LocalizationManager.h"
#include "human/AutoPlayer.h"
#include "human/User.h"
#include "scenes/SceneFixture.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "table/ScoreBoard.h"

using eng::GameObject;

namespace {

class MenuRoundTripTest : public scenetest::SceneFixture {};

TEST_F(MenuRoundTripTest, NewPlayerPlaysARoundOfThreeAndTheMenuShowsTheResult) {
    eng::Random::seed(20240611);
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(2);

    // The language chooser comes first.
    GameObject* chooser = inMenu("LanguageSelection");
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->activeInHierarchy());
    tap(inMenu("ChooseEnglish"));
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("MainMenu"); }, 5));
    frames(2);
    EXPECT_FALSE(inMenu("LanguageSelection")->activeInHierarchy());
    EXPECT_EQ(label(inMenu("UserName")), "Guest");
    EXPECT_EQ(label(inMenu("Coins")), "10,000");
    const int64_t before = UserPrefs::Coins();
    ASSERT_EQ(before, 10000);
    // The counters and today's quests exist from the first launch, with no
    // panel ever opened.
    EXPECT_EQ(AchievementInterface::readRecord("welcome"), AchievementInterface::makeRecord(0, false));
    EXPECT_EQ(AchievementInterface::readRecord("Apprentice"), AchievementInterface::makeRecord(0, false));
    EXPECT_FALSE(eng::Prefs::getString("QuestList").empty());
    EXPECT_NE(eng::Prefs::getInt("LastDayQuest"), 0);
    EXPECT_FALSE(inMenu("AchievementsPanel")->activeSelf());

    // A table of three at the stake shown (10).
    EXPECT_EQ(label(inMenu("Table3")->findChild("Stake")), "10* pt");
    tap(inMenu("Table3")->findChild("Play"));
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("Game"); }, 5));
    EXPECT_EQ(BoardManager::instance->table.seats, 3);
    EXPECT_EQ(BoardManager::instance->table.stake, 10);

    // The round, the human seat played through its own buttons.
    AutoPlayer player;
    auto scoreBoardShown = [] {
        ScoreBoard* sb = ScoreBoard::instance;
        return sb && sb->scoreBoard && sb->scoreBoard->activeInHierarchy();
    };
    bool shown = false;
    for (int i = 0; i < 15 * 60 * 30 && !shown; ++i) {
        eng::Engine::frame(eng::Engine::kDefaultStep);
        player.step();
        shown = scoreBoardShown();
    }
    ASSERT_TRUE(shown) << "no score board after 30 minutes of play";
    frames(30);
    ScoreBoard* sb = ScoreBoard::instance;
    ASSERT_NE(sb, nullptr);
    ASSERT_NE(User::instance, nullptr);
    const int humanSeat = User::instance->playerID;
    EXPECT_EQ(humanSeat, 3);
    // The human's row comes first; its chips label is what the player reads.
    GameObject* content = sb->content.get();
    ASSERT_NE(content, nullptr);
    ASSERT_GE(content->childCount(), 3);
    ScoreItem* mine = content->child(0)->getComponent<ScoreItem>();
    ASSERT_NE(mine, nullptr);
    const std::string shownChips = mine->chips->text;
    const int64_t chips = std::stoll(shownChips);
    EXPECT_EQ(chips, sb->chips[static_cast<size_t>(humanSeat - 1)]);
    EXPECT_NE(chips, 0);
    if (BoardManager::instance->winner == humanSeat)
        EXPECT_GT(chips, 0);
    else
        EXPECT_LT(chips, 0);

    // Back to the menu (the human has declared: leaving costs nothing):
    // through the table's settings panel where the table has one.
    if (GameObject* gs = inMenu("GameSettings")) {
        for (const char* name : {"SettingsButton", "ExitButton", "YesButton"}) {
            GameObject* b = gs->findChild(name);
            if (!b) b = inMenu("ExitPanel") ? inMenu("ExitPanel")->findChild(name) : nullptr;
            ASSERT_NE(b, nullptr) << name;
            ASSERT_TRUE(b->getComponent<eng::Button>()->press()) << name;
            frames(10);
        }
    } else {
        SceneController::instance->LoadScene("MainMenu");
    }
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("MainMenu"); }, 5));
    frames(2);
    EXPECT_EQ(UserPrefs::Coins(), before + chips);
    EXPECT_EQ(label(inMenu("Coins")), LocalizationManager::coins(before + chips));
    EXPECT_EQ(UserPrefs::GamesPlayed(), 1);
    EXPECT_FALSE(inMenu("LanguageSelection")->activeInHierarchy());
    // The first round counted toward "Welcome".
    EXPECT_EQ(AchievementInterface::readRecord("welcome"), AchievementInterface::makeRecord(1, false));
}

}  // namespace
