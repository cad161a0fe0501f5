// Games across deals played by moves alone: pool and deals games to their
// winners with the coins they move, ties, seats leaving early, time-outs,
// and the variants' numbers as a table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "StackedShoe.h"
#include "rules/Deck.h"
#include "rules/Game.h"
#include "rules/TurnClock.h"
#include "rules/Variant.h"

using rules::CoinMove;
using rules::CoinReason;
using rules::Game;
using rules::Move;
using rules::MoveError;
using stacked::card;
using stacked::groups;

namespace {

const std::vector<std::string> kWinner = {"2H", "3H", "4H", "5S", "6S", "7S", "8S", "9C", "9D", "9H", "JC", "JD", "2C"};
// With the JH drawn; the 2C is thrown.
const std::vector<std::vector<std::string>> kWinning = {
    {"2H", "3H", "4H"}, {"5S", "6S", "7S", "8S"}, {"9C", "9D", "9H"}, {"JC", "JD", "JH"}};
// No kings (the cut below makes them wild): a full count (129, 80 at most) and 48 points.
const std::vector<std::string> kFull = {"10C", "JC", "QC", "AC", "10D", "JD", "QD", "AD", "10S", "JS", "QS", "AS", "9H"};
const std::vector<std::string> kSmall = {"2C", "3D", "4S", "5H", "2D", "3S", "4H", "5C", "2S", "3H", "4C", "5D", "6S"};

rules::TableConfig table(const std::string& variant, int seats, int64_t fee) {
    rules::TableConfig c;
    c.seats = seats;
    c.variant = variant;
    c.entryFee = fee;
    return c;
}

// A stacked shoe for the game's next deal: hands by game seat (the seats
// dealt in), the deal starting after `dealer`; the King of Hearts is cut and
// the JH lies on the stock.
std::vector<CardValue> dealShoe(int seats, int dealer, const std::map<int, std::vector<std::string>>& hands) {
    std::vector<std::vector<std::string>> byRoundSeat;
    for (int k = 0, s = dealer; k < seats; ++k, s = s % seats + 1)
        if (hands.count(s)) byRoundSeat.push_back(hands.at(s));
    return stacked::shoe(byRoundSeat, "4D", {"KH"}, {"JH", "QC", "3S", "8C", "7H", "6D"});
}

// The seat on turn draws the JH and declares.
void declareWinner(Game& g, int seat) {
    ASSERT_EQ(g.turn(), seat);
    ASSERT_EQ(g.apply(Move::drawStock(seat)), MoveError::None);
    ASSERT_EQ(g.apply(Move::declare(seat, groups(kWinning))), MoveError::None);
    ASSERT_TRUE(g.dealDecided());
}

// The seat on turn draws from the stock and throws what it drew.
void playTurn(Game& g) {
    const int seat = g.turn();
    ASSERT_EQ(g.apply(Move::drawStock(seat)), MoveError::None);
    ASSERT_EQ(g.apply(Move::discard(seat, g.viewFor(seat).hand.back())), MoveError::None);
}

}  // namespace

TEST(Variants, NumbersOfEachVariant) {
    const struct {
        std::string name;
        int firstDrop, middleDrop, limit;
        int32_t chips;
        bool prize;
        int timeOuts;
    } cases[] = {
        {"points", 20, 40, 0, 0, false, 0},   {"pool101", 20, 40, 101, 0, true, 3}, {"pool201", 25, 50, 201, 0, true, 3},
        {"deals2", 20, 40, 0, 160, true, 3},  {"deals3", 20, 40, 0, 240, true, 3},  {"deals6", 20, 40, 0, 480, true, 3},
    };
    ASSERT_EQ(rules::variantNames().size(), std::size(cases));
    for (const auto& c : cases) {
        const auto v = rules::makeVariant(c.name);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->name(), c.name);
        EXPECT_EQ(v->dropCost(false), c.firstDrop) << c.name;
        EXPECT_EQ(v->dropCost(true), c.middleDrop) << c.name;
        EXPECT_EQ(v->eliminationTotal(), c.limit) << c.name;
        EXPECT_EQ(v->startChips(), c.chips) << c.name;
        EXPECT_EQ(v->playsForPrize(), c.prize) << c.name;
        EXPECT_EQ(v->timeOutsToDrop(), c.timeOuts) << c.name;
        // A full count costs the point cap in every variant.
        EXPECT_EQ(v->handPoints({{}, stacked::cards(kFull)}), 80) << c.name;
        EXPECT_EQ(v->handPoints({{}, stacked::cards(kSmall)}), 48) << c.name;
    }
    for (const char* name : {"pool", "Pool101", "deals4", "points ", ""}) EXPECT_FALSE(rules::makeVariant(name)) << name;
}

