#pragma once
// One group of the human's hand: card objects side by side, a stripe
// coloured by the group's classification, its card points and an add-here
// button shown while cards are selected elsewhere.
#include <vector>

#include "core/Enums.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"

class Card;

class CardGroup : public eng::ComponentOf<CardGroup> {
public:
    std::vector<eng::Ref<Card>> group;  // group order (suit, then rank) after every change
    eng::Ref<eng::Image> stripe;
    Enums::Meld meld = Enums::Meld::None;
    int points = 0;
    eng::Ref<eng::GameObject> addHereButton;
    eng::Ref<eng::Text> pointsText;  // shows points (may be none)

    void onEnable() override;   // listens to User::OnUserSelctCard
    void update() override;     // keeps the stripe as wide as the group
    bool frameWorkIdle() const override;

    // Moves every card of the list, in order, into this group; then updateGroup().
    void addCards(const std::vector<eng::Ref<Card>>& cards);
    void requiredReferences(eng::RequiredRefs& r) override;
    // A card already placed under this group (a drop): updateGroup() and the
    // hand's points.
    void addCard(Card* card);
    // Takes the card out (nothing when it is not here); then updateGroup().
    void removeCard(Card* card);
    // Sort, classify and count; an empty group leaves the hand and is destroyed.
    void updateGroup();
    void SortCards();
    void CheckMeld();
    void CountPoints();
    bool isMeld() const;
    int GetCardsCount() const { return static_cast<int>(group.size()); }

    int getJokersCount() const;
    std::vector<eng::Ref<Card>> getJokersCards() const;
    std::vector<eng::Ref<Card>> getNonJokerCards() const;
    bool hasThisCard(const CardValue& cv) const;
    bool hasDuplicateCards(const CardValue& cv) const;

    // The group's values in group order.
    std::vector<CardValueRef> values() const;

    void OnAddHereClick();
    void OnCardSelectFromThisGroup();

    // Orders two card objects by their values (suit, then rank).
    static bool sort(const eng::Ref<Card>& a, const eng::Ref<Card>& b);

private:
    float stripeWidth() const;  // the stripe's width for the group as it stands
    // Moves one card into the group; `reparent` places its object here first.
    void takeCard(Card* card, bool reparent);
    void pruneDead();
};
