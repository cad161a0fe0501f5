/*
 * Turns a theme choice into card sprites through two range-checked lookups. The instance getters
 * pass the static mirrors that awake fills; the chosen ones read the store on each call.
 */
#include "ui/CardSpriteHolder.h"

#include <string>

#include "art/CardArt.h"
#include "core/UserPrefs.h"
#include "engine/Log.h"

void CardSpriteHolder::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    cardFace = UserPrefs::CardFace();
    cardBack = UserPrefs::CardBack();
}

void CardSpriteHolder::onDestroy() {
    // A duplicate holder must not clear the pointer to the first one.
    if (instance == this) instance = nullptr;
}

std::vector<eng::Sprite> CardSpriteHolder::GetFaceSprite() const { return facesFor(cardFace); }

eng::Sprite CardSpriteHolder::GetBackSprite() const { return backFor(cardBack); }

std::vector<eng::Sprite> CardSpriteHolder::facesFor(int choice) {
    // Falls back without a warning: with 7 sets, 7 or -1 gives set 0.
    const int set = choice >= 1 && choice < art::cardFaceSetCount() ? choice : 0;
    return art::cardFaces(set);
}

eng::Sprite CardSpriteHolder::backFor(int choice) {
    const int count = art::cardBackCount();
    // With no backs even index 0 is invalid, so callers can get a null sprite.
    if (count <= 0) return nullptr;
    if (choice < 0 || choice >= count) {
        eng::Log::warning("Card back " + std::to_string(choice) + " does not exist; the first back is used");
        choice = 0;
    }
    return art::cardBack(choice);
}

std::vector<eng::Sprite> CardSpriteHolder::chosenFaces() { return facesFor(UserPrefs::CardFace()); }

eng::Sprite CardSpriteHolder::chosenBack() { return backFor(UserPrefs::CardBack()); }
