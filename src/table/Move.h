#pragma once
// One played card, for the hand history row of the score board.
#include <utility>

#include "rules/CardValue.h"

struct Move {
    int playerID = 0;
    CardValueRef cardValue;

    Move(CardValueRef c, int pID) : playerID(pID), cardValue(std::move(c)) {}
};
