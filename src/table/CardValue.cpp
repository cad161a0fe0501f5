/*
 * Works out a card's points and compares two cards, by suit number before rank.
 */
#include "table/CardValue.h"

int CardValue::GetPoints() const {
    if (suit == 0 || _isJoker) return 0;
    return rank > 10 ? 10 : rank;
}

int CardValue::IsGreterThan(const CardValue& cv) const {
    if (suit != cv.suit) return suit > cv.suit ? 2 : -2;
    if (rank > cv.rank) return 1;
    if (rank < cv.rank) return -1;
    return 0;
}
