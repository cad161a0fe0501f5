/*
 * Appends whole decks in a fixed order, so equal counts give equal shoes and a seeded shuffle can
 * be repeated; a count of zero or less gives an empty vector.
 */
#include "rules/Deck.h"

namespace rules {

std::vector<CardValue> newDeckValues(int deckCount) {
    std::vector<CardValue> out;
    if (deckCount > 0) out.reserve(static_cast<size_t>(deckCount) * 54);
    for (int d = 0; d < deckCount; ++d) {
        for (int suit = 1; suit <= 4; ++suit)
            for (int rank = 2; rank <= 14; ++rank) out.emplace_back(suit, rank);
        for (int j = 0; j < 2; ++j) {
            CardValue joker(0, 0);
            joker.setJoker(true);
            out.push_back(joker);
        }
    }
    return out;
}

}  // namespace rules
