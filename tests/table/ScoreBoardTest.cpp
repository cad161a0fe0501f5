// The end of a round: settling the chips and the score board rows.
#include "table/ScoreBoard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "bots/Bot.h"
#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Required.h"
#include "engine/Scene.h"
#include "human/CardGroup.h"
#include "human/User.h"
#include "rewards/RoundAchievements.h"
#include "rules/CardText.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "ui/SceneKit.h"
#include "ui/SoundManager.h"

namespace {

// Takes a 0-based index while seats count from 1. The cast gives null when the seat is not a bot,
// as with the human at index 3.
Bot* botAt(const BoardManager* bm, int index) { return bm ? dynamic_cast<Bot*>(bm->seatAt(index + 1)) : nullptr; }

// Points and chips are listed by seat, with seat 1 at index 0, whereas the winner is a seat number
// starting at 1.
struct SettleCase {
    std::vector<int> points;
    int winner;
    int stake;
    std::vector<int32_t> chips;
};

// Each loser pays points times stake and the winner receives the sum. In the second case the
// losers pay 20 x 50, 33 x 50 and 45 x 50, which gives bot 2 its 4900.
TEST(ScoreBoardSettleTest, LosersPayTheirPointsTimesTheStake) {
    const SettleCase cases[] = {
        // The human (seat 4) wins against 30, 80 and 12 points at stake 10.
        {{30, 80, 12, 0}, 4, 10, {-300, -800, -120, 1220}},
        // Bot 2 wins; the human holds 45 points at stake 50.
        {{20, 0, 33, 45}, 2, 50, {-1000, 4900, -1650, -2250}},
        // A loser with every card melded pays nothing.
        {{0, 0, 7}, 1, 100, {700, 0, -700}},
        // Two seats at the largest stake of the tables.
        {{80, 0}, 2, 100000, {-8000000, 8000000}},
        {{80, 80, 80, 0}, 4, 100000, {-8000000, -8000000, -8000000, 24000000}},
    };
    for (const auto& c : cases) {
        auto got = ScoreBoard::settle(c.points, c.winner, c.stake);
        EXPECT_EQ(got, c.chips);
        // The sum is 64 bits wide so that adding up large chip amounts cannot itself overflow; a
        // round must neither create nor lose chips.
        int64_t sum = 0;
        for (int32_t v : got) sum += v;
        EXPECT_EQ(sum, 0);
    }
}

// A table of three bots and the human with the real seat templates, the
// board and the score board, in a private preference store.
class ScoreBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "score-XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // mutable buffer. The directory is copied from it only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir);
        ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));
        eng::Engine::reset();
        UserPrefs::Sound(1);
        // The starting balance of 5000 and the 3 games won are the base of the expected figures in
        // the tests below, for example 6220 after a win of 1220.
        Wallet::set(5000, Wallet::Reason::Set);
        UserPrefs::GamesWon(3);
        // Sounds from earlier tests would otherwise still be found by played().
        eng::Audio::clearHistory();

        // Stays alive until SetUp returns, so it spans the building of the board, the seats and
        // the score board.
        eng::LifecycleBatch batch;
        eng::GameObject* managers = eng::GameObject::create("GameManager");
        board = managers->addComponent<BoardManager>();
        SoundManager::create(nullptr);
        canvas = kit::node(nullptr, "Canvas", {1280, 720});
        auto seatTemplate = scenes::makeBotSeatTemplate();
        for (int s = 1; s <= 3; ++s) {
            eng::GameObject* seat = eng::GameObject::instantiate(*seatTemplate, canvas);
            Bot* b = seat->getComponent<Bot>();
            b->playerID = s;
            b->updatePlayer(std::string("Bot") + std::to_string(s), 3 + s);
            // Seats are found by their place in this list, so the bots go in as 1, 2, 3 and the
            // human follows last as seat 4, matching the playerID values.
            board->Players.push_back(seat->ref());
        }
        eng::GameObject* player = kit::node(canvas, "Player", {150, 150});
        user = player->addComponent<User>();
        user->playerID = 4;
        user->handCard = kit::node(player, "Hand", {600, 126});
        user->userName = kit::label(player, "Name", "Asha", {150, 30}, {})->getComponent<eng::Text>();
        user->playerImage = kit::picture(player, "Avatar", nullptr, {90, 90})->getComponent<eng::Image>();
        board->Players.push_back(player->ref());
        sb = ScoreBoard::buildInto(canvas);
        // The achievement records change only through this listener; without it a won round would
        // leave them as they were.
        RoundAchievements::listenTo(sb);
    }
    // The scene goes first, while the preferences are still open, and the directory is removed
    // only after the store is closed. The error_code overload keeps a failed removal from
    // throwing.
    void TearDown() override {
        eng::SceneManager::unloadAll();
        eng::Engine::reset();
        eng::Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Gives seat s (1 to 3 a bot, 4 the human) these cards, in no meld: a bot
    // holds them in one group, the human loose.
    std::vector<Card*> deal(int s, const std::string& text) {
        // Built on first use and then shared by every later call, across tests; each card is a
        // fresh instance of it.
        static const auto cardTemplate = scenes::makeCardTemplate();
        std::vector<Card*> out;
        std::istringstream in(text);
        std::string w;
        // Null for seat 4, and this is what selects the human's branch in the rest of the
        // function.
        Bot* b = s <= 3 ? botAt(board, s - 1) : nullptr;
        while (in >> w) {
            auto v = parseCard(w);
            EXPECT_TRUE(v.has_value()) << w;
            if (!v) continue;
            eng::GameObject* g = eng::GameObject::instantiate(*cardTemplate, b ? b->handCard.get() : user->handCard.get());
            Card* c = g->getComponent<Card>();
            c->cardValue = *v;
            if (b) {
                // A bot needs the card in two places: as an object in its hand and as a value in
                // its policy's record. createGroup() after the loop then gathers the arrived cards
                // into one group.
                b->addCard(c);
                b->policy().arrive(c->cardValue);  // its record, selected
            } else
                user->cardsObj.emplace_back(c);
            out.push_back(c);
        }
        if (b) b->policy().createGroup();
        return out;
    }
    // Hands worth these points (at most 80 each); the winner's stays empty.
    void setPoints(std::vector<int> pts) {
        // The two tables run in parallel: a wanted value is looked up in kPoints and its index
        // picks the hand. 12 sits at index 5, which gives "5C 7D". A new value needs an entry at
        // the same place in both, and a hand that forms no meld.
        static const char* kWorth[] = {"KC QD JH 10S KD QH JS 10C", "KC QD JH 10S", "KC QD JH", "KC QD", "KC",
                                       "5C 7D", "KC QD JH 3S", "KC QD JH 10S 5C"};
        static const int kPoints[] = {80, 40, 30, 20, 10, 12, 33, 45};
        for (int s = 1; s <= 4; ++s) {
            const int want = pts[static_cast<size_t>(s - 1)];
            // A zero leaves the seat alone; it does not empty it. deal() only adds cards, so a
            // second call in one test piles new cards on top of the hands from the first.
            if (want == 0) continue;
            const auto* at = std::find(std::begin(kPoints), std::end(kPoints), want);
            // A fatal failure returns from this helper only. The test that called it carries on,
            // with the remaining seats left without cards.
            ASSERT_NE(at, std::end(kPoints)) << "no hand worth " << want;
            deal(s, kWorth[at - std::begin(kPoints)]);
        }
    }
    // Follows the child order of the content node, which is the order the tests rely on: the human
    // at index 0, then the bots, so bot s is found at index s.
    std::vector<ScoreItem*> rows() {
        std::vector<ScoreItem*> out;
        for (const auto& ch : sb->content->children())
            if (auto* item = ch->getComponent<ScoreItem>()) out.push_back(item);
        return out;
    }
    bool played(const char* name) {
        const auto& h = eng::Audio::history();
        return std::find(h.begin(), h.end(), name) != h.end();
    }

    std::filesystem::path dir;
    // Plain pointers into the scene that SetUp builds; they are good only until TearDown unloads
    // it.
    BoardManager* board = nullptr;
    User* user = nullptr;
    ScoreBoard* sb = nullptr;
    eng::GameObject* canvas = nullptr;
};

