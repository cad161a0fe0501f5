#include "rewards/CardSpriteHolder.h"

#include "art/CardArt.h"
#include "core/UserPrefs.h"

void CardSpriteHolder::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void CardSpriteHolder::onDestroy() {
    if (instance == this) instance = nullptr;
}

std::vector<eng::Sprite> CardSpriteHolder::GetFaceSprite() const { return chosenFaces(); }

eng::Sprite CardSpriteHolder::GetBackSprite() const { return chosenBack(); }

std::vector<eng::Sprite> CardSpriteHolder::chosenFaces() {
    int set = UserPrefs::CardFace();
    if (set < 0 || set >= art::cardFaceSetCount()) set = 0;
    return art::cardFaces(set);
}

eng::Sprite CardSpriteHolder::chosenBack() {
    auto backs = art::cardBacks();
    if (backs.empty()) return nullptr;
    int i = UserPrefs::CardBack();
    if (i < 0 || i >= static_cast<int>(backs.size())) i = 0;
    return backs[static_cast<size_t>(i)];
}
