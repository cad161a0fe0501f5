// The table: seats and turn order, the coin text, the next-round button and
// the end of a round.
#include <climits>
#include <set>

#include "art/Avatars.h"
#include "bots/Bot.h"
#include "core/Wallet.h"
#include "shell/RewardedVideoButton.h"
#include "table/GameTableFixture.h"
#include "table/MathUtil.h"
#include "table/SetupScene.h"

using namespace tabletest;

// Up to 1000 the number is printed whole, and so is a negative one. Above that it is divided by
// 1,000 for K, 100,000 for L or 10,000,000 for Cr, rounded to two decimals and stripped of
// trailing zeros. The unit is picked before rounding: 99999 becomes 99.999 and prints as 100 K,
// not 1 L.
TEST(CoinText, ShortFormsWithSinglePrecisionAndTiesToEven) {
    struct Case {
        int64_t coins;
        const char* text;
    };
    const Case cases[] = {
        {0, "$ 0"},           {-50, "$ -50"},         {1000, "$ 1000"},       {1001, "$ 1 K"},
        {1500, "$ 1.5 K"},    {1005, "$ 1 K"},        // 1.005f lies below 1.005
        {1125, "$ 1.12 K"},   {1375, "$ 1.38 K"},     // exact halves go to the even neighbour
        {10000, "$ 10 K"},    {99999, "$ 100 K"},     {100000, "$ 1 L"},      {250000, "$ 2.5 L"},
        {9999999, "$ 100 L"}, {10000000, "$ 1 Cr"},   {12345678, "$ 1.23 Cr"}, {1000000000000, "$ 100000 Cr"},
    };
    for (const auto& c : cases) EXPECT_EQ(BoardManager::GetStringFromCoin(c.coins), c.text) << c.coins;
}

// Seat numbers run from 1 to N and wrap from N back to 1, never to 0. The human has the highest
// number, so with three seats the first ChangeTurn gives 3 and the bots 1 and 2 follow.
TEST(TurnOrder, SeatsFollowOneToNAndTheFirstTurnIsTheHumans) {
    EXPECT_EQ(MathUtil::getNextPlayerId(3, 3), 1);
    BoardManager bm;
    bm.table.seats = 3;
    std::vector<int> turns;
    for (int i = 0; i < 5; ++i) {
        bm.ChangeTurn();
        turns.push_back(bm.currentTurn);
    }
    EXPECT_EQ(turns, (std::vector<int>{3, 1, 2, 3, 1}));
    // At a table for one, the next player is the same player again.
    EXPECT_EQ(MathUtil::getNextPlayerId(1, 1), 1);
    EXPECT_EQ(MathUtil::getNextPlayerId(4, 4), 1);
    EXPECT_EQ(MathUtil::getNextPlayerId(2, 4), 3);
    // Without a running table: the default table's two seats.
    EXPECT_EQ(MathUtil::getNextPlayerId(1), 2);
    EXPECT_EQ(MathUtil::getNextPlayerId(2), 1);
}