TEST_F(ScoreBoardTest, HiddenUntilTheRoundEnds) {
    // One frame lets the new objects run before their state is read.
    eng::Engine::frame(1.0 / 15);
    EXPECT_EQ(ScoreBoard::instance, sb);
    EXPECT_FALSE(sb->scoreBoard->activeSelf());
    EXPECT_FALSE(sb->nextRound->activeInHierarchy());
    EXPECT_FALSE(sb->userWinnerAnimation->activeInHierarchy());
}

TEST_F(ScoreBoardTest, HumanWinCollectsAndCounts) {
    // A count of 4 is stored first, so the expected 5 shows that the win adds one to an existing
    // record instead of starting afresh.
    AchievementInterface::writeRecord("won250", 4, false);
    AchievementInterface::writeRecord("Apprentice", 0, false);
    board->table.stake = 10;
    board->winner = 4;
    setPoints({30, 80, 12, 0});
    sb->ShowScoreBoard();

    // The losers hold 30 + 80 + 12 = 122 points, which at stake 10 makes 1220 for the human and a
    // balance of 5000 + 1220 = 6220.
    EXPECT_EQ(sb->chips, (std::vector<int32_t>{-300, -800, -120, 1220}));
    EXPECT_EQ(UserPrefs::Coins(), 6220);
    EXPECT_EQ(UserPrefs::GamesWon(), 4);
    EXPECT_EQ(AchievementInterface::readRecord("won250"), AchievementInterface::makeRecord(5, false));
    EXPECT_EQ(AchievementInterface::readRecord("Apprentice"), AchievementInterface::makeRecord(1, false));
    EXPECT_TRUE(sb->scoreBoard->activeSelf());
    EXPECT_TRUE(sb->nextRound->activeInHierarchy());

    // The human's row first, then the bots in seat order.
    auto r = rows();
    // Fatal, because the rows are indexed directly from here on.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]->userName->text, "Asha");
    EXPECT_EQ(r[0]->chips->text, "1220");
    EXPECT_EQ(r[0]->points->text, "0");
    EXPECT_TRUE(r[0]->outerRing->activeSelf());
    EXPECT_EQ(r[1]->userName->text, "Bot1");
    EXPECT_EQ(r[1]->chips->text, "-300");
    EXPECT_EQ(r[2]->points->text, "80");
    EXPECT_FALSE(r[3]->outerRing->activeSelf());
    EXPECT_GT(r[0]->go().localPosition.y, r[1]->go().localPosition.y);

    // Each row holds its seat's hand, scaled; a bot's hand becomes visible.
    for (int s = 1; s <= 3; ++s) {
        Bot* b = botAt(board, s - 1);
        // The hand object itself is moved into the row, not copied. Whoever removes the board must
        // first move the hands out if the seats are still to be used.
        EXPECT_EQ(b->handCard->parent(), r[static_cast<size_t>(s)]->cards.get());
        EXPECT_EQ(b->handCard->localScale, eng::Vec3(0.6f, 0.6f, 0.6f));
        EXPECT_EQ(b->handCard->getComponent<eng::CanvasGroup>()->alpha, 1.f);
    }
    EXPECT_EQ(user->handCard->parent(), r[0]->cards.get());

    // The victory: its sound at once, the animation two seconds later.
    EXPECT_TRUE(played("GameWin"));
    EXPECT_FALSE(played("GameLoose"));
    // 1.9 seconds stops just short of the two-second delay, and the further 0.2 carries the clock
    // past it.
    eng::Engine::runSeconds(1.9);
    EXPECT_FALSE(sb->userWinnerAnimation->activeInHierarchy());
    eng::Engine::runSeconds(0.2);
    EXPECT_TRUE(sb->userWinnerAnimation->activeInHierarchy());
}

