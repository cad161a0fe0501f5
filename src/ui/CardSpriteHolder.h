#pragma once
// The card pictures of the player's chosen theme: the chosen face set and
// the chosen back. cardFace and cardBack mirror the saved choices; the shop
// sets them together with the store.
#include <vector>

#include "engine/Object.h"
#include "engine/Picture.h"

class CardSpriteHolder : public eng::ComponentOf<CardSpriteHolder> {
public:
    static inline CardSpriteHolder* instance = nullptr;
    static inline int cardFace = 0;
    static inline int cardBack = 0;

    void awake() override;  // first one wins; cardFace and cardBack from the store
    void onDestroy() override;

    // The 53 faces of the chosen set: choice 1 gives the second set, ... 6 the
    // seventh; 0 and any other value give the first.
    std::vector<eng::Sprite> GetFaceSprite() const;
    // The chosen back (the first one for a choice that names none).
    eng::Sprite GetBackSprite() const;

    // The same for given choices, and for the saved ones without an instance.
    static std::vector<eng::Sprite> facesFor(int choice);
    static eng::Sprite backFor(int choice);
    static std::vector<eng::Sprite> chosenFaces();
    static eng::Sprite chosenBack();
};
