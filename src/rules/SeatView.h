#pragma once
// What one seat may see of a round, and the interface of whatever chooses a
// seat's moves from it (a bot level, a scripted player, a test).
//
// A view holds the seat's own hand and groups, the waste pile's top card,
// every card thrown so far (in order, with the seat that threw it), the cut
// joker, the turn, the table's stake, and of the other seats only how many cards they hold and
// whether they left the round. It never shows another seat's cards or the
// stock's order: a policy that sees only a view cannot peek.
#include <cstddef>
#include <optional>
#include <vector>

#include "rules/CardValue.h"
#include "rules/Variant.h"

namespace rules {

struct Move;

struct Thrown {
    int seat = 0;
    CardValue card{0, 0};
};

struct SeatView {
    int seat = 0;                    // whose view (1 to seats)
    int seats = 0;
    int turn = 0;                    // the seat on turn
    bool drewThisTurn = false;       // the seat on turn has drawn
    bool hasDrawn = false;           // this seat has drawn in this round
    bool declared = false;           // some seat declared
    int wildRank = 0;                // the cut joker's rank (0 before the cut)
    CardValue cutCard{0, 0};
    std::vector<CardValue> hand;     // as received, joker flags set
    Arrangement arrangement;         // the seat's groups and loose cards
    std::optional<CardValue> wasteTop;
    std::vector<Thrown> thrown;      // every discard of the round, first first
    std::vector<int> handSizes;      // per seat (seat s at s - 1)
    std::vector<bool> left;          // per seat: dropped out of the round
    size_t stockSize = 0;
    bool dropAllowed = false;
    int stake = 0;                   // the table's coins per point

    bool onTurn() const { return turn == seat; }
};

class SeatPolicy {
public:
    virtual ~SeatPolicy() = default;
    // The seat's next move, asked only while it is the seat's turn.
    virtual Move nextMove(const SeatView& view) = 0;
};

}  // namespace rules