TEST_F(ScoreBoardTest, HandEditedExtremesSaturateInsteadOfWrapping) {
    board->table.stake = 10;
    board->winner = 4;
    setPoints({30, 80, 12, 0});
    UserPrefs::GamesWon(INT_MAX);
    // Written straight to the store, since the point is a value the game's own setters would not
    // normally leave there.
    eng::Prefs::setFloat("coin", 9.3e18f);  // beyond 2^63: reads as the largest balance
    ASSERT_EQ(UserPrefs::Coins(), INT64_MAX);
    sb->ShowScoreBoard();
    EXPECT_EQ(UserPrefs::GamesWon(), INT_MAX);
    // A lower bound rather than an exact figure: the coin entry is a float, and a float cannot
    // hold the largest 64-bit integer exactly.
    EXPECT_GE(UserPrefs::Coins(), int64_t{9'000'000'000'000'000'000});

    // A loss from the bottom of the range stops at 0, as any loss does.
    eng::Prefs::setFloat("coin", -9.3e18f);
    board->winner = 1;
    // The bots now hold these cards on top of the earlier ones. That does not matter here, because
    // only the human's balance is checked, and the human gets cards worth 40 for the first time.
    setPoints({0, 80, 12, 40});
    // Settles the chips without going through the display. The human's loss is 40 x 10 = 400,
    // taken from a balance far below zero, and the result is still 0.
    sb->calculateChips();
    EXPECT_EQ(UserPrefs::Coins(), 0);
}

