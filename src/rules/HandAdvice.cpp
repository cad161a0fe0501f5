/*
 * Turns solver results into advice: the waste card is judged by solving the hand with and without
 * it, and a finished solution is flattened into groups for display.
 */
#include "rules/HandAdvice.h"

namespace advice {

bool takesWaste(const meld::Cards& hand, const CardValueRef& top, int wild) {
    if (!top) return false;
    // This solution keeps all 13 cards and the one below throws one of 14, so both describe 13
    // kept cards and their points can be compared.
    const meld::HandSolution now = meld::solveHand(hand, wild, meld::Throw::None);
    meld::Cards with = hand;
    with.push_back(top);
    const meld::HandSolution taken = meld::solveHand(with, wild, meld::Throw::Best);
    if (taken.requiredMelding != now.requiredMelding) return taken.requiredMelding;
    return taken.deadwoodPoints < now.deadwoodPoints;
}

DrawAdvice adviseDraw(const meld::Cards& hand, const CardValueRef& top, int wild) {
    DrawAdvice a;
    a.fromWaste = takesWaste(hand, top, wild);
    if (a.fromWaste) {
        meld::Cards with = hand;
        with.push_back(top);
        a.thenThrow = meld::solveHand(with, wild, meld::Throw::Best).discard;
    }
    return a;
}

meld::HandSolution solveAsHeld(const meld::Cards& hand, int wild) {
    return meld::solveHand(hand, wild, hand.size() > 13 ? meld::Throw::Best : meld::Throw::None);
}

std::vector<meld::Cards> handGroups(const meld::HandSolution& s) {
    std::vector<meld::Cards> out;
    for (const auto& g : s.melds) out.push_back(g.cards);
    // A wild card keeps its own suit and is listed with it; only deadwood of suit 0 comes first.
    for (int suit = 0; suit <= 4; ++suit) {
        meld::Cards same;
        for (const auto& c : s.deadwood)
            if (c && c->suit == suit) same.push_back(c);
        if (!same.empty()) out.push_back(same);
    }
    if (s.discard) out.push_back({s.discard});
    return out;
}

}  // namespace advice
