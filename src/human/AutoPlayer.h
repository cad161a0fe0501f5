#pragma once
// The computer playing the human seat: the game's --auto-play (AutoSeat,
// simple policy) and the headless round runner of the simulator, the
// benchmarks and the tests (either policy). It only uses the seat's own
// buttons and selection. Two policies:
//
// Simple:
//  - draw: the waste card when one of the hand's groups would become (or
//    stay) a meld with it, otherwise the stock;
//  - after the draw: arranges the hand into pure runs, sets, runs and sets
//    with jokers, and two-card near-runs and pairs (group button);
//  - discard: the highest-point card that is in no meld;
//  - declare whenever the declare button is offered.
//
// Solver (the hand solver's choices):
//  - draw: the waste card when the solver finds that it lowers the hand
//    (reaches the required melding, or leaves fewer deadwood points after
//    the best throw), otherwise the stock;
//  - after the draw: arranges the hand into the solver's groups (its
//    deadwood grouped by suit, the card to throw alone) and throws the
//    solver's card, or declares when the solved hand is complete;
//  - when another seat has declared: arranges the hand into the solver's
//    groups before showing it;
//  - declare whenever the declare button is offered.
#include <vector>

#include "rules/CardValue.h"
#include "rules/HandSolver.h"

class Card;
class User;

class AutoPlayer {
public:
    enum class Policy { Simple, Solver };
    explicit AutoPlayer(Policy policy = Policy::Simple) : policy_(policy) {}

    // Either policy: at its turn of this number the seat drops (when the
    // table allows it), before drawing; 0 = never.
    int dropAtTurn = 0;

    // One decision; call once per frame. Returns true when it acted.
    bool step();

    // The groups the arrangement would build from the cards (each a list of
    // indices into cards). Cards in no group are left out.
    static std::vector<std::vector<int>> planGroups(const std::vector<CardValueRef>& cards);

    // Whether some group (its values) would be a meld with the card added.
    static bool groupWants(const std::vector<CardValueRef>& group, const CardValueRef& card);

    // Solver: whether the hand after taking `card` (and the best throw) is
    // better than the hand as it is.
    static bool solverTakes(const std::vector<CardValueRef>& hand, const CardValueRef& card, int wildRank);

private:
    void arrange(User& u);
    bool discard(User& u);
    bool takeWaste(User& u, const CardValueRef& top) const;
    // Regroups the hand into the solution's groups.
    static void arrangeAs(User& u, const meld::HandSolution& s);
    Policy policy_;
    meld::HandSolution plan_;  // Solver: this turn's solution of the drawn hand
    bool shown_ = false;       // Solver: arranged for the show after another seat declared
    int arrangedTurn_ = -1;    // turn counter value of the last arrangement
    int turnCounter_ = 0;
    bool inTurn_ = false;
};