TEST(Variants, WhenTheGameIsOverAndWhatADealSettles) {
    using Deals = std::vector<std::vector<int>>;  // points per deal, per seat
    const struct {
        std::string variant;
        Deals deals;
        bool over;
    } cases[] = {
        {"pool101", {}, false},
        {"pool101", {{100, 0}}, false},  // 100 is still in
        {"pool101", {{101, 0}}, true},
        {"pool101", {{60, 0}, {0, 41}}, false},
        {"pool101", {{60, 0}, {41, 0}}, true},
        {"pool101", {{101, 50, 0}}, false},  // two seats still in
        {"pool101", {{101, 101, 0}}, true},
        {"pool201", {{101, 0}}, false},
        {"pool201", {{80, 0}, {80, 0}, {41, 0}}, true},
        {"deals2", {{10, 0}}, false},
        {"deals2", {{10, 0}, {0, 10}}, true},
        {"deals6", Deals(5, {0, 5}), false},
        {"deals6", Deals(6, {0, 5}), true},
        {"points", {}, false},
        {"points", {{5, 0}}, true},
    };
    const rules::TableConfig t = table("", 2, 0);
    for (const auto& c : cases) {
        const auto v = rules::makeVariant(c.variant);
        std::vector<rules::RoundResult> rounds;
        for (const auto& p : c.deals) rounds.push_back(v->settle(p, 0, t));
        EXPECT_EQ(v->gameOver(rounds), c.over) << c.variant << " after " << c.deals.size() << " deals";
    }
    // Deals: the winner takes the losers' points in chips; pool: no chips change hands.
    const rules::RoundResult d = rules::DealsVariant(2).settle({48, 0, 80}, 2, t);
    EXPECT_EQ(d.chips, (std::vector<int32_t>{-48, 128, -80}));
    EXPECT_EQ(d.winnerTake, 128);
    const rules::RoundResult p = rules::PoolVariant(101).settle({48, 0, 80}, 2, t);
    EXPECT_EQ(p.chips, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(p.points, (std::vector<int>{48, 0, 80}));
}

TEST(Game, PoolGamePlayedToItsWinner) {
    const rules::PoolVariant pool(101);
    Game g(table("pool101", 3, 100), pool);
    EXPECT_EQ(g.prizePool(), 300);

    // Deal 1, dealt by seat 1: seat 3 plays first and declares.
    ASSERT_TRUE(g.deal(dealShoe(3, 1, {{1, kFull}, {2, kSmall}, {3, kWinner}})));
    EXPECT_EQ(g.dealer(), 1);
    EXPECT_FALSE(g.deal(dealShoe(3, 1, {{1, kFull}, {2, kSmall}, {3, kWinner}})));  // one deal at a time
    declareWinner(g, 3);
    const rules::DealRecord* d = g.endDeal();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->result.winner, 3);
    EXPECT_EQ(d->totals, (std::vector<int>{80, 48, 0}));

    // Deal 2, dealt by seat 2: seat 1 plays first and drops (20: 100 in
    // all, still in), seat 2 declares, seat 3 shows a full count.
    ASSERT_TRUE(g.deal(dealShoe(3, 2, {{1, kSmall}, {2, kWinner}, {3, kFull}})));
    EXPECT_EQ(g.dealer(), 2);
    EXPECT_EQ(g.turn(), 1);
    ASSERT_EQ(g.apply(Move::drop(1)), MoveError::None);
    EXPECT_EQ(g.apply(Move::drawStock(1)), MoveError::SeatLeft);
    declareWinner(g, 2);
    d = g.endDeal();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->result.points, (std::vector<int>{20, 0, 80}));
    EXPECT_EQ(d->totals, (std::vector<int>{100, 48, 80}));
    EXPECT_TRUE(d->outNow.empty());
    EXPECT_TRUE(g.in(1) && g.in(2) && g.in(3));

    // Deal 3, dealt by seat 3: seat 2 declares; seats 1 and 3 pass the limit together.
    ASSERT_TRUE(g.deal(dealShoe(3, 3, {{1, kSmall}, {2, kWinner}, {3, kSmall}})));
    EXPECT_EQ(g.dealer(), 3);
    declareWinner(g, 2);
    ASSERT_EQ(g.apply(Move::group(1, groups({{"2C", "2D", "2S"}}))), MoveError::None);  // no pure run: all count
    d = g.endDeal();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->totals, (std::vector<int>{148, 48, 128}));
    EXPECT_EQ(d->outNow, (std::vector<int>{1, 3}));

    EXPECT_TRUE(g.over());
    EXPECT_EQ(g.winners(), (std::vector<int>{2}));
    EXPECT_EQ(g.dealsPlayed(), 3);
    EXPECT_FALSE(g.deal(rules::SeededRandom(1)));
    EXPECT_EQ(g.coinMoves(), (std::vector<CoinMove>{{1, -100, CoinReason::EntryFee},
                                                    {2, -100, CoinReason::EntryFee},
                                                    {3, -100, CoinReason::EntryFee},
                                                    {2, 300, CoinReason::Prize}}));
    EXPECT_TRUE(g.violations().empty()) << g.violations().front();
    EXPECT_TRUE(g.check().empty());
}

