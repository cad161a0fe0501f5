/*
 * Keeps the stock as a list of shared card values, dealt from the front and refilled at the end.
 * It is either built and shuffled here or laid out from a given shoe in unchanged order. Dealing
 * is the one operation that reports the new count; after building or adding, the caller must
 * update any display itself.
 */
#include "table/Deck.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Random.h"
#include "rules/Deck.h"

Deck::Deck(int deckCount) { createDeck(deckCount); }

Deck::Deck(const std::vector<CardValue>& shoe) {
    cardValuesList.reserve(shoe.size());
    for (const CardValue& v : shoe) {
        // Each card becomes a new value, so joker marks set during play do not reach the shoe
        // passed in.
        CardValueRef c = makeCard(v.suit, v.rank);
        c->setJoker(v.suit == 0);
        cardValuesList.push_back(std::move(c));
    }
}

void Deck::createDeck(int deckCount) {
    cardValuesList.clear();
    const std::vector<CardValue> values = rules::newDeckValues(deckCount);
    cardValuesList.reserve(values.size());
    for (const CardValue& v : values) cardValuesList.push_back(std::make_shared<CardValue>(v));
    shuffleDeck();
}

void Deck::shuffleDeck() { rules::sattoloShuffle(cardValuesList, eng::Random::range); }

CardValueRef Deck::dealCardValue() {
    if (cardValuesList.empty()) {
        eng::Log::warning("Deck is empty: no card to deal");
        return nullptr;
    }
    // Moved out before the erase, which shifts the others forward and keeps their order.
    CardValueRef top = std::move(cardValuesList.front());
    cardValuesList.erase(cardValuesList.begin());
    if (onCountChanged) onCountChanged(getDeckCount());
    return top;
}

void Deck::addToBottom(CardValueRef cv) {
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
