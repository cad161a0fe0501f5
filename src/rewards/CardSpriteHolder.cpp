/*
 * Turns the stored theme numbers into card pictures. The instance getters forward to the static
 * functions, which read the preferences on each call, so a changed choice shows at the next
 * request.
 */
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
    const int count = art::cardBackCount();
    // Without any backs, index 0 would be out of range too.
    if (count <= 0) return nullptr;
    int i = UserPrefs::CardBack();
    if (i < 0 || i >= count) i = 0;
    return art::cardBack(i);
}
