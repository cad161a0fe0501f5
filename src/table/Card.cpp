#include "table/Card.h"

#include <algorithm>

#include "human/Draggable.h"
#include "human/User.h"
#include "table/CardModel.h"

void Card::awake() {
    draggable_ = go().getComponent<Draggable>();
    showPicture();
}

void Card::showPicture() {
    eng::Image* img = card_image.get();
    if (!img || !CardModel::instance) return;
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

void Card::selectCard() {
    User* user = User::instance;
    if (!user) return;
    eng::GameObject* pic = card_image ? card_image->gameObject() : nullptr;
    if (user->isSelected(this)) {
        user->removeSelectedCards(this);
        if (pic) pic->localPosition.y -= kSelectRaise;
    } else {
        user->releaseDrawnCardFor(this);
        user->addSelectedCards(this);
        if (pic) pic->localPosition.y += kSelectRaise;
    }
}

void Card::saveGroupParent(eng::GameObject* parent) {
    groupParent = parent;
    if (Draggable* d = draggable()) d->savePreviousParrent();
}

void Card::scaleDownSize() { go().localScale = {0.5f, 0.5f, 0.5f}; }

eng::Button* Card::clickButton() const { return go().getComponent<eng::Button>(); }

Draggable* Card::draggable() const {
    if (Draggable* d = draggable_.get()) return d;
    Draggable* d = go().getComponent<Draggable>();
    draggable_ = d;
    return d;
}

void Card::setClickable(bool on) {
    if (eng::Button* b = clickButton()) b->setEnabled(on);
}

void Card::setDraggable(bool on) {
    if (Draggable* d = draggable()) d->setEnabled(on);
}
