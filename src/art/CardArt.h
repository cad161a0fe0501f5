#pragma once
// Card pictures drawn at start-up: face sets, backs and the wild-joker badge.
// Every face set and every back is drawn once, on first use, and shared
// afterwards.
#include <vector>

#include "art/Raster.h"
#include "engine/Picture.h"

namespace art {

constexpr int kCardWidth = 180;
constexpr int kCardHeight = 252;
constexpr int kFacesPerSet = 53;

// Number of face sets (set 0 is the classic one).
int cardFaceSetCount();

// The 53 faces of one set: 0..12 Club 2..Ace, 13..25 Diamond, 26..38 Heart,
// 39..51 Spade, 52 the printed joker. A set number out of range gives set 0.
std::vector<eng::Sprite> cardFaces(int set);
// One face of a set (index as in cardFaces()), drawing only that picture;
// null for an index out of range.
eng::Sprite cardFace(int set, int index);

// The card backs (at least three).
std::vector<eng::Sprite> cardBacks();

// One back of that list, drawing only that picture; null out of range.
int cardBackCount();
eng::Sprite cardBack(int index);

// Small badge shown in the corner of a wild joker (56 x 56).
eng::Sprite jokerMark();

// Suit symbol as a path: suit 1 Club, 2 Diamond, 3 Heart, 4 Spade; size is
// the symbol's height, (cx, cy) its centre. Empty for any other suit.
Path suitPath(int suit, float cx, float cy, float size, bool upsideDown = false);

}  // namespace art