TEST(Game, DealsGameTiedAtTheEndSharesThePool) {
    const rules::DealsVariant deals(2);
    Game g(table("deals2", 3, 11), deals);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(g.chips(s), 160);

    ASSERT_TRUE(g.deal(dealShoe(3, 1, {{1, kSmall}, {2, kFull}, {3, kWinner}})));
    declareWinner(g, 3);
    const rules::DealRecord* d = g.endDeal();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->result.chips, (std::vector<int32_t>{-48, -80, 128}));
    EXPECT_EQ(d->chips, (std::vector<int64_t>{112, 80, 288}));
    EXPECT_FALSE(g.over());

    // Seat 1 plays first in the second deal and declares: seats 1 and 3
    // end level on 240 chips, seat 2 with none.
    ASSERT_TRUE(g.deal(dealShoe(3, 2, {{1, kWinner}, {2, kFull}, {3, kSmall}})));
    declareWinner(g, 1);
    d = g.endDeal();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->chips, (std::vector<int64_t>{240, 0, 240}));
    EXPECT_EQ(d->totals, (std::vector<int>{48, 160, 48}));

    EXPECT_TRUE(g.over());
    EXPECT_EQ(g.winners(), (std::vector<int>{1, 3}));
    // 33 coins shared by two: 16 each, the odd coin to the first in seat order.
    EXPECT_EQ(g.coinMoves(), (std::vector<CoinMove>{{1, -11, CoinReason::EntryFee},
                                                    {2, -11, CoinReason::EntryFee},
                                                    {3, -11, CoinReason::EntryFee},
                                                    {1, 17, CoinReason::Prize},
                                                    {3, 16, CoinReason::Prize}}));
    EXPECT_TRUE(g.violations().empty()) << g.violations().front();
}

