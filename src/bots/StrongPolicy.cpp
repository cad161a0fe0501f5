/*
 * Answers one request for a move by copying the view's hand into solver cards and solving it.
 * Whether the seat has drawn this turn picks the branch: before the draw the hand is solved
 * without a throw, after it with the best throw. In both, a declarable result comes first, and its
 * melds become the declared groups.
 */
#include "bots/StrongPolicy.h"

#include "rules/HandAdvice.h"
#include "rules/HandSolver.h"

namespace {

// Makes new card objects, so setting the joker flag here leaves the view's cards untouched.
meld::Cards handOf(const rules::SeatView& view) {
    meld::Cards out;
    out.reserve(view.hand.size());
    for (const CardValue& c : view.hand) {
        CardValueRef v = makeCard(c.suit, c.rank);
        v->setJoker(c.isJoker());
        out.push_back(std::move(v));
    }
    return out;
}

// The solution's melds as a declaration's groups (the card to throw and any
// deadwood left loose).
std::vector<std::vector<CardValue>> meldGroups(const meld::HandSolution& s) {
    std::vector<std::vector<CardValue>> out;
    for (const auto& g : s.melds) {
        auto& vals = out.emplace_back();
        for (const auto& c : g.cards) vals.push_back(*c);
    }
    return out;
}

}  // namespace

rules::Move StrongPolicy::nextMove(const rules::SeatView& view) {
    const int seat = view.seat;
    const meld::Cards hand = handOf(view);
    if (!view.drewThisTurn) {
        const meld::HandSolution now = meld::solveHand(hand, view.wildRank, meld::Throw::None);
        if (now.declarable) return rules::Move::declare(seat, meldGroups(now));
        CardValueRef top;
        if (view.wasteTop) {
            top = makeCard(view.wasteTop->suit, view.wasteTop->rank);
            top->setJoker(view.wasteTop->isJoker());
        }
        // An empty stock takes the waste top without asking for advice; without a waste top the
        // move is a stock draw.
        const bool waste = top && (view.stockSize == 0 || advice::adviseDraw(hand, top, view.wildRank).fromWaste);
        return waste ? rules::Move::drawWaste(seat) : rules::Move::drawStock(seat);
    }
    const meld::HandSolution s = meld::solveHand(hand, view.wildRank, meld::Throw::Best);
    if (s.declarable) return rules::Move::declare(seat, meldGroups(s));
    if (s.discard) return rules::Move::discard(seat, *s.discard);
    // Needs at least one card in the hand.
    return rules::Move::discard(seat, view.hand.back());  // an unsolved hand throws what it drew
}
