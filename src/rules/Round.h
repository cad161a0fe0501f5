#pragma once
// One round of the game as data: the stock, the waste pile, every seat's
// hand and groups, the turn and the cut joker, changed only by moves. The
// table plays its events as card flights and sounds; the tests and tools play
// a round without any scene.
//
//  - deal(): builds the shoe, shuffles it (rules/Deck.h, drawing from the
//    caller's generator), gives 13 cards to every seat one at a time
//    starting after the dealer's seat, turns one card onto the waste pile and
//    cuts the wild joker: a printed joker cut goes to the bottom of the stock
//    and the next card is cut instead. The cut card stays out of play.
//  - Jokers: printed jokers, and every card of the cut rank wherever it lies.
//    The values held keep no flag of their own; isJoker() decides, and every
//    value the round hands out (hand(), arrangement()) carries the flag.
//  - Turns: the last seat plays first, then seat order, passing over seats
//    that dropped. A turn is a draw (stock or waste) and a discard; an empty
//    stock after a discard (or after a drop that followed the draw of its
//    last card) is refilled from the waste pile read from the top down,
//    unshuffled, and its top card is turned onto the waste pile again.
//  - Group: any seat still in the round arranges its hand into groups (the
//    rest loose), also after the declaration, until settle().
//  - Declare: the seat on turn with its groups. Before its draw the hand must
//    cost 0 points; after it the groups must hold a pure run and a second run
//    and leave at most one card outside the melds that is not a joker (a
//    joker could join any meld), which is thrown. A seat may also declare
//    right after its own discard, before the next seat moves, by the same
//    rule; nothing is thrown then.
//    A seat left alone in the round (every other one dropped) declares its
//    hand as it is. Anything else is refused (WrongDeclaration) and changes
//    nothing. The first declarer wins the round.
//  - Drop: the seat on turn leaves the round for the variant's drop cost
//    (before or after its first draw), while another seat plays on.
//  - withdraw(): a seat whose player left the table leaves the round at
//    once, on turn or not, for the variant's drop cost (also where the table
//    offers no drop); the last seat in the round cannot.
//  - settle(): once declared: the winner's hand costs 0, a dropped seat its
//    drop, every other hand its points as arranged; the variant settles.
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/CardValue.h"
#include "rules/SeatView.h"
#include "rules/TableConfig.h"
#include "rules/Variant.h"

namespace rules {

enum class MoveKind { DrawStock, DrawWaste, Discard, Group, Declare, Drop };

struct Move {
    MoveKind kind = MoveKind::DrawStock;
    int seat = 0;
    CardValue card{0, 0};                        // Discard: the card (by suit and rank)
    std::vector<std::vector<CardValue>> groups;  // Group, Declare: the groups, the rest loose

    static Move drawStock(int seat) { return {MoveKind::DrawStock, seat, {0, 0}, {}}; }
    static Move drawWaste(int seat) { return {MoveKind::DrawWaste, seat, {0, 0}, {}}; }
    static Move discard(int seat, CardValue c) { return {MoveKind::Discard, seat, c, {}}; }
    static Move group(int seat, std::vector<std::vector<CardValue>> g) { return {MoveKind::Group, seat, {0, 0}, std::move(g)}; }
    static Move declare(int seat, std::vector<std::vector<CardValue>> g) { return {MoveKind::Declare, seat, {0, 0}, std::move(g)}; }
    static Move drop(int seat) { return {MoveKind::Drop, seat, {0, 0}, {}}; }
};

enum class MoveError {
    None,
    NotDealt,          // no deal yet
    RoundOver,         // declared (only Group is still taken) or settled
    NoSuchSeat,
    NotYourTurn,
    MustDrawFirst,     // a discard before the draw
    AlreadyDrew,       // a second draw in one turn
    EmptyPile,         // the waste pile (or stock) holds nothing
    NotInHand,         // a discarded or grouped card the hand does not hold
    WrongDeclaration,  // the hand cannot be declared as grouped
    DropNotAllowed,    // the table offers no drop, or nobody would be left
    SeatLeft,          // the seat dropped
};

enum class EventKind { Dealt, JokerCut, Drew, Discarded, Grouped, StockRefilled, Declared, Dropped, Settled };

struct RoundEvent {
    EventKind kind = EventKind::Dealt;
    int seat = 0;           // Dealt: the seat that got the card; 0 for the table
    CardValue card{0, 0};   // Dealt (0 seat: the waste card), JokerCut, Drew, Discarded
    bool fromWaste = false; // Drew
    int points = 0;         // Dropped: the drop cost; Declared: the declarer's points (0)
};

class Round {
public:
    Round(TableConfig config, const Variant& variant);

