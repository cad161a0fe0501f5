#pragma once
// A game as data: a series of deals, each a Round of the seats still in,
// with what the variant keeps across them (running totals, chips, who is
// out) and the coins the game moves. No scene and no clock: the table, the
// tools and the tests play it by moves.
//
//  - Seats are the game's, 1 to table.seats, in every call and every view;
//    each deal's Round numbers only the seats dealt in, and the game maps.
//  - Coins: a prize game (pool, deals) books every seat's entry fee (the
//    table's entryFee) into the prize pool when it is made, and the pool to
//    its winners when it ends; the points game books each round's coins at
//    the table's stake. coinMoves() lists them all as (seat, amount, reason),
//    amount negative for coins a seat pays, so a wallet can book them.
//  - Deals: deal() deals the next one among the seats still in (neither out
//    nor gone). The dealer rotates: the first deal's is seat 1, then each
//    deal's is the next seat still in after the last one; the deal starts at
//    the seat after the dealer and the seat before it plays first (as at
//    the points table, whose human seat plays first).
//  - A deal is decided when a seat declares, or when every other seat
//    dropped or left (that seat wins it: the others' drops are what they
//    would pay anyway). The losers may still arrange their hands (Group);
//    endDeal() then settles it: each seat's points, its running total (a
//    pool seat whose total reaches the limit is out), each deal's chips
//    (deals), and whether the game is over.
//  - Over: in the points game after its round; in a pool game when at most
//    one seat is still in; in a deals game after its last deal; in any prize
//    game once only one seat is still in. The seats still in with the most
//    chips (deals; in a pool game the one seat left) share the pool: each
//    gets the pool divided by their number, and what does not divide goes
//    one coin each to the first of them in seat order, so the coins paid
//    out are the coins paid in.
//  - leave(): the seat goes for good. Its entry fee stays in the pool and
//    it pays nothing more; in a deal being played it is withdrawn as a drop
//    (the Round's rule), and it is never dealt in again.
//  - timeOut(): the seat on turn ran out of time: it draws from the stock
//    (unless it drew this turn) and throws the card it drew. At the
//    variant's number of time-outs in a row within a deal (3 in pool and
//    deals) it drops instead, after its draw, so as a middle drop, where the
//    round lets it drop. A turn the seat ends itself (a discard or a
//    declaration) clears the count; a new deal starts it at 0.
//  - check(): the game's invariants (see there), also run by endDeal();
//    violations() keeps what failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rules/CardValue.h"
#include "rules/Round.h"
#include "rules/SeatView.h"
#include "rules/TableConfig.h"
#include "rules/Variant.h"

namespace rules {

enum class CoinReason { EntryFee, Prize, Round };
// "entry_fee", "prize", "round".
const char* coinReasonName(CoinReason reason);

struct CoinMove {
    int seat = 0;
    int64_t amount = 0;  // to the seat; negative for coins it pays
    CoinReason reason = CoinReason::Round;
    bool operator==(const CoinMove&) const = default;
};

// One settled deal, in the game's seats (seat s at s - 1).
struct DealRecord {
    int number = 0;                 // 1 for the first deal
    int dealer = 0;
    std::vector<bool> dealtIn;      // the seats that played it
    RoundResult result;             // a seat not dealt in shows 0 points and 0 chips
    std::vector<int> totals;        // running totals of points after it
    std::vector<int64_t> chips;     // chips after it (deals)
    std::vector<int> outNow;        // the seats it put out (pool)
    bool byDrops = false;           // decided by every other seat dropping
};

class Game {
public:
    Game(TableConfig table, const Variant& variant);

    // ---- playing
    // Deals the next deal from deckCount decks shuffled with range(lo, hi),
    // or from a stacked shoe (element 0 first). False when the game is over
    // or a deal is being played.
    bool deal(const std::function<int(int, int)>& range, int deckCount = 2);
    bool deal(std::vector<CardValue> shoe);
    // A move of a game seat in the deal being played.
    MoveError apply(const Move& move);
    // The seat on turn ran out of time (see above).
    MoveError timeOut();
    // The seat leaves the game; false when it was out or gone already, or
    // the game is over.
    bool leave(int seat);
    // Settles the decided deal; nullptr when no deal is decided.
    const DealRecord* endDeal();

    // ---- the view
    const TableConfig& table() const { return table_; }
    const Variant& variant() const { return variant_; }
    int seats() const { return table_.seats; }
    bool over() const { return over_; }
    // A deal is dealt and not yet ended.
    bool dealing() const { return round_ != nullptr; }
    // The deal being played is decided (declared, or one seat left in it).
    bool dealDecided() const;
    int dealsPlayed() const { return static_cast<int>(deals_.size()); }
    const std::vector<DealRecord>& deals() const { return deals_; }
    // The seat on turn (0 when no deal is being played).
    int turn() const;
    int dealer() const { return dealer_; }
    // The deal being played (nullptr between deals); its seats are its own.
    const Round* round() const { return round_.get(); }
    // The Round's seat of a game seat (0 when not dealt in), and back.
    int roundSeat(int seat) const;
    int gameSeat(int roundSeat) const;
    // What the seat may see of the deal, in game seats: a seat not dealt in
    // holds 0 cards and counts as left.
    SeatView viewFor(int seat) const;

    bool out(int seat) const { return at(out_, seat); }
    bool gone(int seat) const { return at(gone_, seat); }
    // Neither out nor gone.
    bool in(int seat) const { return !out(seat) && !gone(seat); }
    int seatsIn() const;
    int total(int seat) const { return at(totals_, seat); }
    int64_t chips(int seat) const { return at(chips_, seat); }
    int timeOutsInARow(int seat) const { return at(timeOutStreak_, seat); }
    int timeOuts() const { return timeOutsAll_; }
    // The game's winners once it is over, in seat order.
    const std::vector<int>& winners() const { return winners_; }
    int64_t prizePool() const { return prizePool_; }
    const std::vector<CoinMove>& coinMoves() const { return coins_; }

    // The invariants, one line per violation:
    //  - the coin moves add up to nothing once the game is over (the pool
    //    paid out is the fees paid in), and to minus the pool before;
    //  - each seat's running total is the sum of its points over the deals,
    //    and a pool seat is out exactly when its total reached the limit;
    //  - the chips add up to what the seats started with;
    //  - over means the variant's end or one seat left; the winners are seats
    //    still in.
    std::vector<std::string> check() const;
    const std::vector<std::string>& violations() const { return violations_; }

private:
    template <class T>
    static T at(const std::vector<T>& v, int seat) {
        return seat >= 1 && seat <= static_cast<int>(v.size()) ? v[static_cast<size_t>(seat - 1)] : T{};
    }
    bool startDeal();
    void finishGame();
    int nextSeatIn(int after) const;

    TableConfig table_;
    const Variant& variant_;
    std::unique_ptr<Round> round_;
    std::vector<int> seatOf_;  // round seat r - 1 -> game seat
    std::vector<DealRecord> deals_;
    std::vector<bool> out_, gone_;
    std::vector<int> totals_;
    std::vector<int64_t> chips_;
    std::vector<int> timeOutStreak_;
    int timeOutsAll_ = 0;
    int dealer_ = 0;
    bool over_ = false;
    std::vector<int> winners_;
    int64_t prizePool_ = 0;
    int64_t feesIn_ = 0;
    std::vector<CoinMove> coins_;
    std::vector<std::string> violations_;
};

}  // namespace rules
