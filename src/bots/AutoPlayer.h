#pragma once
// A simple player for the human seat, for headless runs (simulator,
// benchmarks, tests). It only uses the seat's own buttons and selection:
//  - draw: the waste card when one of the hand's groups would become (or
//    stay) a meld with it, otherwise the stock;
//  - after the draw: arranges the hand into pure runs, sets, runs and sets
//    with jokers, and two-card near-runs and pairs (group button);
//  - discard: the highest-point card that is in no meld;
//  - declare whenever the declare button is offered.
#include <vector>

#include "table/CardValue.h"

class Card;
class User;

class AutoPlayer {
public:
    // One decision; call once per frame. Returns true when it acted.
    bool step();

    // The groups the arrangement would build from the cards (each a list of
    // indices into cards). Cards in no group are left out.
    static std::vector<std::vector<int>> planGroups(const std::vector<CardValueRef>& cards);

    // Whether some group (its values) would be a meld with the card added.
    static bool groupWants(const std::vector<CardValueRef>& group, const CardValueRef& card);

private:
    void arrange(User& u);
    bool discard(User& u);
    int arrangedTurn_ = -1;  // turn counter value of the last arrangement
    int turnCounter_ = 0;
    bool inTurn_ = false;
};
