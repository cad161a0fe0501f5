#pragma once
// Pictures of the menu's coin sources and the shop: the fortune wheel, the
// open chest, the video and shop icons, and the shop's item previews. Each
// picture is drawn on its own first use and shared afterwards.
#include "engine/Picture.h"

namespace art {

constexpr int kWheelSize = 512;
constexpr int kWheelSectors = 12;

// The wheel's disc: twelve coloured sectors, a gold rim with studs and a hub.
// Sector i is centred 30 * i degrees clockwise from the top, so that it sits
// under a pointer at the top when the disc is turned 30 * i degrees the
// other way. The prize labels are drawn over it by the scene.
eng::Sprite wheelDisc();
eng::Sprite wheelPointer();   // 72 x 96, pointing down
eng::Sprite chestOpen();      // 160 x 160, the lid up and coins shining
eng::Sprite chestClosed();    // 160 x 160, the same chest shut
eng::Sprite videoIcon();      // 96 x 96, a play button
eng::Sprite shopIcon();       // 128 x 128, a shopping bag
eng::Sprite lockIcon();       // 48 x 48, a padlock
// A rounded frame of the given line width in a light blue-grey, meant to be
// tinted (a highlight colour multiplies it); clear inside.
eng::Sprite frameRing(int w, int h, int radius, float lineWidth);

// Shop previews, drawn from the game's own art.
eng::Sprite cardFacePreview(int set);   // three cards of the face set, fanned
eng::Sprite cardBackPreview(int back);  // the back, card sized
eng::Sprite backgroundPreview(int index);
eng::Sprite tablePreview(int index);

}  // namespace art