// The score board tells the settled round once, with its result, to whoever
// listens; the achievements count it only through their listener, and a
// board nobody listens to is reported as unwired.
TEST_F(ScoreBoardTest, TheSettledRoundIsToldOnceAndTheAchievementsCountItThroughTheirListener) {
    AchievementInterface::writeRecord("won250", 4, false);
    std::vector<RoundSettled> told;
    // Joins the achievement listener that SetUp attached, so both hear the same round.
    sb->roundSettled.addListener([&told](const RoundSettled& r) { told.push_back(r); });
    board->table.stake = 10;
    board->winner = 4;
    setPoints({30, 80, 12, 0});
    sb->ShowScoreBoard();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].winner, 4);
    EXPECT_EQ(told[0].personSeat, 4);
    EXPECT_TRUE(told[0].personWon());
    EXPECT_EQ(told[0].stake, 10);
    EXPECT_EQ(told[0].points, (std::vector<int>{30, 80, 12, 0}));
    EXPECT_EQ(told[0].chips, (std::vector<int32_t>{-300, -800, -120, 1220}));
    EXPECT_EQ(told[0].personCoins, 1220);
    // The wallet's newest change must carry the round as its reason and the same amount the event
    // reported for the human.
    EXPECT_EQ(Wallet::changes().back().reason, Wallet::Reason::Round);
    EXPECT_EQ(Wallet::changes().back().amount, 1220);
    EXPECT_EQ(AchievementInterface::readRecord("won250"), AchievementInterface::makeRecord(5, false));

    auto unwired = [] {
        // Finding the text at position 0 makes this a prefix test, so whatever follows the field's
        // name in the report is ignored.
        for (const auto& m : eng::missingReferences())
            if (m.rfind("ScoreBoard.roundSettled", 0) == 0) return true;
        return false;
    };
    EXPECT_FALSE(unwired());
    auto* listener = sb->go().getComponent<RoundAchievements>();
    ASSERT_NE(listener, nullptr);
    // Disabling the component silences the achievements alone. The event still reaches the test's
    // own listener, while the record stays at 5 although a second won round is settled.
    listener->setEnabled(false);
    // Emptied so that a size of 1 below stands for the second showing only.
    told.clear();
    sb->ShowScoreBoard();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(AchievementInterface::readRecord("won250"), AchievementInterface::makeRecord(5, false))
        << "nobody counted the round";
    // Takes away the test's listener as well, and only with nobody left does the board count as
    // unwired.
    sb->roundSettled.removeAllListeners();
    EXPECT_TRUE(unwired());
}

// The hardest case for a 32-bit share: one winner and every other seat at 80 points. For four
// seats the share is 240 x stake, so 8947848 gives 2147483520, which fits, while one more gives
// 2147483760, above the limit of 2147483647.
TEST(ScoreBoardSettleTest, TheLargestStakeStillSettlesExactly) {
    for (int seats = 2; seats <= 4; ++seats) {
        SCOPED_TRACE(seats);
        const int stake = ScoreBoard::maxStake(seats);
        std::vector<int> points(static_cast<size_t>(seats), 80);
        points[0] = 0;
        const auto chips = ScoreBoard::settle(points, 1, stake);
        // The 64-bit factor comes first, so the expected value is computed without overflow
        // whatever the stake.
        EXPECT_EQ(chips[0], int64_t{80} * stake * (seats - 1));
        int64_t sum = 0;
        for (int32_t c : chips) sum += c;
        EXPECT_EQ(sum, 0);
        // One more and the winner's share would no longer fit.
        EXPECT_GT(int64_t{80} * (stake + 1) * (seats - 1), int64_t{INT32_MAX});
    }
    EXPECT_EQ(ScoreBoard::maxStake(4), 8947848);
}

