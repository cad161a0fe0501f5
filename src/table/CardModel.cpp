/*
 * Turns a card's suit and rank into a picture from one flat list of faces, and into words for log
 * lines. The pictures are taken from CardSpriteHolder when the component starts, or by the first
 * request if that comes earlier. Later requests read the held list until loadPictures runs again.
 */
#include "table/CardModel.h"

#include "ui/CardSpriteHolder.h"

void CardModel::awake() { instance = this; }

void CardModel::start() { loadPictures(); }

void CardModel::onDestroy() {
    // A newer model may already have taken the pointer, so only the model it still names clears
    // it.
    if (instance == this) instance = nullptr;
}

void CardModel::loadPictures() {
    if (CardSpriteHolder::instance) {
        cardFaces = CardSpriteHolder::instance->GetFaceSprite();
        cardBack = CardSpriteHolder::instance->GetBackSprite();
    } else {
        cardFaces = CardSpriteHolder::chosenFaces();
        cardBack = CardSpriteHolder::chosenBack();
    }
    loaded_ = true;
}

int CardModel::faceIndex(int suite, int rank) {
    if (suite == 0) return 52;
    // Each suit fills 13 places: Club 2 gives 0, Club Ace 12, and Spade Ace 13 * 3 + 14 - 2 = 51,
    // just before the joker at 52.
    if (suite >= 1 && suite <= 4) return 13 * (suite - 1) + rank - 2;
    return -1;
}

eng::Sprite CardModel::getCardFace(int suite, int rank) const {
    // A card shown before the model first ran gets the pictures now.
    if (!loaded_) const_cast<CardModel*>(this)->loadPictures();
    int i = faceIndex(suite, rank);
    if (i < 0 || i >= static_cast<int>(cardFaces.size())) return nullptr;
    return cardFaces[static_cast<size_t>(i)];
}

eng::Sprite CardModel::getCardBack() const {
    if (!loaded_) const_cast<CardModel*>(this)->loadPictures();
    return cardBack;
}

std::string CardModel::getSuit(int i) {
    switch (i) {
        case 1: return "Club";
        case 2: return "Diamond";
        case 3: return "Heart";
        case 4: return "Spade";
        default: return std::to_string(i);
    }
}

std::string CardModel::getRank(int i) {
    switch (i) {
        case 0: return "Joker";
        case 11: return "Jack";
        case 12: return "Queen";
        case 13: return "King";
        case 14: return "Ace";
        case 15: return "<color=red>NC</color>";
        default: return std::to_string(i);
    }
}