TEST(Game, ASeatLeavingEarlyForfeitsItsFeeAndNothingMore) {
    {
        const rules::PoolVariant pool(101);
        Game g(table("pool101", 3, 100), pool);
        ASSERT_TRUE(g.leave(1));  // before the first deal
        EXPECT_FALSE(g.leave(1));
        rules::SeededRandom rng(5);
        ASSERT_TRUE(g.deal(rng));
        EXPECT_EQ(g.dealer(), 2);  // the first seat still in deals
        EXPECT_EQ(g.roundSeat(1), 0);
        EXPECT_EQ(g.apply(Move::drawStock(1)), MoveError::SeatLeft);
        ASSERT_EQ(g.turn(), 3);
        ASSERT_TRUE(g.leave(2));  // off turn, in the deal: withdrawn, seat 3 is left alone
        EXPECT_EQ(g.apply(Move::drawStock(2)), MoveError::SeatLeft);
        ASSERT_TRUE(g.dealDecided());
        const rules::DealRecord* d = g.endDeal();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->byDrops);
        EXPECT_EQ(d->result.winner, 3);
        EXPECT_TRUE(g.over());
        EXPECT_EQ(g.winners(), (std::vector<int>{3}));
        EXPECT_EQ(g.coinMoves(), (std::vector<CoinMove>{{1, -100, CoinReason::EntryFee},
                                                        {2, -100, CoinReason::EntryFee},
                                                        {3, -100, CoinReason::EntryFee},
                                                        {3, 300, CoinReason::Prize}}));
        EXPECT_TRUE(g.violations().empty()) << g.violations().front();
    }
    {
        // Between the deals of a deals game: the seat that stays wins, chips or not.
        const rules::DealsVariant deals(3);
        Game g(table("deals3", 2, 40), deals);
        ASSERT_TRUE(g.deal(rules::SeededRandom(9)));
        ASSERT_EQ(g.turn(), 2);
        ASSERT_EQ(g.apply(Move::drop(2)), MoveError::None);
        ASSERT_TRUE(g.dealDecided());
        ASSERT_TRUE(g.endDeal());
        EXPECT_EQ(g.chips(1), 260);
        EXPECT_EQ(g.chips(2), 220);
        ASSERT_TRUE(g.leave(1));
        EXPECT_TRUE(g.over());
        EXPECT_FALSE(g.leave(2));
        EXPECT_EQ(g.winners(), (std::vector<int>{2}));
        EXPECT_EQ(g.coinMoves().back(), (CoinMove{2, 80, CoinReason::Prize}));
        EXPECT_TRUE(g.check().empty()) << g.check().front();
    }
    {
        // Leaving with a deal won and not yet settled settles it first: the win stands.
        const rules::PoolVariant pool(101);
        Game g(table("pool101", 2, 10), pool);
        ASSERT_TRUE(g.deal(dealShoe(2, 1, {{1, kWinner}, {2, kFull}})));
        ASSERT_EQ(g.turn(), 2);
        playTurn(g);  // seat 2 draws the JH and throws it
        ASSERT_EQ(g.apply(Move::drawWaste(1)), MoveError::None);
        ASSERT_EQ(g.apply(Move::declare(1, groups(kWinning))), MoveError::None);
        ASSERT_TRUE(g.endDeal());
        ASSERT_TRUE(g.deal(dealShoe(2, 2, {{1, kWinner}, {2, kFull}})));
        declareWinner(g, 1);
        EXPECT_FALSE(g.leave(1));  // seat 2 is out at 160: the game is seat 1's before it could leave
        EXPECT_TRUE(g.over());
        EXPECT_EQ(g.winners(), (std::vector<int>{1}));
        EXPECT_EQ(g.deals().back().outNow, (std::vector<int>{2}));
        EXPECT_EQ(g.coinMoves().back(), (CoinMove{1, 20, CoinReason::Prize}));
    }
}