// The human pays 45 x 50 = 2250. Neither the games won nor the achievement records move, whichever
// flag the record carries.
TEST_F(ScoreBoardTest, HumanLossPaysAndCountsNoWin) {
    AchievementInterface::writeRecord("won250", 4, false);
    AchievementInterface::writeRecord("Bagman", 2, true);
    board->table.stake = 50;
    board->winner = 2;
    setPoints({20, 0, 33, 45});
    sb->ShowScoreBoard();
    EXPECT_EQ(UserPrefs::Coins(), 5000 - 2250);
    EXPECT_EQ(UserPrefs::GamesWon(), 3);
    EXPECT_EQ(AchievementInterface::readRecord("won250"), AchievementInterface::makeRecord(4, false));
    EXPECT_EQ(AchievementInterface::readRecord("Bagman"), AchievementInterface::makeRecord(2, true));
    EXPECT_TRUE(played("GameLoose"));
    EXPECT_FALSE(played("GameWin"));
    auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]->userName->text, "Asha");
    EXPECT_EQ(r[0]->chips->text, "-2250");
    // Row 0 belongs to the human, so bot 2 is at index 2. Its 4900 is the sum of 1000, 1650 and
    // 2250.
    EXPECT_TRUE(r[2]->outerRing->activeSelf());  // bot 2
    EXPECT_EQ(r[2]->chips->text, "4900");
    // Well past the two seconds after which a win would have started the animation.
    eng::Engine::runSeconds(3);
    EXPECT_FALSE(sb->userWinnerAnimation->activeInHierarchy());
}

TEST_F(ScoreBoardTest, EverySeatPaysForItsHandAsItStands) {
    board->table.stake = 10;
    board->winner = 3;
    // Bot 1 was last counted at the deal, before the 9 was cut as the wild
    // rank; the human's count is stale too; the winner's hand is not counted.
    const auto dealt = deal(1, "9C 9D KS QH 2C 3D");
    // 9 + 9 + 10 + 10 + 2 + 3 = 43, counted while the nines were still ordinary cards.
    ASSERT_EQ(botAt(board, 0)->policy().points, 43);
    // The mark is set on the card values directly, with no recount asked of the bot. The board
    // must find the new worth of 43 - 18 = 25 by itself.
    for (Card* c : dealt)
        if (c->cardValue->rank == 9) c->cardValue->setJoker(true);
    deal(2, "AS 5H");
    // A wrong total on purpose, set after the deal so that nothing corrects it. The ace and the
    // five are worth 15, and the seat must pay for those.
    botAt(board, 1)->policy().points = 80;
    deal(4, "4C 4D 6H");
    // Also stale: the hand is worth 4 + 4 + 6 = 14.
    user->points = 3;
    deal(3, "JC");  // the winner's hand counts nothing, whatever it holds
    sb->ShowScoreBoard();
    // At stake 10 the losers pay 250, 150 and 140, and seat 3 collects 540. Its own jack adds
    // nothing.
    EXPECT_EQ(sb->chips, (std::vector<int32_t>{-250, -150, 540, -140}));
    auto r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]->points->text, "14");  // the human's row comes first
    EXPECT_EQ(r[1]->points->text, "25");
    EXPECT_EQ(r[2]->points->text, "15");
    EXPECT_EQ(r[3]->points->text, "0");
}

TEST_F(ScoreBoardTest, StakeWithoutAchievementCountsNone) {
    AchievementInterface::writeRecord("Apprentice", 0, false);
    // The stake decides which achievements count. "Apprentice" goes up after a win at 10, as an
    // earlier test shows, but not at 20. The balance still grows, by 30 x 20 = 600.
    board->table.stake = 20;
    board->winner = 4;
    setPoints({10, 10, 10, 0});
    sb->ShowScoreBoard();
    EXPECT_EQ(UserPrefs::Coins(), 5600);
    EXPECT_EQ(AchievementInterface::readRecord("Apprentice"), AchievementInterface::makeRecord(0, false));
}

TEST_F(ScoreBoardTest, NextRoundButtonAsksTheTable) {
    board->winner = 1;
    board->table.stake = 10;
    setPoints({0, 80, 80, 80});
    Wallet::set(900, Wallet::Reason::Set);  // after the loss of 800 the balance no longer covers 80 x 10
    // Created after the score board, so it starts as the later sibling under the canvas; the order
    // check further down wants that to survive the showing.
    eng::GameObject* warning = kit::node(canvas, "WarningPopup", {560, 300});
    warning->setActive(false);
    board->warningPopup = warning;
    sb->ShowScoreBoard();
    ASSERT_EQ(UserPrefs::Coins(), 100);
    auto* button = sb->nextRound->getComponent<eng::Button>();
    ASSERT_NE(button, nullptr);
    // The press itself is accepted. What stops the next round is the balance of 100 against the
    // 800 needed, seen as the open popup and no pending scene load.
    EXPECT_TRUE(button->press());
    EXPECT_TRUE(warning->activeSelf());
    // The table's popup stays above the board.
    EXPECT_GT(warning->siblingIndex(), sb->go().siblingIndex());
    EXPECT_FALSE(eng::SceneManager::loadPending());
}

}  // namespace

