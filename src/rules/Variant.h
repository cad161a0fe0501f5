#pragma once
// The rules a table plays: how a hand is scored, what leaving a round costs,
// how the coins of a round are settled and when a game is over. A Round asks
// its Variant for one deal; a Game (rules/Game.h) asks it across the deals.
//  - PointsVariant: the points game, one round a game, coins at a stake.
//  - PoolVariant (101, 201): entry fees into a prize pool; each deal's
//    points add up per seat; a seat whose total reaches the limit is out;
//    the last seat in wins the pool.
//  - DealsVariant (2, 3, 6 deals): entry fees into a prize pool and 80 chips
//    per deal to every seat; each deal's winner takes its losers' points in
//    chips; after the last deal the most chips win the pool.
// makeVariant() builds one from the name a TableConfig gives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/CardValue.h"
#include "rules/TableConfig.h"

namespace rules {

// A hand as its seat arranged it: its groups (each in any order) and the
// cards in no group. Joker flags are set on the values.
struct Arrangement {
    std::vector<std::vector<CardValue>> groups;
    std::vector<CardValue> loose;
};

// What a settled round comes to, per seat (seat s at index s - 1).
struct RoundResult {
    int winner = 0;                // the seat that declared
    std::vector<int> points;       // what each hand cost (the winner's 0; a drop its cost)
    std::vector<int32_t> chips;    // each loser's (negative) payment; the winner's take at the winner's index
    int32_t winnerTake = 0;        // what the losers pay together
    // What seat s pays (negative for the winner's take).
    int32_t pays(int seat) const { return -chips.at(static_cast<size_t>(seat - 1)); }
};

// The chips of a round: each loser pays its points times the stake and the
// winner collects what they pay together, in 32-bit arithmetic that wraps
// (done unsigned, where wrapping is defined). Seat s at s - 1; a winner
// outside the seats collects nothing.
std::vector<int32_t> settleChips(const std::vector<int>& points, int winner, int stake);

class Variant {
public:
    virtual ~Variant() = default;
    // The name a TableConfig gives ("points").
    virtual std::string name() const = 0;
    // What the hand costs its seat as arranged.
    virtual int handPoints(const Arrangement& hand) const = 0;
    // What leaving the round costs: before the seat's first draw of the round, or after it.
    virtual int dropCost(bool hasDrawn) const = 0;
    // The coins of a round from what each hand cost.
    virtual RoundResult settle(const std::vector<int>& points, int winner, const TableConfig& table) const = 0;
    // Whether the game is over after these rounds. A Game passes its deals
    // with every seat of the game (a seat not dealt in shows 0 points).
    virtual bool gameOver(const std::vector<RoundResult>& rounds) const = 0;

    // ---- across the deals of a game (these defaults are the points game's)
    // Every seat pays the table's entry fee into a prize pool, which the game's
    // winners share at its end; otherwise each round settles its coins itself.
    virtual bool playsForPrize() const { return false; }
    // A seat whose running total of points reaches this is out (0: nobody is).
    virtual int eliminationTotal() const { return 0; }
    // The chips every seat starts the game with (0: none are played for).
    virtual int32_t startChips() const { return 0; }
    // The time-outs in a row after which a seat is dropped from a deal (0: never).
    virtual int timeOutsToDrop() const { return 0; }
};

// What a hand costs as arranged: with a pure run and a second run among its
// groups the cards outside its melds, otherwise all its cards; at most kPointCap.
int arrangedPoints(const Arrangement& hand);

// The points game: one round is a game; a hand with a pure run and a second
// run counts the cards outside its melds, any other hand all its cards, at
// most kPointCap; a drop costs 20 before the first draw and 40 after it; each
// loser pays its points times the stake to the winner.
class PointsVariant : public Variant {
public:
    static constexpr int kFirstDropPoints = 20;
    static constexpr int kMiddleDropPoints = 40;

    std::string name() const override { return "points"; }
    int handPoints(const Arrangement& hand) const override;
    int dropCost(bool hasDrawn) const override { return hasDrawn ? kMiddleDropPoints : kFirstDropPoints; }
    RoundResult settle(const std::vector<int>& points, int winner, const TableConfig& table) const override;
    bool gameOver(const std::vector<RoundResult>& rounds) const override { return !rounds.empty(); }
};

// Pool 101 and Pool 201: hands cost as in the points game (a full count is
// kPointCap); a drop costs 20 before the first draw and 40 after it in Pool
// 101, 25 and 50 in Pool 201; no chips change hands in a deal. The game is
// over once at most one seat's total is under the limit.
class PoolVariant : public Variant {
public:
    static constexpr int kTimeOutsToDrop = 3;

    explicit PoolVariant(int limit);  // 101 or 201 (anything else is taken as 101)

    int limit() const { return limit_; }
    std::string name() const override { return "pool" + std::to_string(limit_); }
    int handPoints(const Arrangement& hand) const override { return arrangedPoints(hand); }
    int dropCost(bool hasDrawn) const override;
    RoundResult settle(const std::vector<int>& points, int winner, const TableConfig& table) const override;
    bool gameOver(const std::vector<RoundResult>& rounds) const override;
    bool playsForPrize() const override { return true; }
    int eliminationTotal() const override { return limit_; }
    int timeOutsToDrop() const override { return kTimeOutsToDrop; }

private:
    int limit_;
};

// Deals (2, 3 or 6): hands and drops cost as in the points game; every seat
// starts with kChipsPerDeal chips per deal, and each deal's winner takes from
// every loser its points in chips (a loser can lose at most kPointCap a deal,
// so nobody runs out). The game is over after its last deal.
class DealsVariant : public Variant {
public:
    static constexpr int kChipsPerDeal = kPointCap;
    static constexpr int kTimeOutsToDrop = 3;

    explicit DealsVariant(int deals);  // 2, 3 or 6 (anything else is taken as 2)

    int deals() const { return deals_; }
    std::string name() const override { return "deals" + std::to_string(deals_); }
    int handPoints(const Arrangement& hand) const override { return arrangedPoints(hand); }
    int dropCost(bool hasDrawn) const override {
        return hasDrawn ? PointsVariant::kMiddleDropPoints : PointsVariant::kFirstDropPoints;
    }
    RoundResult settle(const std::vector<int>& points, int winner, const TableConfig& table) const override;
    bool gameOver(const std::vector<RoundResult>& rounds) const override {
        return static_cast<int>(rounds.size()) >= deals_;
    }
    bool playsForPrize() const override { return true; }
    int32_t startChips() const override { return kChipsPerDeal * deals_; }
    int timeOutsToDrop() const override { return kTimeOutsToDrop; }

private:
    int deals_;
};

// The names a TableConfig may give, in menu order.
const std::vector<std::string>& variantNames();
// The variant of that name ("points", "pool101", "pool201", "deals2",
// "deals3", "deals6"); nullptr for any other name.
std::unique_ptr<Variant> makeVariant(const std::string& name);

}  // namespace rules