    // Deals from deckCount decks shuffled with range(lo, hi) (an integer in
    // [lo, hi)); dealing starts at the seat after `dealer`.
    void deal(const std::function<int(int, int)>& range, int deckCount = 2, int dealer = 1);
    // Deals from this shoe as it lies, element 0 first (a stacked shoe).
    void deal(std::vector<CardValue> shoe, int dealer = 1);

    // Plays one move; on refusal returns why and leaves the round as it was.
    MoveError apply(const Move& move);
    // Takes the seat out of the round whatever the turn, as a drop (Dropped
    // is raised); on turn, the turn passes. Refused when the round is over,
    // the seat left already or it is the last one in.
    MoveError withdraw(int seat);

    // Turns the stock's top card onto the waste pile (raising Dealt for the
    // table); false for an empty stock or a round over. The table's dealer
    // turns the card of a refill in a flight: a seat that draws from the
    // stock meanwhile takes the card the round had turned (a waste draw), and
    // the next one is turned when the flight lands.
    bool turnUp();

    // The result once a seat declared (raising Settled the first time); an
    // empty result (winner 0) before that.
    RoundResult settle();

    // The shoe of the last deal as it was shuffled, element 0 dealt first.
    const std::vector<CardValue>& shoe() const { return shoe_; }

    // What the caller has not read yet of the events, in order; taking them
    // clears the list.
    std::vector<RoundEvent> takeEvents();

    // ---- the view
    const TableConfig& config() const { return config_; }
    int seats() const { return config_.seats; }
    int turn() const { return turn_; }
    bool drewThisTurn() const { return drew_; }
    int wildRank() const { return wildRank_; }
    const CardValue& cutCard() const { return cut_; }
    bool isJoker(const CardValue& c) const { return c.suit == 0 || (wildRank_ != 0 && c.rank == wildRank_); }
    bool declared() const { return winner_ != 0; }
    int winner() const { return winner_; }
    bool settled() const { return settled_; }
    bool dropped(int seat) const { return seat_(seat).dropPoints > 0; }
    // The seats not dropped.
    int seatsIn() const { return inRound(); }
    bool hasDrawn(int seat) const { return seat_(seat).hasDrawn; }
    // The seat's hand in the order it was received, joker flags set.
    std::vector<CardValue> hand(int seat) const;
    // The seat's groups and loose cards, joker flags set.
    Arrangement arrangement(int seat) const;
    // What the seat's hand costs now (its drop when it dropped; 0 for the winner).
    int points(int seat) const;
    // The stock, element 0 dealt next, and the waste pile, the last element on top.
    const std::vector<CardValue>& stock() const { return stock_; }
    const std::vector<CardValue>& waste() const { return waste_; }
    // Every discard of the round in order (also those the stock took back).
    const std::vector<Thrown>& thrown() const { return thrown_; }
    // What `seat` may see (rules/SeatView.h).
    SeatView viewFor(int seat) const;

private:
    struct Seat {
        std::vector<CardValue> hand;                 // as received
        std::vector<std::vector<CardValue>> groups;  // values out of hand
        bool hasDrawn = false;
        int dropPoints = 0;
    };
    const Seat& seat_(int s) const { return seats_.at(static_cast<size_t>(s - 1)); }
    Seat& seat_(int s) { return seats_.at(static_cast<size_t>(s - 1)); }
    int nextSeat(int s) const { return s % config_.seats + 1; }
    int inRound() const;
    void passTurn();
    // An empty stock is refilled from the waste pile (see above).
    void refillStock();
    CardValue flagged(CardValue c) const;
    void raise(EventKind kind, int seat, CardValue card = {0, 0}, bool fromWaste = false, int points = 0);
    // Whether groups take cards the hand holds, each card at most once.
    bool holds(const Seat& s, const std::vector<std::vector<CardValue>>& groups) const;
    Arrangement arrange(const std::vector<CardValue>& hand, const std::vector<std::vector<CardValue>>& groups) const;
    static void removeOne(std::vector<CardValue>& list, const CardValue& c);
    MoveError declare(Seat& s, const Move& move);

    TableConfig config_;
    const Variant& variant_;
    std::vector<Seat> seats_;
    std::vector<CardValue> shoe_, stock_, waste_;
    std::vector<Thrown> thrown_;
    CardValue cut_{0, 0};
    int wildRank_ = 0;
    bool dealt_ = false;
    int turn_ = 0;
    bool drew_ = false;
    int threwLast_ = 0;  // the seat whose discard was the last move of a turn (0: a draw or drop since)
    int winner_ = 0;
    bool settled_ = false;
    std::vector<RoundEvent> events_;
};

}  // namespace rules
