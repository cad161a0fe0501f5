#pragma once
// What a table is set up with, passed from the menu to the table (never kept in a global).
//
// minBalance() is the one place the rule "a seat must cover a full count at this stake" lives:
// the most a hand can cost is the point cap (a full count), so a player needs cap x stake coins
// to sit down.

#include <cstdint>
#include <string>

namespace rules {

// The most points a hand can cost its seat: an unarranged hand, or a wrong declaration.
inline constexpr int kPointCap = 80;

struct TableConfig {
    int seats = 2;                   // 2 to 4, the human included
    int stake = 10;                  // coins per point
    std::string variant = "points";  // the rules the table plays
    bool dropAllowed = true;         // whether a seat may give up its hand
    int64_t entryFee = 0;            // coins each seat pays into the prize pool of a pool or deals game

    // The coins a seat needs to play a round at this table.
    int64_t minBalance() const { return static_cast<int64_t>(kPointCap) * stake; }
};

}  // namespace rules
