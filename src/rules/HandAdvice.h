#pragma once
// Advice from the hand solver for the human's seat: which pile to draw from,
// which card to throw, and the groups the hand is arranged into. Plain logic
// over card values (the seat's hint and sort buttons and the simulator's
// solver player share it, so they never advise differently).
//
//  - The waste card is worth taking when the hand with it, after the best
//    throw, reaches the required melding it lacks now, or, the melding
//    unchanged, leaves fewer deadwood points than the hand has now.
//  - The throw is the solver's card to throw for the drawn hand of 14.
//  - The groups, in the order the hand shows them: the solver's melds, then
//    the rest grouped by suit (printed jokers first), then the card to throw
//    alone.
#include <vector>

#include "rules/CardValue.h"
#include "rules/HandSolver.h"

namespace advice {

// Whether the hand (13 cards) should take `top` from the waste pile.
bool takesWaste(const meld::Cards& hand, const CardValueRef& top, int wildRank);

// Before the draw: the pile, and when it is the waste pile the card that
// then goes (the throw after a stock draw is not known before the draw).
struct DrawAdvice {
    bool fromWaste = false;
    CardValueRef thenThrow;  // fromWaste only
};
DrawAdvice adviseDraw(const meld::Cards& hand, const CardValueRef& top, int wildRank);

// The solution of the hand as it stands: with 14 cards the card to throw
// is chosen too.
meld::HandSolution solveAsHeld(const meld::Cards& hand, int wildRank);

// The groups of a solution in display order (see above).
std::vector<meld::Cards> handGroups(const meld::HandSolution& s);

}  // namespace advice
