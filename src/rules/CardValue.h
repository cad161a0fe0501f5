#pragma once
// The value of one card: a small value type (suit, rank and the joker flag).
//
// The table's card objects, hands, groups and waste pile share one value per
// card through CardValueRef, so that marking it as a joker is seen by every
// holder; a Round holds plain values and keeps the wild rank itself.
#include <memory>

namespace rules {

class CardValue {
public:
    // Suits: 0 printed joker, 1 Club, 2 Diamond, 3 Heart, 4 Spade.
    // Ranks: 2..10, 11 Jack, 12 Queen, 13 King, 14 Ace; 0 for a printed joker.
    int suit = 0;
    int rank = 0;

    // A new value is never a joker; the deck marks its printed jokers and the
    // cut marks every card of the wild rank.
    constexpr CardValue(int s, int r) : suit(s), rank(r) {}

    constexpr bool isJoker() const { return _isJoker; }
    constexpr void setJoker(bool on) { _isJoker = on; }

    // 0 for any joker (and suit 0), the rank for 2..9, 10 for 10..Ace.
    constexpr int GetPoints() const {
        if (suit == 0 || _isJoker) return 0;
        return rank > 10 ? 10 : rank;
    }

    // Suits differ: 2 when this suit number is greater, else -2.
    // Same suit: 1 when this rank is greater, -1 when smaller, 0 when equal.
    // Only 1 means "same suit and this one is higher".
    constexpr int IsGreterThan(const CardValue& cv) const {
        if (suit != cv.suit) return suit > cv.suit ? 2 : -2;
        if (rank > cv.rank) return 1;
        if (rank < cv.rank) return -1;
        return 0;
    }

    // Same suit and rank; the joker flag is not compared.
    constexpr bool equals(const CardValue& cv) const { return suit == cv.suit && rank == cv.rank; }

private:
    bool _isJoker = false;
};

}  // namespace rules

using CardValue = rules::CardValue;
using CardValueRef = std::shared_ptr<CardValue>;

inline CardValueRef makeCard(int s, int r) { return std::make_shared<CardValue>(s, r); }
