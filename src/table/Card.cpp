/*
 * Turns a card's value and face-up flag into the sprite on its picture child, and passes click and
 * drag settings on to other components of the card object. Setting cardValue or isFaceUp changes
 * nothing on screen by itself; the new look appears once ViewCard runs. A click goes through
 * OnClick and selectCard to the listeners of OnCardClicked.
 */
#include "table/Card.h"

#include <algorithm>

#include "engine/Required.h"
#include "table/CardModel.h"

void Card::awake() {
    draggable_ = go().getComponent<CardDrag>();
    showPicture();
}

void Card::showPicture() {
    eng::Image* img = card_image.get();
    if (!img || !CardModel::instance) return;
    // A face-up card without a value still shows the back.
    if (isFaceUp && cardValue)
        img->sprite = CardModel::instance->getCardFace(cardValue->suit, cardValue->rank);
    else
        img->sprite = CardModel::instance->getCardBack();
}

void Card::ViewCard() {
    showPicture();
    if (eng::Image* img = card_image.get()) img->go().localPosition = {};
    if (cardValue && cardValue->isJoker() && cardValue->suit != 0)
        if (eng::GameObject* mark = jokerImage.get()) mark->setActive(true);
}

void Card::OnClick() { selectCard(); }

void Card::selectCard() { OnCardClicked.raise(this); }

void Card::saveGroupParent(eng::GameObject* parent) {
    groupParent = parent;
    if (CardDrag* d = draggable()) d->savePreviousParrent();
}

void Card::scaleDownSize() { go().localScale = {0.5f, 0.5f, 0.5f}; }

eng::Button* Card::clickButton() const { return go().getComponent<eng::Button>(); }

// setDraggable and saveGroupParent go through here, so both work even if awake found no drag
// behaviour.
CardDrag* Card::draggable() const {
    if (CardDrag* d = draggable_.get()) return d;
    CardDrag* d = go().getComponent<CardDrag>();
    draggable_ = d;
    return d;
}

void Card::setClickable(bool on) {
    if (eng::Button* b = clickButton()) b->setEnabled(on);
}

void Card::setDraggable(bool on) {
    if (CardDrag* d = draggable()) d->setEnabled(on);
}

void Card::requiredReferences(eng::RequiredRefs& r) {
    r("card_image", card_image)("jokerImage", jokerImage);
}
