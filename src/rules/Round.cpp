/*
 * Runs one round of a card game as a state machine: deal() fills the hands and piles and cuts the
 * wild rank, apply() checks and performs one seat's move, and settle() scores once a seat has
 * declared. A refused move returns its MoveError before any state changes, while accepted ones
 * queue events for takeEvents(). The stock is drawn from its front, the waste from its back.
 * turn_, drew_ and threwLast_ together decide who may move. A seat's groups are only a layout over
 * its hand, so a card leaving the hand may have to leave its group too.
 */
#include "rules/Round.h"

#include <algorithm>
#include <utility>

#include "rules/Deck.h"
#include "rules/MeldRules.h"

namespace rules {

namespace {

constexpr int kHandSize = 13;

// Ignores the joker flag, so a flagged copy handed out earlier still matches the plain card in a
// hand. Twins from two decks compare equal.
bool sameCard(const CardValue& a, const CardValue& b) { return a.suit == b.suit && a.rank == b.rank; }

}  // namespace

Round::Round(TableConfig config, const Variant& variant) : config_(std::move(config)), variant_(variant) {
    if (config_.seats < 1) config_.seats = 1;
    seats_.resize(static_cast<size_t>(config_.seats));
}

// Sets the flag on a copy, asking isJoker afresh each time; the card held in the round's own lists
// is untouched.
CardValue Round::flagged(CardValue c) const {
    c.setJoker(isJoker(c));
    return c;
}

void Round::raise(EventKind kind, int seat, CardValue card, bool fromWaste, int points) {
    events_.push_back({kind, seat, flagged(card), fromWaste, points});
}

// Leaves the queue empty, so an event is handed over once.
std::vector<RoundEvent> Round::takeEvents() { return std::exchange(events_, {}); }

void Round::deal(const std::function<int(int, int)>& range, int deckCount, int dealer) {
    std::vector<CardValue> shoe = newDeckValues(deckCount);
    sattoloShuffle(shoe, range);
    deal(std::move(shoe), dealer);
}

void Round::deal(std::vector<CardValue> shoe, int dealer) {
    for (CardValue& c : shoe) c.setJoker(false);  // the round decides jokers
    // The whole shoe in dealing order; it has to be copied before the next line moves it away.
    shoe_ = shoe;
    stock_ = std::move(shoe);
    auto take = [&] {
        CardValue c = stock_.front();
        stock_.erase(stock_.begin());
        return c;
    };
    // One card per seat per pass, starting after the dealer. With 2 seats, 26 cards go out, the
    // 27th opens the waste and the 28th is the first candidate for the cut. A short shoe ends the
    // deal early and can leave hands uneven.
    for (int round = 0; round < kHandSize && !stock_.empty(); ++round)
        for (int n = 0, s = nextSeat(dealer); n < config_.seats && !stock_.empty(); ++n, s = nextSeat(s)) {
            seat_(s).hand.push_back(take());
            raise(EventKind::Dealt, s, seat_(s).hand.back());
        }
    if (!stock_.empty()) {
        waste_.push_back(take());
        raise(EventKind::Dealt, 0, waste_.back());
    }
    if (!stock_.empty()) {
        CardValue cv = take();
        while (cv.suit == 0 && !stock_.empty()) {  // a printed joker goes to the bottom
            stock_.push_back(cv);
            cv = take();
        }
        // The cut card stays out of stock, waste and hands; only its rank matters to the play that
        // follows.
        cut_ = cv;
        wildRank_ = cv.rank;
        raise(EventKind::JokerCut, 0, cut_);
    }
    dealt_ = true;
    turn_ = config_.seats;
}

// What one seat may know: its own cards in full, but of the other hands only their sizes and
// whether the seat has left.
SeatView Round::viewFor(int seat) const {
    SeatView v;
    v.seat = seat;
    v.seats = config_.seats;
    v.turn = turn_;
    v.drewThisTurn = drew_;
    v.hasDrawn = seat_(seat).hasDrawn;
    v.declared = declared();
    v.wildRank = wildRank_;
    v.cutCard = flagged(cut_);
    v.hand = hand(seat);
    v.arrangement = arrangement(seat);
    if (!waste_.empty()) v.wasteTop = flagged(waste_.back());
    v.thrown = thrown_;
    for (const Seat& s : seats_) {
        v.handSizes.push_back(static_cast<int>(s.hand.size()));
        v.left.push_back(s.dropPoints > 0);
    }
    v.stockSize = stock_.size();
    v.dropAllowed = config_.dropAllowed;
    v.stake = config_.stake;
    return v;
}

// A seat counts as in while its dropPoints are 0, so this relies on dropCost giving more than 0.
int Round::inRound() const {
    int n = 0;
    for (const Seat& s : seats_) n += s.dropPoints == 0;
    return n;
}

// Steps to the next seat, then past seats that have left. The bound allows one full circle at
// most, so the turn can come back to the same seat when the others are out.
void Round::passTurn() {
    drew_ = false;
    turn_ = nextSeat(turn_);
    for (int tries = 1; tries < config_.seats && seat_(turn_).dropPoints > 0; ++tries) turn_ = nextSeat(turn_);
}

// Takes out the first match only, so a twin stays; a card that is not in the list changes nothing.
void Round::removeOne(std::vector<CardValue>& list, const CardValue& c) {
    auto it = std::find_if(list.begin(), list.end(), [&](const CardValue& v) { return sameCard(v, c); });
    if (it != list.end()) list.erase(it);
}

// Each grouped card uses up one copy from a scratch hand. A single 7 named in two groups therefore
// fails at the second, while a pair of twins passes.
bool Round::holds(const Seat& s, const std::vector<std::vector<CardValue>>& groups) const {
    std::vector<CardValue> left = s.hand;
    for (const auto& g : groups)
        for (const CardValue& c : g) {
            auto it = std::find_if(left.begin(), left.end(), [&](const CardValue& v) { return sameCard(v, c); });
            if (it == left.end()) return false;
            left.erase(it);
        }
    return true;
}

// Splits a hand into its groups and the loose rest, in hand order. It does not check that grouped
// cards are held, so callers run holds() first or keep the groups in step. Empty groups are
// skipped, which shifts the indices of later ones.
Arrangement Round::arrange(const std::vector<CardValue>& hand, const std::vector<std::vector<CardValue>>& groups) const {
    Arrangement a;
    std::vector<CardValue> left = hand;
    for (const auto& g : groups) {
        if (g.empty()) continue;
        auto& out = a.groups.emplace_back();
        for (const CardValue& c : g) {
            out.push_back(flagged(c));
            removeOne(left, c);
        }
    }
    for (const CardValue& c : left) a.loose.push_back(flagged(c));
    return a;
}

std::vector<CardValue> Round::hand(int seat) const {
    std::vector<CardValue> out;
    for (const CardValue& c : seat_(seat).hand) out.push_back(flagged(c));
    return out;
}

Arrangement Round::arrangement(int seat) const { return arrange(seat_(seat).hand, seat_(seat).groups); }

// Order matters: a seat that left pays its drop cost whatever it holds, and only then do the
// winner's 0 and the hand count apply.
int Round::points(int seat) const {
    const Seat& s = seat_(seat);
    if (s.dropPoints > 0) return s.dropPoints;
    if (seat == winner_) return 0;
    return variant_.handPoints(arrangement(seat));
}

MoveError Round::apply(const Move& m) {
    if (!dealt_) return MoveError::NotDealt;
    if (m.seat < 1 || m.seat > config_.seats) return MoveError::NoSuchSeat;
    Seat& s = seat_(m.seat);
    if (s.dropPoints > 0) return MoveError::SeatLeft;
    // After a declaration the other seats may still regroup, which can change their points, until
    // settle() closes the round.
    if (settled_ || (declared() && m.kind != MoveKind::Group)) return MoveError::RoundOver;

    if (m.kind == MoveKind::Group) {
        if (m.seat == winner_) return MoveError::RoundOver;  // a declared hand is final
        if (!holds(s, m.groups)) return MoveError::NotInHand;
        s.groups.clear();
        for (const auto& g : m.groups)
            if (!g.empty()) s.groups.push_back(g);
        raise(EventKind::Grouped, m.seat);
        return MoveError::None;
    }
    // The seat that has just discarded may still declare although the turn has passed on, until
    // the next seat draws or drops.
    const bool afterDiscard = m.kind == MoveKind::Declare && m.seat == threwLast_ && !drew_;
    if (m.seat != turn_ && !afterDiscard) return MoveError::NotYourTurn;

    switch (m.kind) {
        case MoveKind::DrawStock:
        case MoveKind::DrawWaste: {
            if (drew_) return MoveError::AlreadyDrew;
            std::vector<CardValue>& pile = m.kind == MoveKind::DrawWaste ? waste_ : stock_;
            if (pile.empty()) return MoveError::EmptyPile;
            CardValue c = m.kind == MoveKind::DrawWaste ? pile.back() : pile.front();
            if (m.kind == MoveKind::DrawWaste)
                pile.pop_back();
            else
                pile.erase(pile.begin());
            s.hand.push_back(c);
            s.hasDrawn = drew_ = true;
            // Drawing ends the previous seat's chance to declare after its discard.
            threwLast_ = 0;
            raise(EventKind::Drew, m.seat, c, m.kind == MoveKind::DrawWaste);
            return MoveError::None;
        }
        case MoveKind::Discard: {
            if (!drew_) return MoveError::MustDrawFirst;
            auto it = std::find_if(s.hand.begin(), s.hand.end(), [&](const CardValue& v) { return sameCard(v, m.card); });
            if (it == s.hand.end()) return MoveError::NotInHand;
            const CardValue c = *it;
            s.hand.erase(it);
            // A loose copy goes first; otherwise the card leaves its group
            // (a group left empty goes).
            const auto copies = [&](const std::vector<CardValue>& l) {
                return std::count_if(l.begin(), l.end(), [&](const CardValue& v) { return sameCard(v, c); });
            };
            long grouped = 0;
            for (const auto& g : s.groups) grouped += copies(g);
            // The hand has already lost one copy here. With twins, one grouped and one loose, 1 >
            // 1 is false and the group stays; with both grouped, 2 > 1 takes one out of the first
            // group holding it.
            if (grouped > copies(s.hand)) {
                for (auto& g : s.groups)
                    if (copies(g) > 0) {
                        removeOne(g, c);
                        break;
                    }
                std::erase_if(s.groups, [](const auto& g) { return g.empty(); });
            }
            waste_.push_back(c);
            thrown_.push_back({m.seat, flagged(c)});
            raise(EventKind::Discarded, m.seat, c);
            passTurn();
            threwLast_ = m.seat;
            refillStock();
            return MoveError::None;
        }
        case MoveKind::Declare: return declare(s, m);
        case MoveKind::Drop: {
            // The last seat left cannot drop, so someone always remains to take the round.
            if (!config_.dropAllowed || config_.seats < 2 || inRound() < 2) return MoveError::DropNotAllowed;
            s.dropPoints = variant_.dropCost(s.hasDrawn);
            threwLast_ = 0;
            raise(EventKind::Dropped, m.seat, {0, 0}, false, s.dropPoints);
            passTurn();
            refillStock();  // the seat may have drawn the stock's last card
            return MoveError::None;
        }
        case MoveKind::Group: break;
    }
    return MoveError::None;
}

// Once the stock is empty, the waste is turned over unshuffled and its top card is laid back as
// the new waste. A waste of A, B, C with C on top gives waste C and stock B, A. A one-card waste
// leaves the stock empty.
void Round::refillStock() {
    if (!stock_.empty() || waste_.empty()) return;
    while (!waste_.empty()) {
        stock_.push_back(waste_.back());
        waste_.pop_back();
    }
    raise(EventKind::StockRefilled, 0);
    waste_.push_back(stock_.front());
    stock_.erase(stock_.begin());
    raise(EventKind::Dealt, 0, waste_.back());
}

// Leaving outside the normal moves: unlike Drop it needs neither the turn nor dropAllowed, but
// costs the same. The turn passes on only if this seat had it.
MoveError Round::withdraw(int seat) {
    if (!dealt_) return MoveError::NotDealt;
    if (seat < 1 || seat > config_.seats) return MoveError::NoSuchSeat;
    Seat& s = seat_(seat);
    if (s.dropPoints > 0) return MoveError::SeatLeft;
    if (settled_ || declared()) return MoveError::RoundOver;
    if (inRound() < 2) return MoveError::DropNotAllowed;
    s.dropPoints = variant_.dropCost(s.hasDrawn);
    if (seat == threwLast_) threwLast_ = 0;  // a seat that left declares nothing
    raise(EventKind::Dropped, seat, {0, 0}, false, s.dropPoints);
    if (seat == turn_) {
        passTurn();
        refillStock();
    }
    return MoveError::None;
}

// Accepts a declaration in three ways: the last seat left wins with any hand; before drawing, the
// hand must count 0 points; after drawing or discarding, it needs the required runs and at most
// one non-joker card outside the melds.
MoveError Round::declare(Seat& s, const Move& m) {
    if (!holds(s, m.groups)) return MoveError::NotInHand;
    std::vector<std::vector<CardValue>> groups = m.groups;
    std::erase_if(groups, [](const auto& g) { return g.empty(); });
    // With empty groups erased first, indices in a.groups and groups agree, which the removal by
    // thrown.group below depends on.
    const Arrangement a = arrange(s.hand, groups);
    // The cards outside the meld groups (with the group holding each, -1 for
    // a loose card), and the required melding.
    struct Outside {
        CardValue card;
        int group;
    };
    std::vector<Outside> outside;
    for (const CardValue& c : a.loose) outside.push_back({c, -1});
    meld::MeldTally tally;
    for (size_t i = 0; i < a.groups.size(); ++i) {
        // Classification needs group order, so a copy is sorted and the player's own order is
        // kept. The view points into g, which must not change or go away before classify returns.
        std::vector<CardValue> g = a.groups[i];
        meld::sortGroupOrder(g);
        std::vector<const CardValue*> view;
        for (const CardValue& c : g) view.push_back(&c);
        meld::Classification c;
        meld::classify(view, meld::Variant::Bot, c);
        tally.count(c.meld);
        if (!meld::isMeld(c.meld))
            for (const CardValue& v : a.groups[i]) outside.push_back({v, static_cast<int>(i)});
    }
    // Jokers outside the melds could join any of them: only the other cards count.
    std::erase_if(outside, [](const Outside& o) { return o.card.isJoker(); });
    const bool alone = inRound() == 1;
    const bool afterDiscard = m.seat != turn_;
    if (alone) {
        // The last seat in the round takes it with whatever it holds.
    } else if (!drew_ && !afterDiscard) {
        if (variant_.handPoints(a) != 0) return MoveError::WrongDeclaration;
    } else if (!tally.required() || outside.size() > 1) {
        return MoveError::WrongDeclaration;
    }
    s.groups = groups;
    winner_ = m.seat;
    // A hand declared after drawing holds one card too many. If 13 of 14 cards are melded, the
    // remaining one is discarded here on the seat's behalf, leaving its group as well if it was in
    // one.
    if (!alone && !afterDiscard && drew_ && outside.size() == 1) {
        const Outside thrown = outside.front();
        removeOne(s.hand, thrown.card);
        if (thrown.group >= 0) {
            removeOne(s.groups[static_cast<size_t>(thrown.group)], thrown.card);
            std::erase_if(s.groups, [](const auto& g) { return g.empty(); });
        }
        waste_.push_back(thrown.card);
        thrown_.push_back({m.seat, flagged(thrown.card)});
        raise(EventKind::Discarded, m.seat, thrown.card);
    }
    raise(EventKind::Declared, m.seat, {0, 0}, false, 0);
    return MoveError::None;
}

// Turns the next stock card onto the waste without touching the turn or the draw state.
bool Round::turnUp() {
    if (!dealt_ || declared() || stock_.empty()) return false;
    waste_.push_back(stock_.front());
    stock_.erase(stock_.begin());
    raise(EventKind::Dealt, 0, waste_.back());
    return true;
}

RoundResult Round::settle() {
    if (!declared()) return {};
    std::vector<int> pts;
    for (int s = 1; s <= config_.seats; ++s) pts.push_back(points(s));
    RoundResult r = variant_.settle(pts, winner_, config_);
    // Later calls compute the result again but raise no second Settled event. Setting settled_
    // also stops regrouping, so the hands behind the score stay as they are.
    if (!settled_) {
        settled_ = true;
        raise(EventKind::Settled, winner_, {0, 0}, false, r.winnerTake);
    }
    return r;
}

}  // namespace rules
