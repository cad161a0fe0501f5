#pragma once
// The open waste pile: values and their face-up card objects, top last.
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "rules/CardValue.h"
#include "table/Move.h"

class Card;

class Waste : public eng::ComponentOf<Waste> {
public:
    static inline Waste* instance = nullptr;

    std::vector<CardValueRef> wastePile;            // last element is the top
    std::vector<eng::Ref<Card>> wastePileObjects;   // one card object per value, same order
    eng::Ref<eng::GameObject> wastePileTransform;   // container; target of cards flying to the pile
    // Every card a seat threw this round, in the order they landed (the
    // dealer's turned-up cards are not throws). Kept when the stock is
    // refilled from the pile.
    std::vector<Move> thrown;
    // Raised after a throw has landed on the pile (and is in `thrown`).
    eng::Event<const Move&> cardThrown;

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void onEnable() override;
    void onDestroy() override;

    // Appends the value and a face-up card object (click and drag off).
    void addCard(CardValueRef cardValue);
    // A seat's discard: addCard, then recorded in `thrown` and announced;
    // played on the table's round (unless the round threw it itself, the
    // last card of the seat's declaration).
    void throwCard(CardValueRef cardValue, int playerID);
    // The top value without removing it; nullptr when the pile is empty.
    CardValueRef getCardValue() const;
    // Removes and returns the top value (and its object); nullptr, logged
    // "No More Cards", when the pile is empty.
    CardValueRef drawCard();
    // Seat `seat` draws: drawCard(), played on the table's round.
    CardValueRef drawCard(int seat);
    // Removes and destroys the top card object.
    void removeCard();
    // Marks the pile's cards of cv's rank as jokers and shows their marks.
    void onJokerSelected(CardValueRef cv);
};