TEST(RandomPlayers, FortyOneNamesAndShuffledAvatarsFromFour) {
    std::vector<std::string> parts;
    std::string s = RandomPlayerManager::kPlayerNames;
    size_t from = 0;
    for (size_t c; (c = s.find(',', from)) != std::string::npos; from = c + 1) parts.push_back(s.substr(from, c - from));
    // The loop stops at the last comma, so the name after it is added here.
    parts.push_back(s.substr(from));
    EXPECT_EQ(parts.size(), 41u);
    EXPECT_EQ(parts.front(), "Emma");
    EXPECT_EQ(parts.back(), "Angelina");

    // Of 12 avatars, the numbers 4 to 11 are handed out once each in any order. The multiset
    // ignores the order but would still show a duplicate. A count of 4 leaves nothing to hand out.
    auto dp = RandomPlayerManager::shuffledAvatars(12);
    std::multiset<int> got(dp.begin(), dp.end());
    EXPECT_EQ(got, (std::multiset<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(RandomPlayerManager::shuffledAvatars(4).empty());
}

// Adds nothing to GameTable; it gives these tests their own suite name.
class BoardTest : public GameTable {};

TEST_F(BoardTest, ATableStartedOnAFreshDataFolderSeedsTheFirstLaunchProfile) {
    // Makes sure the profile checked below was written by load() and not left over from the
    // fixture.
    ASSERT_EQ(eng::Prefs::getInt("isFirstGameLaunch"), 0);
    load(2);
    EXPECT_EQ(eng::Prefs::getInt("isFirstGameLaunch"), 1);
    EXPECT_EQ(UserPrefs::Coins(), 10000);
    EXPECT_EQ(UserPrefs::UserName(), "Guest");
    EXPECT_EQ(board()->userCoinsText->text, "$ 10 K");
    // The coin text is ready straight after the load, while the player's name label is checked
    // only after a frame.
    frame();
    ASSERT_NE(User::instance, nullptr);
    EXPECT_EQ(User::instance->userName->text, "Guest");
}

TEST_F(BoardTest, TableCreationShowsStakeAndCoinsAndHidesPopupsAndTheLog) {
    // Without this mark the load would treat the run as a first launch and seed 10000 coins over
    // the 250000 set next.
    eng::Prefs::setInt("isFirstGameLaunch", 1);  // a player who has played before
    Wallet::set(250000, Wallet::Reason::Set);
    // Turned on first, so that finding it off later shows the table did it.
    eng::Log::setEnabled(true);
    load(2);
    EXPECT_EQ(board()->betPointsText->text, "10* pt");
    EXPECT_EQ(board()->userCoinsText->text, "$ 2.5 L");
    EXPECT_FALSE(board()->rateUsPopup->activeSelf());
    EXPECT_FALSE(board()->warningPopup->activeSelf());
    EXPECT_FALSE(eng::Log::enabled());
    EXPECT_EQ(board()->currentTurn, 0);
    EXPECT_FALSE(board()->isDecalred);
}

TEST_F(BoardTest, TableHooksRunWhenTheTableFirstRunsAndWhenItGoes) {
    int started = 0, destroyed = 0;
    BoardManager::onTableStarted = [&](BoardManager& b) {
        EXPECT_EQ(&b, BoardManager::instance);
        ++started;
    };
    BoardManager::onTableDestroyed = [&](BoardManager&) { ++destroyed; };
    load(2);
    // Loading alone does not call the start hook; it waits until frames run.
    EXPECT_EQ(started, 0);
    run(1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(destroyed, 0);
    // The reset destroys the table while the counters captured by the hooks are still in scope.
    eng::Engine::reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(BoardTest, KeepLogOnLeavesTheLogAlone) {
    eng::Log::setEnabled(true);
    // Set before the load, because creating the table is what would switch the log off.
    BoardManager::keepLogOn = true;
    load(2);
    EXPECT_TRUE(eng::Log::enabled());
}

TEST_F(BoardTest, SeatsAreSpawnedAtTheirPointsAndNumbered) {
    struct Case {
        int seats;
        std::vector<int> spawnPoints;
    };
    // Each case pairs a seat count with the spawn points its bots take, in bot order. Two seats
    // put the single bot at point 1, three use points 1 and 2, and four use 0, 1 and 2. Alone at
    // the table, the human has no bots to place.
    for (const Case& c : {Case{1, {}}, Case{2, {1}}, Case{3, {1, 2}}, Case{4, {0, 1, 2}}}) {
        SCOPED_TRACE(c.seats);
        RandomPlayerManager::avatarCount = [] { return 12; };  // each case's world starts without it
        load(c.seats);
        frame();
        BoardManager* bm = board();
        ASSERT_EQ(bm->Players.size(), static_cast<size_t>(c.seats));
        EXPECT_EQ(bm->personSeat(), user());
        // The human's number equals the seat count, which leaves 1 to N-1 for the bots.
        EXPECT_EQ(user()->playerID, c.seats);
        auto* setup = eng::GameObject::findObjectOfType<SetupScene>();
        ASSERT_NE(setup, nullptr);
        std::set<int> avatars;
        for (int i = 0; i + 1 < c.seats; ++i) {
            Bot* b = botAt(bm, i);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->playerID, i + 1);
            EXPECT_EQ(b->go().parent(), setup->spawnPoints[static_cast<size_t>(c.spawnPoints[static_cast<size_t>(i)])].get());
            int a = RandomPlayerManager::dp.get()[static_cast<size_t>(i)];
            EXPECT_GE(a, 4);
            EXPECT_LT(a, 12);
            avatars.insert(a);
            // The name is looked up by avatar number, not by seat: a bot with avatar 7 carries the
            // name at index 7.
            EXPECT_EQ(b->playerName, RandomPlayerManager::playerNames.get()[static_cast<size_t>(a)]);
        }
        EXPECT_EQ(avatars.size(), static_cast<size_t>(c.seats - 1));  // no avatar twice
        // Clears the world so that the next case does not find this one's table and bots.
        eng::Engine::reset();
    }
}

// With a stake of 5 the limit is 80 * 5 = 400 coins, so 399 must be refused and 400 accepted.
TEST_F(BoardTest, NextRoundNeedsEightyTimesTheStake) {
    load(2, 11, 5);
    Wallet::set(399, Wallet::Reason::Set);
    board()->OnRestartClick();
    EXPECT_TRUE(board()->warningPopup->activeSelf());
    EXPECT_FALSE(eng::SceneManager::loadPending());

    // Hidden by hand, so the check after the second click shows that this click did not open it
    // again.
    board()->warningPopup->setActive(false);
    Wallet::set(400, Wallet::Reason::Set);
    board()->OnRestartClick();
    EXPECT_FALSE(board()->warningPopup->activeSelf());
    EXPECT_TRUE(eng::SceneManager::loadPending());
    frame();  // the reload happens at the end of the frame
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");
    EXPECT_EQ(board()->currentTurn, 0);
    EXPECT_EQ(board()->table.stake, 5) << "the next round is loaded with the table's own stake";
}

// The notice that stops the next round leads on: to the menu (a smaller
// table) or to a rewarded video for coins, as the menu's notice does; its
// close mark goes back to the board.
TEST_F(BoardTest, TooFewCoinsForTheNextRoundLeadsToTheMenuOrAVideo) {
    for (const char* language : {"English", "Hindi", "Gujarati"}) {
        UserPrefs::Language(language);
        eng::SceneManager::registerScene("MainMenu", [] { eng::GameObject::create("MenuMarker"); });
        load(2, 11, 5);
        Wallet::set(399, Wallet::Reason::Set);
        board()->OnRestartClick();
        // The popup goes with the Game scene, so this pointer must not be used after the frame
        // that loads the menu.
        eng::GameObject* popup = board()->warningPopup.get();
        ASSERT_TRUE(popup->activeSelf()) << language;
        eng::GameObject* video = popup->findChild("EarnCoinsButton");
        ASSERT_NE(video, nullptr) << language;
        auto* watch = video->getComponent<RewardedVideoButton>();
        ASSERT_NE(watch, nullptr) << language;
        EXPECT_EQ(watch->rewardKind, 2) << "a video for coins";
        // A single handler, so one press does its work once.
        EXPECT_EQ(video->getComponent<eng::Button>()->onClick.count(), 1u);
        eng::GameObject* menu = popup->findChild("MenuButton");
        ASSERT_NE(menu, nullptr) << language;
        EXPECT_NE(menu->findChild("Text")->getComponent<eng::Text>()->text, "") << language;

        ASSERT_TRUE(press(popup->findChild("CloseButton")));
        EXPECT_FALSE(popup->activeSelf());
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");

        // The close mark hid the notice, so it is opened again before its menu button is pressed.
        board()->OnRestartClick();
        ASSERT_TRUE(popup->activeSelf());
        ASSERT_TRUE(press(menu));
        EXPECT_TRUE(eng::SceneManager::loadPending());
        frame();
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainMenu") << language;
        EXPECT_NE(eng::GameObject::find("MenuMarker"), nullptr);
        EXPECT_EQ(UserPrefs::Coins(), 399) << "leaving the settled board costs nothing";
    }
}

namespace {

// The human declares at once (as the declare button does), ending the round.
void declareNow() {
    // Needs a running table with the human seated, so call it after runToHumanTurn(). No frame
    // runs between these writes, so the game loop sees them all together when it next checks the
    // turn.
    User* u = User::instance;
    BoardManager* bm = BoardManager::instance;
    u->points = 0;
    bm->isDecalred = true;
    bm->winner = u->playerID;
    u->declared = true;
    // Ends the human's turn; the flags above tell the loop that the round is over as well.
    u->isPlayed = true;
}

}  // namespace

// With the rating mark at 0, the 7th game asks but the 1st and the 100th do not. With the mark at
// 1, the 14th does not ask, while the 100th does and puts the mark back to 0. Without internet
// even the 7th game does not ask.
TEST_F(BoardTest, EndOfRoundCountsTheGameAndMayAskForARating) {
    struct Case {
        int playedBefore, rateUs;
        bool internet;
        bool shown;
        int rateUsAfter;
    };
    const Case cases[] = {
        {6, 0, true, true, 0},    {13, 1, true, false, 1}, {99, 1, true, true, 0},
        {99, 0, true, false, 0},  {6, 0, false, false, 0}, {0, 0, true, false, 0},
        {INT_MAX, 0, false, false, 0},  // a hand-edited count stays at the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playedBefore << " played, rate " << c.rateUs << ", net " << c.internet);
        UserPrefs::GamesPlayed(c.playedBefore);
        UserPrefs::RateUs(c.rateUs);
        int finished = 0;
        // Both hooks capture variables of this pass, so they are set afresh for each case.
        BoardManager::onRoundFinished = [&] { ++finished; };
        BoardManager::internetAvailable = [&] { return c.internet; };
        // One seat means no bots to reveal, so only the one-second wait stands between the
        // declaration and the end of the round.
        load(1);
        ASSERT_TRUE(runToHumanTurn());
        declareNow();
        run(0.5);
        EXPECT_EQ(finished, 0);  // one second of real time first
        run(1.5);
        EXPECT_EQ(finished, 1);
        // INT_MAX is handled apart because adding 1 to it would overflow here in the test as well.
        EXPECT_EQ(UserPrefs::GamesPlayed(), c.playedBefore == INT_MAX ? INT_MAX : c.playedBefore + 1);
        EXPECT_EQ(board()->rateUsPopup->activeSelf(), c.shown);
        EXPECT_EQ(UserPrefs::RateUs(), c.rateUsAfter);
        eng::Engine::reset();
    }
}

TEST_F(BoardTest, AfterTheHumanDeclaresEveryBotRevealsOnePointTwoSecondsApart) {
    load(3);
    ASSERT_TRUE(runToHumanTurn());
    Bot* b1 = botAt(board(), 0);
    Bot* b2 = botAt(board(), 1);
    declareNow();
    // The first reveal is due 1.2 seconds after the declaration and the second at 2.4. The checks
    // fall at 1.0, 1.4 and 2.6 seconds, just to either side of those moments.
    run(1.0);
    EXPECT_FALSE(b1->isDeclared());
    run(0.4);
    EXPECT_TRUE(b1->isDeclared());
    EXPECT_FALSE(b2->isDeclared());
    run(1.2);
    EXPECT_TRUE(b2->isDeclared());
}

TEST_F(BoardTest, WhenABotDeclaresTheOthersRevealAndTheLoopWaitsForTheHuman) {
    UserPrefs::GamesPlayed(0);
    int finished = 0;
    BoardManager::onRoundFinished = [&] { ++finished; };
    load(4);
    ASSERT_TRUE(runToHumanTurn());
    // List positions start at 0 and seat numbers at 1, so b2 at position 1 is seat 2, the winner
    // set below.
    Bot* b1 = botAt(board(), 0);
    Bot* b2 = botAt(board(), 1);
    Bot* b3 = botAt(board(), 2);
    // Bot 2 has declared; the running turn ends.
    board()->isDecalred = true;
    board()->winner = 2;
    b2->policy().declared = true;
    // Tells the human's seat that a bot has declared, which brings up the button for showing the
    // hand.
    user()->OnBotDecalredGame();
    EXPECT_TRUE(visible(user()->declareButton));
    // The turn ends without the human having declared, so the loop has a hand left to wait for.
    user()->isPlayed = true;
    run(1.0);
    EXPECT_FALSE(b1->isDeclared());
    run(0.4);
    EXPECT_TRUE(b1->isDeclared());
    EXPECT_FALSE(b3->isDeclared());  // bot 2 was skipped without a wait, bot 3 is next
    // Bot 3 is due at 2.4 seconds and this check falls at 2.6; had bot 2 taken a wait of its own,
    // bot 3 would come only at 3.6.
    run(1.2);
    EXPECT_TRUE(b3->isDeclared());
    // Far longer than the one-second pause at the end of a round, so a zero count means the loop
    // is really waiting.
    run(5);
    EXPECT_EQ(finished, 0);  // still waiting for the human to show the hand
    EXPECT_EQ(UserPrefs::GamesPlayed(), 0);
    ASSERT_TRUE(press(user()->declareButton));
    // Showing the hand must not make the human, seat 4, the winner in place of bot 2.
    EXPECT_EQ(board()->winner, 2);
    run(1.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(UserPrefs::GamesPlayed(), 1);
}
