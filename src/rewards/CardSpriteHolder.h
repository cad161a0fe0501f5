#pragma once
// The card pictures of the player's chosen theme: the chosen face set and
// the chosen back, clamped to the sets that exist.
#include <vector>

#include "engine/Object.h"
#include "engine/Picture.h"

class CardSpriteHolder : public eng::ComponentOf<CardSpriteHolder> {
public:
    static inline CardSpriteHolder* instance = nullptr;

    void awake() override;  // first one wins; a later one removes its own object
    void onDestroy() override;

    // The 53 faces of face set UserPrefs::CardFace() (0 when out of range).
    std::vector<eng::Sprite> GetFaceSprite() const;
    // Back number UserPrefs::CardBack() (0 when out of range).
    eng::Sprite GetBackSprite() const;

    // The same choices without an instance.
    static std::vector<eng::Sprite> chosenFaces();
    static eng::Sprite chosenBack();
};
