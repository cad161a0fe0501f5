/*
 * Draws the application icon once on a 512 x 512 canvas and serves every requested size from that
 * one picture. The drawing goes from back to front: felt tile, gold rim, then two cards with their
 * shadows. appIcon() keeps the finished drawing in a function static, so later calls pay only for
 * a copy or a resample.
 */
#include "art/AppIcon.h"

#include <algorithm>

#include "art/CardArt.h"
#include "art/Raster.h"

namespace art {

namespace {

constexpr int kDrawSize = 512;  // drawn once at this size, then scaled

Picture drawIcon() {
    Picture pic(kDrawSize, kDrawSize);
    const float s = kDrawSize;
    const float margin = s * 0.04f, side = s - 2 * margin, corner = s * 0.18f;
    fillRoundedRect(pic, margin, margin, side, side, corner,
                    Paint::radial({s * 0.5f, s * 0.42f}, s * 0.62f, rgb(0x2f9a5e), rgb(0x0e4a2c)));
    // Moving the rim in by 6 and cutting its radius by the same 6 keeps both corner arcs
    // concentric.
    outlineRoundedRect(pic, margin + 6, margin + 6, side - 12, side - 12, corner - 6, 10, rgb(0xe8c35a));

    // Two aces, the heart behind and tilted away to the left, the spade in front.
    const int cardH = static_cast<int>(s * 0.62f);
    // Height leads and width follows the card's proportions: 317 * 180 / 252 gives 226.
    const int cardW = cardH * kCardWidth / kCardHeight;
    const eng::Sprite heart = cardFace(0, 38), spade = cardFace(0, 51);
    // If either face is null, the icon stays a bare tile.
    if (heart && spade) {
        const Picture back = resized(*heart, cardW, cardH);
        const Picture front = resized(*spade, cardW, cardH);
        const int y = static_cast<int>(s * 0.2f);
        const int x0 = static_cast<int>(s * 0.5f) - cardW + static_cast<int>(s * 0.04f);
        // With 226 wide cards, x0 is 50 and x1 is 236, so the cards overlap by 40 pixels.
        const int x1 = static_cast<int>(s * 0.5f) - static_cast<int>(s * 0.04f);
        dropShadow(pic, rasterize(Path().roundedRect(x0, y, cardW, cardH, 14), FillRule::NonZero, kDrawSize, kDrawSize),
                   6, 8, 10, rgb(0x000000, 110));
        blit(pic, back, x0, y - static_cast<int>(s * 0.03f));
        // Must follow the first blit, so that this shadow also falls on the heart.
        dropShadow(pic, rasterize(Path().roundedRect(x1, y, cardW, cardH, 14), FillRule::NonZero, kDrawSize, kDrawSize),
                   6, 8, 10, rgb(0x000000, 130));
        blit(pic, front, x1, y + static_cast<int>(s * 0.03f));
    }
    return pic;
}

}  // namespace

Picture appIcon(int size) {
    static const Picture full = drawIcon();
    // Zero and negative sizes become a 1 x 1 icon.
    size = std::max(1, size);
    if (size == kDrawSize) return full;
    return resized(full, size, size);
}

}  // namespace art
