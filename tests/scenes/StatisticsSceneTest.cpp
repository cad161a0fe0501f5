// The statistics in the whole program: rounds played to the score board,
// dropped and left through the exit are kept as the wallet paid them, and
// the profile's statistics panel shows them (or its empty state) in the
// player's language; Escape closes it before the profile.
#include <algorithm>
#include <string>
#include <vector>

#include "core/RoundHistory.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "human/AutoPlayer.h"
#include "human/User.h"
#include "lang/LocalizationManager.h"
#include "rewards/RoundRecorder.h"
#include "rewards/StatisticsPanel.h"
#include "scenes/SceneFixture.h"
#include "table/BoardManager.h"
#include "table/ScoreBoard.h"

using eng::GameObject;
using Result = RoundRecord::Result;

namespace {

// Two tests follow the statistics from the table to the profile's panel, one with no round played
// and one after three rounds that end in different ways. The longer test plays, drops and leaves a
// round in turn, noting what each should record while its table still exists. It then compares the
// stored history with the wallet's changes entry by entry, and the panel's labels with figures
// worked out from the same rounds. The helpers move between screens and wait for the scene to
// settle, and later steps rely on that.
class StatisticsSceneTest : public scenetest::SceneFixture {
protected:
    static void escape() {
        eng::Input::pushBackKey(true);
        frames(2);
    }
    // A missing object counts as not showing, so an EXPECT_FALSE on this also passes when nothing
    // has that name.
    static bool showing(const char* name) {
        GameObject* g = inMenu(name);
        return g && g->activeInHierarchy();
    }
    // Calls the button directly, without the raycast that tap() does, so it works even where
    // something covers the button. A hidden one is still refused.
    static bool press(GameObject* g) {
        auto* b = g ? g->getComponent<eng::Button>() : nullptr;
        return b && g->activeInHierarchy() && b->press();
    }
    static bool boardShown() { return ScoreBoard::instance && ScoreBoard::instance->scoreBoard->activeInHierarchy(); }
    static void openStatistics() {
        tap(inMenu("Avatar"));
        ASSERT_TRUE(showing("ProfilePanel"));
        tap(inMenu("StatsButton"));
        ASSERT_TRUE(showing("StatisticsPanel"));
    }
    static void nextRound() {
        frames(10);
        ASSERT_TRUE(press(ScoreBoard::instance->nextRound.get()));
        // The Game scene is already loaded when the button is pressed, so loaded() alone could end
        // the wait at once. The board must be gone and the human able to draw before the new round
        // counts as begun.
        ASSERT_TRUE(eng::Engine::runUntil(
            [] { return loaded("Game") && !boardShown() && User::instance && User::instance->canDrawCard; }, 30));
        frames(2);
    }
};

TEST_F(StatisticsSceneTest, BeforeAnyRoundThePanelSaysSoAndEscapeClosesItBeforeTheProfile) {
    UserPrefs::Language("English");
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(2);
    openStatistics();
    EXPECT_TRUE(showing("EmptyNote"));
    EXPECT_FALSE(showing("Figures"));
    EXPECT_EQ(label(inMenu("EmptyNote")), LocalizationManager::Get("menu_stats_empty"));
    // The first Escape must take just the top panel; the second one reaches the profile.
    escape();
    EXPECT_FALSE(showing("StatisticsPanel"));
    EXPECT_TRUE(showing("ProfilePanel")) << "Escape closed the statistics only";
    escape();
    EXPECT_FALSE(showing("ProfilePanel"));
}

TEST_F(StatisticsSceneTest, RoundsPlayedDroppedAndLeftAreKeptAsTheWalletPaidThemAndShown) {
    eng::Random::seed(20240611);
    UserPrefs::Language("English");
    UserPrefs::DropAllowed(1);
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(2);
    ASSERT_TRUE(press(inMenu("Table2")->findChild("Play")));
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("Game"); }, 5));

    // A round played to the score board.
    AutoPlayer player;
    // Bounded at 15 * 60 * 30 = 27000 frames, so a round that never ends fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 15 * 60 * 30 && !boardShown(); ++i) {
        eng::Engine::frame(eng::Engine::kDefaultStep);
        player.step();
    }
    ASSERT_TRUE(boardShown());
    const RoundSettled& first = ScoreBoard::instance->lastSettled();
    const bool firstWon = first.personWon();
    // Seats count from 1 and the points from 0, so seat 1 reads points[0]. A winner is expected to
    // have 0 points. Both values are copied out now, since first refers to the board's own data
    // and the next round follows.
    const int firstPoints = firstWon ? 0 : first.points.at(static_cast<size_t>(first.personSeat - 1));
    nextRound();

    // A round dropped at the first turn.
    tap(inMenu("DropButton"));
    ASSERT_TRUE(showing("DropQuestion"));
    tap(inMenu("DropYes"));
    ASSERT_TRUE(eng::Engine::runUntil([] { return boardShown(); }, 30));
    // The board counts the rounds of this sitting at the table.
    EXPECT_EQ(label(inMenu("Sitting")), "Rounds at this table: 2, won " + std::to_string(firstWon ? 1 : 0));
    nextRound();

    // A round left through the exit.
    const int handPoints = BoardManager::instance->personSeat()->handPoints();
    tap(inMenu("SettingsButton"));
    frames(10);
    ASSERT_TRUE(press(inMenu("ExitButton")));
    frames(2);
    ASSERT_TRUE(press(inMenu("YesButton")));
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("MainMenu"); }, 5));
    frames(2);

    EXPECT_EQ(RoundRecorder::sitting().rounds, 0) << "the menu ends the sitting";

    // Each kept round moved the balance as the wallet did, for its reason.
    std::vector<Wallet::Change> paid;
    // The starting coins are no round, so they are left out; what remains should pair off with the
    // kept rounds by index.
    for (const Wallet::Change& c : Wallet::changes())
        if (c.reason != Wallet::Reason::Start) paid.push_back(c);
    const std::vector<RoundRecord> kept = RoundHistory::load();
    ASSERT_EQ(kept.size(), 3u);
    ASSERT_EQ(paid.size(), 3u);
    // Only the first result depends on how the cards fell; the other two are fixed by the way the
    // test ends those rounds.
    const Result want[] = {firstWon ? Result::Won : Result::Lost, Result::Dropped, Result::Left};
    const Wallet::Reason reasons[] = {Wallet::Reason::Round, Wallet::Reason::Drop, Wallet::Reason::Leave};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].result, want[i]);
        EXPECT_EQ(paid[i].reason, reasons[i]);
        EXPECT_EQ(kept[i].coins, paid[i].amount);
        EXPECT_EQ(kept[i].balance, paid[i].balance);
        EXPECT_EQ(kept[i].variant, "points");
        EXPECT_EQ(kept[i].seats, 2);
        EXPECT_EQ(kept[i].stake, 10);
        EXPECT_EQ(kept[i].sequence, static_cast<int64_t>(i));
        EXPECT_GT(kept[i].date, 0);
    }
    EXPECT_EQ(kept[0].points, firstPoints);
    EXPECT_GT(kept[1].points, 0) << "a drop costs points";
    EXPECT_EQ(kept[2].points, handPoints);

    // The panel shows them: three rounds at one table, in English and in Hindi.
    openStatistics();
    EXPECT_FALSE(showing("EmptyNote"));
    EXPECT_TRUE(showing("Figures"));
    // One win in three is shown as the whole number 33; without it the rate is 0, as a dropped or
    // left round is never a win.
    const std::string rate = std::to_string(firstWon ? 33 : 0) + " % of 3";
    EXPECT_EQ(label(inMenu("Rounds")->findChild("Value")), "3");
    EXPECT_EQ(label(inMenu("WinRate")->findChild("Value")), rate);
    // The drop right after the first round ends any streak, so the best is 1 at most and the
    // current one is 0.
    EXPECT_EQ(label(inMenu("BestStreak")->findChild("Value")), firstWon ? "1" : "0");
    EXPECT_EQ(label(inMenu("CurrentStreak")->findChild("Value")), "0");
    EXPECT_EQ(label(inMenu("TableName0")), "Points, 2 players");
    EXPECT_EQ(label(inMenu("TableRate0")), rate);
    // The three rounds share variant and number of players, so they form a single row and no
    // second one may show.
    EXPECT_FALSE(showing("TableName1"));
    EXPECT_EQ(label(inMenu("BalanceTitle")), "Coin balance, last 3 rounds");
    // The lowest balance is taken over the balances after each round; the one before the first
    // round does not count.
    EXPECT_EQ(label(inMenu("BalanceLow")), std::to_string(std::min({kept[0].balance, kept[1].balance, kept[2].balance})));
    auto* chart = inMenu("PointsChart")->getComponent<eng::Image>();
    ASSERT_TRUE(chart->sprite);
    EXPECT_EQ(chart->sprite->width(), StatisticsPanel::kChartWidth);

    // Twice, to close the statistics and then the profile, since openStatistics() starts with a
    // tap on the menu's avatar.
    escape();
    escape();
    UserPrefs::Language("Hindi");
    // Raised by hand after the preference changes, to tell the listeners of the new language
    // before the panel is opened again.
    LocalizationManager::OnChangeFonts.raise();
    frames(1);
    openStatistics();
    EXPECT_EQ(label(inMenu("TableName0")), "पॉइंट्स, 2 खिलाड़ी");
    // Hindi puts the total before the rate, so the two numbers must be placed by the translated
    // text and not joined in a fixed order.
    EXPECT_EQ(label(inMenu("TableRate0")), "3 में से " + std::to_string(firstWon ? 33 : 0) + " %");
    EXPECT_EQ(inMenu("TableName0")->getComponent<eng::Text>()->font, LocalizationManager::fontOf("Hindi"));
}

}  // namespace
