#pragma once
// The rules a table plays: how a hand is scored, what leaving a round costs,
// how the coins of a round are settled and when a game is over. A Round asks
// its Variant; PointsVariant (the points game) is the first one.
#include <cstdint>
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
    // Whether the game is over after these rounds.
    virtual bool gameOver(const std::vector<RoundResult>& rounds) const = 0;
};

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

}  // namespace rules
