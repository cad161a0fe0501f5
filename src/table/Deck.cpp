/*
 * Keeps the stock as a list whose front is the top card, filled and shuffled by the constructor.
 * The list holds shared pointers, so a dealt value is the same object for its next holder, and
 * addToBottom can bring it back. Only dealing reports the new count; code that adds cards must
 * refresh a counter itself.
 */
#include "table/Deck.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Random.h"

Deck::Deck(int deckCount) { createDeck(deckCount); }

void Deck::createDeck(int deckCount) {
    cardValuesList.clear();
    // 54 is 4 suits * 13 ranks + 2 printed jokers, so two decks reserve 108.
    if (deckCount > 0) cardValuesList.reserve(static_cast<size_t>(deckCount) * 54);
    for (int d = 0; d < deckCount; ++d) {
        for (int suit = 1; suit <= 4; ++suit)
            for (int rank = 2; rank <= 14; ++rank) cardValuesList.push_back(makeCard(suit, rank));
        for (int j = 0; j < 2; ++j) {
            auto joker = makeCard(0, 0);
            joker->setJoker(true);
            cardValuesList.push_back(std::move(joker));
        }
    }
    shuffleDeck();
}

void Deck::shuffleDeck() {
    // With no card or one card the loop does not run.
    for (int p = getDeckCount() - 1; p >= 1; --p) {
        int q = eng::Random::range(0, p);
        std::swap(cardValuesList[p], cardValuesList[q]);
    }
}

CardValueRef Deck::dealCardValue() {
    if (cardValuesList.empty()) {
        eng::Log::warning("Deck is empty: no card to deal");
        return nullptr;
    }
    CardValueRef top = std::move(cardValuesList.front());
    cardValuesList.erase(cardValuesList.begin());
    // Called after the erase, so the listener gets the count without the dealt card.
    if (onCountChanged) onCountChanged(getDeckCount());
    return top;
}

void Deck::addToBottom(CardValueRef cv) {
    // Null values are dropped, because setJoker reads each entry without a check.
    if (cv) cardValuesList.push_back(std::move(cv));
}

void Deck::setJoker(const CardValue& cv) {
    for (auto& v : cardValuesList)
        if (v->rank == cv.rank) v->setJoker(true);
}

CardValueRef Deck::showCardValue(int index) const {
    if (index >= 0 && index < getDeckCount()) return cardValuesList[index];
    return makeCard(0, 0);
}