#include "art/CardArt.h"
#include "table/CardModel.h"

namespace {

TEST_F(ScoreBoardTest, HistoryRowShowsEachSeatsCard) {
    // The history item is never handed this model, so it has to find it on its own; the model must
    // exist before Setup() is called.
    auto* cm = kit::node(nullptr, "Model")->addComponent<CardModel>();
    cm->cardFaces = art::cardFaces(0);
    eng::GameObject* row = kit::node(canvas, "HistoryRow", {400, 100});
    auto* item = row->addComponent<HistoryItem>();
    item->handCount = 7;
    item->handText = kit::label(row, "HandText", "", {100, 30}, {})->getComponent<eng::Text>();
    for (int s = 0; s < 4; ++s)
        item->cards.emplace_back(kit::picture(row, "Card" + std::to_string(s), nullptr, {45, 63})->getComponent<eng::Image>());
    // The number in each move picks the picture, seat 1 being index 0. Seat 9 has none among the
    // four, and such a move has to be passed over without harm.
    item->Setup({Move(makeCard(3, 12), 1), Move(makeCard(1, 5), 3), Move(makeCard(0, 0), 9)});
    EXPECT_EQ(item->handText->text, "Hand 7");
    // Faces lie suit after suit, 13 to a suit from rank 2 up: (3 - 1) x 13 + (12 - 2) = 36. For
    // suit 1 and rank 5 the same sum gives 3.
    EXPECT_EQ(item->cards[0]->sprite, cm->cardFaces[36]);
    EXPECT_EQ(item->cards[2]->sprite, cm->cardFaces[3]);
    // Seat 3's card is turned half round about its facing axis; the others are not.
    EXPECT_TRUE(item->cards[2]->go().localRotation.approx(eng::Quat::axisAngle({0, 0, 1}, 180)));
    EXPECT_TRUE(item->cards[0]->go().localRotation.approx(eng::Quat::identity()));
}

}  // namespace

#include "art/Avatars.h"
#include "engine/ImageCodec.h"
#include "online/MediaSelector.h"

