#pragma once
// The closed stock of one round: an ordered list of card values.
#include <functional>
#include <vector>

#include "rules/CardValue.h"
#include "table/TableSettings.h"

class Deck {
public:
    // Element 0 is the top card, dealt next; values are added at the bottom (end).
    std::vector<CardValueRef> cardValuesList;

    // Called with the new number of values after every deal. The dealer
    // installs it to keep its counter label current; empty means nobody listens.
    static inline TableSetting<std::function<void(int)>, &TableSettings::stockCountChanged> onCountChanged;

    // Builds and shuffles deckCount decks.
    explicit Deck(int deckCount);
    // Holds this shoe as it lies, element 0 on top (a round's shuffled
    // shoe); only printed jokers are jokers.
    explicit Deck(const std::vector<CardValue>& shoe);

    // Clears the list, then holds the values of rules::newDeckValues (per
    // deck suits 1..4 with ranks 2..14 each, then two printed jokers); then
    // shuffles.
    void createDeck(int deckCount);

    // rules::sattoloShuffle drawing from the shared generator: a Round dealt
    // with the same numbers holds the same stock.
    void shuffleDeck();

    int getDeckCount() const { return static_cast<int>(cardValuesList.size()); }
    bool hasCardValues() const { return getDeckCount() > 0; }

    // Removes and returns the top value and reports the new count through
    // onCountChanged. An empty deck logs a warning and returns nullptr.
    CardValueRef dealCardValue();

    // Appends a value at the bottom of the stock.
    void addToBottom(CardValueRef cv);

    // Marks every value of cv's rank (all suits) as a joker.
    void setJoker(const CardValue& cv);

    // The value at index, or a new value (suit 0, rank 0) outside the list.
    CardValueRef showCardValue(int index) const;
};