TEST(Game, ThreeTimeOutsInARowDropTheSeat) {
    const rules::PoolVariant pool(101);
    Game g(table("pool101", 2, 10), pool);
    ASSERT_TRUE(g.deal(rules::SeededRandom(3)));
    ASSERT_EQ(g.turn(), 2);

    // A time-out draws from the stock and throws the card drawn.
    const CardValue top = g.round()->stock().front();
    ASSERT_EQ(g.timeOut(), MoveError::None);
    EXPECT_TRUE(g.round()->waste().back().equals(top));
    EXPECT_EQ(g.viewFor(2).hand.size(), 13u);
    EXPECT_EQ(g.timeOutsInARow(2), 1);
    EXPECT_EQ(g.turn(), 1);
    // After its own draw, the seat throws the card it drew.
    ASSERT_EQ(g.apply(Move::drawWaste(1)), MoveError::None);
    ASSERT_EQ(g.timeOut(), MoveError::None);
    EXPECT_TRUE(g.round()->waste().back().equals(top));
    EXPECT_EQ(g.timeOutsInARow(1), 1);

    ASSERT_EQ(g.timeOut(), MoveError::None);  // seat 2: two in a row
    playTurn(g);                              // seat 1 plays itself: its count is cleared
    EXPECT_EQ(g.timeOutsInARow(1), 0);
    playTurn(g);                              // so does seat 2
    EXPECT_EQ(g.timeOutsInARow(2), 0);
    for (int k = 1; k <= 2; ++k) {
        playTurn(g);
        ASSERT_EQ(g.timeOut(), MoveError::None);
        EXPECT_EQ(g.timeOutsInARow(2), k);
    }
    EXPECT_FALSE(g.dealDecided());
    playTurn(g);
    ASSERT_EQ(g.timeOut(), MoveError::None);  // the third in a row: dropped after a draw
    EXPECT_TRUE(g.round()->dropped(g.roundSeat(2)));
    ASSERT_TRUE(g.dealDecided());
    const rules::DealRecord* d = g.endDeal();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->byDrops);
    EXPECT_EQ(d->result.points, (std::vector<int>{0, 40}));
    EXPECT_EQ(g.timeOuts(), 6);

    // The next deal counts afresh; the points game never drops a seat for its time-outs.
    ASSERT_TRUE(g.deal(rules::SeededRandom(4)));
    EXPECT_EQ(g.timeOutsInARow(2), 0);

    const rules::PointsVariant points;
    Game p(table("points", 2, 0), points);
    ASSERT_TRUE(p.deal(rules::SeededRandom(3)));
    for (int k = 1; k <= 5; ++k) {
        ASSERT_EQ(p.timeOut(), MoveError::None);
        playTurn(p);
    }
    EXPECT_EQ(p.timeOutsInARow(2), 5);
    EXPECT_FALSE(p.dealDecided());
}

TEST(Game, PointsGameIsOneRoundAtTheStake) {
    const rules::PointsVariant points;
    rules::TableConfig t = table("points", 2, 500);  // no fee in the points game
    t.stake = 10;
    Game g(t, points);
    ASSERT_TRUE(g.deal(dealShoe(2, 1, {{1, kSmall}, {2, kWinner}})));
    declareWinner(g, 2);
    ASSERT_TRUE(g.endDeal());
    EXPECT_TRUE(g.over());
    EXPECT_EQ(g.winners(), (std::vector<int>{2}));
    EXPECT_EQ(g.coinMoves(), (std::vector<CoinMove>{{1, -480, CoinReason::Round}, {2, 480, CoinReason::Round}}));
    EXPECT_TRUE(g.violations().empty()) << g.violations().front();
}

TEST(TurnClock, TurnBankAndWarning) {
    rules::TurnClock bot;
    bot.startTurn();
    EXPECT_EQ(bot.secondsShown(), 30);
    EXPECT_FALSE(bot.advanceSeconds(24.5));
    EXPECT_FALSE(bot.warning());
    EXPECT_FALSE(bot.advanceSeconds(0.6));
    EXPECT_TRUE(bot.warning());  // 4.9 s left
    EXPECT_EQ(bot.secondsShown(), 5);
    EXPECT_TRUE(bot.advanceSeconds(5));
    EXPECT_TRUE(bot.expired());
    EXPECT_FALSE(bot.advanceSeconds(1));  // reported once

    // The human's bank: spent after the turn's own seconds, kept across turns.
    rules::TurnClock human(true);
    human.startTurn();
    EXPECT_FALSE(human.advanceSeconds(40));
    EXPECT_TRUE(human.onBank());
    EXPECT_EQ(human.bankLeftMs(), 20000);
    human.stop();
    EXPECT_FALSE(human.advanceSeconds(100));  // stopped: nothing goes by
    human.startTurn();
    EXPECT_EQ(human.leftMs(), 50000);
    for (int ms = 0; ms < 49999; ++ms) ASSERT_FALSE(human.advance(1));  // small steps add up exactly
    EXPECT_TRUE(human.advance(1));
    human.startTurn();
    EXPECT_EQ(human.leftMs(), 30000);  // the bank is spent for this game
    human.refill(true);
    EXPECT_EQ(human.bankLeftMs(), 30000);
}