namespace {

TEST_F(ScoreBoardTest, TheBoardReadsInThePlayersLanguage) {
    struct Case {
        const char* language;
        const char* name;  // the saved name ("": the person reads as "You")
        const char* title;
        const char* head;
        const char* next;
        const char* won;
        const char* winner;
        const char* hand;
    };
    // The title depends on both language and name. Without a saved name the sentence addresses the
    // player directly, so its verb changes too, as in "You win" against "Asha wins".
    const Case cases[] = {
        {"English", "Asha", "Asha wins the round", "Points", "Next Round", "YOU WON!", "WINNER", "Hand 7"},
        {"Hindi", "Asha", "Asha ने राउंड जीता", "अंक", "अगला राउंड", "आप जीत गए!", "विजेता", "हाथ 7"},
        {"Gujarati", "Asha", "Asha રાઉન્ડ જીત્યા", "પોઇન્ટ", "આગલો રાઉન્ડ", "તમે જીતી ગયા!", "વિજેતા", "હાથ 7"},
        {"English", "", "You win the round", "Points", "Next Round", "YOU WON!", "WINNER", "Hand 7"},
        {"Hindi", "", "आपने राउंड जीता", "अंक", "अगला राउंड", "आप जीत गए!", "विजेता", "हाथ 7"},
        {"Gujarati", "", "તમે રાઉન્ડ જીત્યા", "પોઇન્ટ", "આગલો રાઉન્ડ", "તમે જીતી ગયા!", "વિજેતા", "હાથ 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " '" + c.name + "'");
        UserPrefs::UserName(c.name);  // the seat shows the saved name once it starts
        if (user->userName) user->userName->text = c.name;
        // Set before the board is built and shown, so that every label is made under this case's
        // language.
        UserPrefs::Language(c.language);
        eng::GameObject* holder = kit::node(canvas, std::string("Board") + c.language, {1280, 720});
        ScoreBoard* board2 = ScoreBoard::buildInto(holder);
        // The shared instance has to point at this case's board, as SetUp has already built
        // another one.
        ScoreBoard::instance = board2;
        board->winner = 4;
        // Each pass adds cards to the bots' hands, so points and chips grow from case to case.
        // Only texts are compared here, and the human's empty hand stays the winning one.
        setPoints({10, 10, 10, 0});
        board2->ShowScoreBoard();
        eng::GameObject* panel = board2->scoreBoard.get();
        EXPECT_EQ(kit::textOf(panel->findChild("Title"))->text, c.title);
        EXPECT_EQ(kit::textOf(panel->findChild("HeadPoints"))->text, c.head);
        EXPECT_EQ(kit::textOf(panel->findChild("NextRound"))->text, c.next);
        EXPECT_EQ(kit::textOf(panel->findChild("UserWinnerAnimation"))->text, c.won);
        // The first row is the human's, who wins in every case, so the winner text is looked for
        // there.
        eng::GameObject* row = board2->content->child(0);
        EXPECT_EQ(kit::textOf(row->findChild("WinnerText"))->text, c.winner);
        EXPECT_NE(kit::textOf(panel->findChild("Stake"))->text.find("10"), std::string::npos);
        eng::GameObject* h = kit::node(canvas, "History", {10, 10});
        auto* item = h->addComponent<HistoryItem>();
        item->handCount = 7;
        item->handText = kit::label(h, "Text", "", {}, {})->getComponent<eng::Text>();
        // The heading has to be written even when there is no move to show.
        item->Setup({});
        EXPECT_EQ(item->handText->text, c.hand);
        // The labels take the language's font once they run.
        eng::Engine::frame(1.0 / 15);
        if (std::string(c.language) == "Hindi") {
            EXPECT_EQ(kit::textOf(panel->findChild("HeadPoints"))->font, eng::FontFace::Devanagari);
        }
        // The rows took the seats' hands: give them back before the board goes.
        user->handCard->setParent(&user->go(), false);
        // Bot s sits at index s - 1 in the seat list. With its hand back under its own seat, the
        // next pass can move it into a new board.
        for (int s = 1; s <= 3; ++s)
            botAt(board, s - 1)->handCard->setParent(board->Players[static_cast<size_t>(s - 1)].get(), false);
        eng::GameObject::destroy(holder);
        eng::GameObject::destroy(h);
        eng::Engine::frame(1.0 / 15);
    }
}

TEST_F(ScoreBoardTest, TheGalleryPictureShowsAtTheTableAndOnTheBoard) {
    // The unusual width of 40 is what later identifies the sprite as this photo.
    eng::Picture photo(40, 30, {200, 120, 40, 255});
    const auto path = dir / "me.png";
    ASSERT_TRUE(eng::savePng(photo, path));
    // Together with the saved path, choice 4 selects the player's own picture; the choice of 2 at
    // the end gives the built-in avatar of that index.
    eng::Prefs::setInt("DP", 4);
    eng::Prefs::setString("userCustomAvatar", path.string());
    eng::Engine::frame(1.0 / 15);  // the seat starts
    ASSERT_NE(user->playerImage->sprite, nullptr);
    EXPECT_EQ(user->playerImage->sprite->name, "custom-avatar");
    EXPECT_EQ(user->playerImage->sprite->width(), 40);
    board->winner = 1;
    setPoints({0, 10, 10, 10});
    sb->ShowScoreBoard();
    // The row reuses the very sprite shown at the seat rather than loading the photo again.
    EXPECT_EQ(rows()[0]->userPic->sprite, user->playerImage->sprite);

    // A picture that has gone away: avatar 0 stands in, and the choice is kept.
    eng::Prefs::setString("userCustomAvatar", (dir / "gone.png").string());
    EXPECT_EQ(MediaSelector::playerPicture(), art::avatars()[0]);
    // Falling back must not rewrite the setting, so the photo would be used again if its path
    // became valid.
    EXPECT_EQ(eng::Prefs::getInt("DP"), 4);
    eng::Prefs::setInt("DP", 2);
    // The path of the missing photo is still stored at this point, yet it plays no part once a
    // built-in avatar is chosen.
    EXPECT_EQ(MediaSelector::playerPicture(), art::avatars()[2]);
}

}  // namespace
