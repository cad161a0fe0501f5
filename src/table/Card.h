#pragma once
// One card on the table: the Card component of a card object made from the
// card template (Dealer::cardPrefab). Holds the value, the face-up flag, the
// group holding it in the human's hand, and the picture with its joker mark.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"

// What a card's drag behaviour (the human's drag and drop) does for the
// card: it is switched on and off with the card, and takes the card's
// current parent as the place to return to when the card changes group.
class CardDrag : public eng::Component {
public:
    virtual void savePreviousParrent() = 0;
};

class Card : public eng::ComponentOf<Card> {
public:
    // How far a selected card's picture is raised (local units).
    static constexpr float kSelectRaise = 40.f;

    CardValueRef cardValue;
    bool isFaceUp = false;
    eng::Ref<eng::GameObject> groupParent;  // the group object holding the card, or none
    eng::Ref<eng::Image> card_image;        // the picture child
    eng::Ref<eng::GameObject> jokerImage;   // the joker mark object

    // Shows the face when isFaceUp, else the current back.
    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;

    // Face or back; the picture back in line (local position zero); the
    // joker mark switched on for a wild joker (a joker whose suit is not 0).
    void ViewCard();

    // Raised with the card when it is clicked; the human's seat listens (it
    // toggles the card in its selection). A copy of the card template keeps
    // the template's listeners.
    eng::Event<Card*> OnCardClicked;

    // The click button: reports the click (selectCard).
    void OnClick();
    void selectCard();

    // Records the group holding the card; the drag behaviour takes the
    // card's current parent as the place to return to.
    void saveGroupParent(eng::GameObject* parent);

    // Local scale 0.5 in all axes.
    void scaleDownSize();

    // Helpers for the holders of the card.
    eng::Button* clickButton() const;  // the Button on the card object
    CardDrag* draggable() const;       // the drag behaviour on the card object (may be null)
    void setClickable(bool on);
    void setDraggable(bool on);

private:
    void showPicture();
    // The Draggable found by draggable(), kept so that a card move does not
    // search the components; looked up again once it reads as null.
    mutable eng::Ref<CardDrag> draggable_;
};
