/*
 * Draws the playing cards from vector shapes: faces in several colour styles, a printed joker,
 * patterned backs and a small joker star. Suit shapes are built in a unit box and placed by
 * suitPath; buildFace and buildBack then stack paper, pattern, symbols and frames in one picture,
 * so drawing order decides what covers what. Faces are numbered suit by suit, thirteen ranks from
 * 2 to ace, with the joker last. The public functions check the index, take a lock and keep the
 * sprite they get from later() in a static cache, so a repeated request reuses the same slot.
 */
#include "art/CardArt.h"

#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <numbers>
#include <string>

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int W = kCardWidth;
constexpr int H = kCardHeight;
// Corner radius shared by paper() and buildBack(), so fronts and backs keep the same outline.
constexpr float kRadius = 14.f;

// ---- suit shapes in a unit box (height 1, centred on the origin) ----------

Path unitHeart() {
    Path p;
    // y grows downwards, so +0.5 is the bottom tip and -0.5 the top of the lobes. The last three
    // curves mirror the first three in x; change them in pairs or the heart becomes lopsided.
    p.moveTo(0, 0.5f);
    p.cubicTo(-0.12f, 0.36f, -0.5f, 0.12f, -0.5f, -0.19f);
    p.cubicTo(-0.5f, -0.39f, -0.36f, -0.5f, -0.245f, -0.5f);
    p.cubicTo(-0.12f, -0.5f, -0.035f, -0.42f, 0, -0.3f);
    p.cubicTo(0.035f, -0.42f, 0.12f, -0.5f, 0.245f, -0.5f);
    p.cubicTo(0.36f, -0.5f, 0.5f, -0.39f, 0.5f, -0.19f);
    p.cubicTo(0.5f, 0.12f, 0.12f, 0.36f, 0, 0.5f);
    return p.close();
}

Path unitStem() {
    Path p;
    p.moveTo(-0.04f, 0.12f);
    p.quadTo(-0.05f, 0.38f, -0.21f, 0.5f);
    p.lineTo(0.21f, 0.5f);
    p.quadTo(0.05f, 0.38f, 0.04f, 0.12f);
    return p.close();
}

Path unitSpade() {
    Path p;
    // The negative y scale turns the heart over. Its tip moves from 0.5 to 0.5 * -0.74 - 0.125 =
    // -0.495 and its lobes from -0.5 to 0.245, which leaves room for the stem down to 0.5.
    p.append(unitHeart(), Affine::scale(1.0f, -0.74f).then(Affine::translate(0, -0.125f)));
    p.append(unitStem());
    return p;
}

Path unitClub() {
    Path p;
    const float r = 0.215f;
    p.circle(0, -0.27f, r);
    p.circle(-0.252f, 0.065f, r);
    p.circle(0.252f, 0.065f, r);
    // Fills the gap between the three leaves. The parts overlap, so an even-odd fill would punch
    // holes where they meet.
    p.circle(0, 0.0f, 0.13f);
    p.append(unitStem());
    return p;
}

Path unitDiamond() {
    Path p;
    p.moveTo(0, -0.5f);
    // The control points lie slightly inside the straight edges, which gives the diamond gently
    // hollow sides.
    p.quadTo(0.17f, -0.21f, 0.38f, 0);
    p.quadTo(0.17f, 0.21f, 0, 0.5f);
    p.quadTo(-0.17f, 0.21f, -0.38f, 0);
    p.quadTo(-0.17f, -0.21f, 0, -0.5f);
    return p.close();
}

// ---- styles -------------------------------------------------------------

struct FaceStyle {
    const char* name;
    Rgba paperTop, paperBottom, border;
    std::array<Rgba, 4> suit;        // club, diamond, heart, spade
    std::array<Rgba, 3> courtTint;   // J, Q, K panel backgrounds
    Rgba gold;
    Rgba courtLine;                  // fine lines in the court panels
    Font rankFont, courtFont;
    // A value above 40 also switches cornerIndex() and numberFace() to their jumbo measurements.
    float indexHeight;               // ink height of the corner rank
    float indexSuit;                 // height of the corner suit symbol
    // Read by drawPip(), so it affects number pips and the small marks beside a court letter,
    // while corner symbols stay flat.
    bool glossyPips;
    // The default lets rows of the style table leave this field out.
    bool innerFrame = false;         // a fine gold line inside the card's edge
};

// The position of a row is the set number used by callers and in sprite names, so new styles
// belong at the end. The table is built once on the first call and not changed afterwards, so
// references into it stay valid.
const std::vector<FaceStyle>& styles() {
    static const std::vector<FaceStyle> s = {
        {"classic", rgb(0xFFFFFF), rgb(0xF3F3F1), rgb(0xAFAFAF),
         {rgb(0x1A1A1A), rgb(0xD11F2C), rgb(0xD11F2C), rgb(0x1A1A1A)},
         {rgb(0xDCEEF6), rgb(0xF6E6EF), rgb(0xFFF1CC)}, rgb(0xC99A2E), rgb(0x3B4A6B),
         Font::SansBold, Font::SerifBold, 36, 26, false},
        {"four-colour", rgb(0xFFFFFF), rgb(0xF2F4F2), rgb(0xAAB0AA),
         {rgb(0x1C8A3A), rgb(0x1D5BC8), rgb(0xD11F2C), rgb(0x1A1A1A)},
         {rgb(0xDCEEF6), rgb(0xF6E6EF), rgb(0xFFF1CC)}, rgb(0xC99A2E), rgb(0x3B4A6B),
         Font::SansBold, Font::SansBold, 36, 26, false},
        {"vintage", rgb(0xFBF4E2), rgb(0xEEE1C3), rgb(0x9E8757),
         {rgb(0x262C44), rgb(0xA1142C), rgb(0xA1142C), rgb(0x262C44)},
         {rgb(0xEFE2C2), rgb(0xF1DDCB), rgb(0xF3E6B8)}, rgb(0xB08A3E), rgb(0x5A4426),
         Font::SerifBold, Font::SerifBold, 36, 26, false},
        {"jumbo", rgb(0xFFFFFF), rgb(0xF4F4F4), rgb(0xA0A0A0),
         {rgb(0x1C8A3A), rgb(0x1D5BC8), rgb(0xD8182A), rgb(0x111111)},
         {rgb(0xE3F2E6), rgb(0xE4ECFA), rgb(0xFFF0D0)}, rgb(0xCB9B2B), rgb(0x333333),
         Font::SansBold, Font::SansBold, 46, 30, false},
        {"midnight", rgb(0x2D3344), rgb(0x1B1F2A), rgb(0x6A7391),
         {rgb(0xEDEFF5), rgb(0xFF5C70), rgb(0xFF5C70), rgb(0xEDEFF5)},
         {rgb(0x38445F), rgb(0x4A3850), rgb(0x4A4330)}, rgb(0xE9C35B), rgb(0xB9C3DD),
         Font::SansBold, Font::SerifBold, 36, 26, true},
        {"royal", rgb(0xFFFDF6), rgb(0xF7EED6), rgb(0xC9A13B),
         {rgb(0x151515), rgb(0xB3102A), rgb(0xB3102A), rgb(0x151515)},
         {rgb(0xDCE4F7), rgb(0xF4DCE4), rgb(0xF9E7B0)}, rgb(0xC79A26), rgb(0x6B4E12),
         Font::SerifBold, Font::SerifBold, 36, 26, true, true},
        {"pastel", rgb(0xF8FBFF), rgb(0xE9F1F8), rgb(0x9CB4C8),
         {rgb(0x23806B), rgb(0xE07B2E), rgb(0xD8436B), rgb(0x3A4790)},
         {rgb(0xDDF2EC), rgb(0xFBE3EA), rgb(0xFDEFD6)}, rgb(0xD0A43C), rgb(0x4A5A78),
         Font::SansBold, Font::SansBold, 36, 26, false},
    };
    return s;
}

// Indexed by rank - 2, with the ace last as rank 14.
const char* kRankText[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
const char* kSuitName[] = {"Club", "Diamond", "Heart", "Spade"};

// Example: set 1, face 25 gives suit 25 / 13 = 1 and rank 25 % 13 = 12, so "face1_Diamond_A".
std::string faceName(int set, int i) {
    // The joker has to be handled before the division: index 52 would give suit 4, past the end of
    // kSuitName.
    if (i == kFacesPerSet - 1) return "face" + std::to_string(set) + "_Joker";
    return "face" + std::to_string(set) + "_" + kSuitName[i / 13] + "_" + kRankText[i % 13];
}

// Fills a mask and its copy turned about the card centre.
void fillBoth(Picture& pic, const Mask& m, const Paint& paint) {
    fillMask(pic, m, paint);
    // The turn is about the centre of the W x H card, not of the mask, so the mask must already be
    // in card coordinates. A mark at the top left comes out upside down at the bottom right.
    fillMask(pic, rotated180(m, W, H), paint);
}

void paper(Picture& pic, const FaceStyle& st) {
    Path card;
    card.roundedRect(0.5f, 0.5f, W - 1.f, H - 1.f, kRadius);
    fill(pic, card, Paint::linear({0, 0}, {0, static_cast<float>(H)}, st.paperTop, st.paperBottom));
    outlineRoundedRect(pic, 0.5f, 0.5f, W - 1.f, H - 1.f, kRadius, 2.f, st.border);
    // The gold line lies 4 pixels further in than the border, so its radius is 4 smaller and the
    // corners stay concentric.
    if (st.innerFrame) outlineRoundedRect(pic, 4.5f, 4.5f, W - 9.f, H - 9.f, kRadius - 4, 1.5f, st.gold);
}

// Takes suits from 0 to 3 as the style table does; suitPath() counts from 1, hence the + 1.
void drawPip(Picture& pic, int suit, float cx, float cy, float size, bool down, const FaceStyle& st) {
    Path p = suitPath(suit + 1, cx, cy, size, down);
    Rgba c = st.suit[suit];
    if (st.glossyPips) {
        // Reverses the gradient for a turned pip, so its light end stays at the symbol's own top.
        // With size 30 and down set, the light end is at cy + 15 and the dark end at cy - 15.
        float dir = down ? -1.f : 1.f;
        fill(pic, p, Paint::linear({cx, cy - dir * size / 2}, {cx, cy + dir * size / 2}, shade(c, 0.25f), shade(c, -0.15f)));
    } else {
        fill(pic, p, c);
    }
}

void cornerIndex(Picture& pic, int suit, const std::string& rank, const FaceStyle& st) {
    const float cx = st.indexHeight > 40 ? 27.f : 24.f;
    const float top = 11.f;
    const float maxW = st.indexHeight > 40 ? 48.f : 36.f;
    // Asks for a font size larger than the wanted ink height, about 49.3 for a height of 36. The
    // result is then measured, because fonts fill their size differently.
    Mask rm = textMask(rank, st.indexHeight / 0.73f, st.rankFont);
    if (!rm.empty()) {
        // Up to 8 percent too tall is tolerated; beyond that, for instance above 38.88 for a
        // height of 36, both directions shrink by the same factor.
        if (rm.h > st.indexHeight * 1.08f) rm = scaledMask(rm, st.indexHeight / rm.h, st.indexHeight / rm.h);
        // Squeezes the width alone, so a wide rank such as "10" keeps the same height as the
        // others.
        if (rm.w > maxW) rm = scaledMask(rm, maxW / rm.w, 1.f);
        rm.x0 = static_cast<int>(std::lround(cx - rm.w / 2.f));
        rm.y0 = static_cast<int>(top);
        fillBoth(pic, rm, st.suit[suit]);
    }
    // The symbol hangs 6 pixels below the nominal rank height, not the measured one, so it sits at
    // the same height for every rank of a style. Standard: 11 + 36 + 6 + 13 = 66; jumbo: 11 + 46 +
    // 6 + 15 = 78.
    float sy = top + st.indexHeight + 6 + st.indexSuit / 2;
    Path s = suitPath(suit + 1, cx, sy, st.indexSuit);
    fillBoth(pic, rasterize(s, FillRule::Union, W, H), st.suit[suit]);
}

// Pip centres for ranks 2..10 as (column, row) with columns 0..2 and rows 0..1.
std::vector<Pt> pipLayout(int rank) {
    const float L = 0, C = 1, R = 2;
    std::vector<Pt> p;
    auto col = [&](float c, std::initializer_list<float> rows) {
        for (float r : rows) p.push_back({c, r});
    };
    switch (rank) {
        case 2: col(C, {0, 1}); break;
        case 3: col(C, {0, 0.5f, 1}); break;
        case 4: col(L, {0, 1}); col(R, {0, 1}); break;
        case 5: col(L, {0, 1}); col(R, {0, 1}); col(C, {0.5f}); break;
        case 6: col(L, {0, 0.5f, 1}); col(R, {0, 0.5f, 1}); break;
        // The single middle pip sits at 0.25, halfway between the first two rows, and has no
        // partner below.
        case 7: col(L, {0, 0.5f, 1}); col(R, {0, 0.5f, 1}); col(C, {0.25f}); break;
        case 8: col(L, {0, 0.5f, 1}); col(R, {0, 0.5f, 1}); col(C, {0.25f, 0.75f}); break;
        case 9: col(L, {0, 1 / 3.f, 2 / 3.f, 1}); col(R, {0, 1 / 3.f, 2 / 3.f, 1}); col(C, {0.5f}); break;
        // 1/6 is halfway between the rows at 0 and 1/3, and 5/6 is its mirror image, so the middle
        // pips fall in the gaps between side rows.
        case 10: col(L, {0, 1 / 3.f, 2 / 3.f, 1}); col(R, {0, 1 / 3.f, 2 / 3.f, 1}); col(C, {1 / 6.f, 5 / 6.f}); break;
        default: break;
    }
    return p;
}

void numberFace(Picture& pic, int suit, int rank, const FaceStyle& st) {
    const bool jumbo = st.indexHeight > 40;
    // Jumbo moves the side columns in from 29 to 24 pixels off the centre, which clears space for
    // the larger corner index.
    const float colX[3] = {jumbo ? 66.f : 61.f, 90.f, jumbo ? 114.f : 119.f};
    // Taking the bottom as H - top keeps the rows symmetric about the card's middle.
    const float top = jumbo ? 44.f : 42.f, bottom = H - top;
    float size = jumbo ? 28.f : 33.f;
    // The 9 and 10 have four rows in the side columns, so their pips are slightly smaller to keep
    // them apart.
    if (rank >= 9) size -= 3;
    for (Pt cell : pipLayout(rank)) {
        float x = colX[static_cast<int>(cell.x)];
        float y = top + (bottom - top) * cell.y;
        // Pips below the middle row are turned. A pip at exactly 0.5 stays upright, such as the
        // centre pip of the 5.
        drawPip(pic, suit, x, y, size, cell.y > 0.5f, st);
    }
}

void aceFace(Picture& pic, int suit, const FaceStyle& st) {
    Rgba c = st.suit[suit];
    Path ring;
    ring.circle(90, 126, 64).circle(90, 126, 61);
    // Even-odd filling of two concentric circles leaves the band between them, here from radius 61
    // to 64.
    fill(pic, ring, withAlpha(c, 0.22f), FillRule::EvenOdd);
    Path ring2;
    ring2.circle(90, 126, 56).circle(90, 126, 55);
    fill(pic, ring2, withAlpha(st.gold, 0.55f), FillRule::EvenOdd);
    Path p = suitPath(suit + 1, 90, 126, 88);
    Mask m = rasterize(p, FillRule::Union, W, H);
    dropShadow(pic, m, 0, 2, 2, Rgba{0, 0, 0, 40});
    // The gradient ends match the symbol's extent: height 88 centred on 126 runs from 82 to 170.
    fillMask(pic, m, Paint::linear({90, 82}, {90, 170}, shade(c, 0.12f), shade(c, -0.12f)));
    // A small highlight inside the symbol.
    Path gloss;
    gloss.ellipse(72, 104, 8, 12);
    // Rotation is about the origin, so the ellipse is moved there, tilted by half a radian and
    // moved back. Rotating it in place would swing it away from the symbol.
    Mask g = rasterize(gloss.transformed(Affine::translate(-72, -104)
                                             .then(Affine::rotate(0.5f))
                                             .then(Affine::translate(72, 104))),
                       FillRule::Union, W, H);
    Mask clipped = g;
    // Multiplies the highlight's coverage by the symbol's, so nothing shows outside the symbol and
    // its soft edges are kept. The loop runs in the mask's own pixels; adding x0 and y0 turns them
    // into the card coordinates that m is read in.
    for (int y = 0; y < clipped.h; ++y)
        for (int x = 0; x < clipped.w; ++x) clipped.cov[y * clipped.w + x] *= m.at(x + g.x0, y + g.y0);
    fillMask(pic, clipped, Rgba{255, 255, 255, 70});
}

// ---- court cards --------------------------------------------------------

constexpr float kPanelX = 44, kPanelY = 24, kPanelW = 92, kPanelH = 204;

void courtPattern(Picture& pic, int courtIndex, const FaceStyle& st, Rgba c) {
    // A separate layer lets the pattern run past the panel and be cut to shape without touching
    // the paper already in pic.
    Picture layer(W, H);
    Rgba tint = st.courtTint[courtIndex];
    fillRect(layer, kPanelX, kPanelY, kPanelW, kPanelH, tint);
    Rgba line = withAlpha(mix(tint, c, 0.5f), 0.35f);
    if (courtIndex == 0) {  // Jack: diagonal stripes
        Path s;
        // A stripe moves right by kPanelH as it rises, so the first one starts that far left of
        // the panel, at 44 - 204 = -160. Starting at the panel's edge would leave the upper left
        // corner bare.
        for (float x = kPanelX - kPanelH; x < kPanelX + kPanelW; x += 12) {
            s.moveTo(x, kPanelY + kPanelH).lineTo(x + kPanelH, kPanelY);
        }
        stroke(layer, s, 3.f, line);
    } else if (courtIndex == 1) {  // Queen: dots
        Path d;
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 9; ++i) {
                // Odd rows shift by half the spacing of 11. The last dots overrun the panel, for
                // example at x = 44 + 6 + 88 + 5.5 = 143.5 against an edge at 136, and are cut by
                // the clip below.
                float x = kPanelX + 6 + i * 11 + (j % 2) * 5.5f, y = kPanelY + 5 + j * 11;
                d.circle(x, y, 2.2f);
            }
        fill(layer, d, line);
    } else {  // King: small lattice of diamonds
        Path d;
        for (int j = 0; j < 18; ++j)
            for (int i = 0; i < 8; ++i) {
                float x = kPanelX + 6 + i * 12 + (j % 2) * 6, y = kPanelY + 6 + j * 12;
                d.polygon({{x, y - 4}, {x + 3, y}, {x, y + 4}, {x - 3, y}});
            }
        fill(layer, d, line);
    }
    Path panel;
    panel.roundedRect(kPanelX, kPanelY, kPanelW, kPanelH, 8);
    clipToMask(layer, rasterize(panel, FillRule::Union, W, H));
    blit(pic, layer, 0, 0);
}

void crownKing(Picture& pic, float cx, float y, const FaceStyle& st, Rgba c) {
    Path crown;
    crown.moveTo(cx - 22, y + 26);
    crown.lineTo(cx - 25, y + 4);
    crown.lineTo(cx - 12, y + 16);
    crown.lineTo(cx, y);
    crown.lineTo(cx + 12, y + 16);
    crown.lineTo(cx + 25, y + 4);
    crown.lineTo(cx + 22, y + 26);
    crown.close();
    Mask m = rasterize(crown, FillRule::Union, W, H);
    fillMask(pic, m, Paint::linear({cx, y}, {cx, y + 26}, shade(st.gold, 0.35f), shade(st.gold, -0.15f)));
    stroke(pic, crown, 1.4f, shade(st.gold, -0.45f));
    // The band covers the lower edge of the crown at y + 26, so it has to be drawn after the
    // crown's outline.
    fillRoundedRect(pic, cx - 23, y + 24, 46, 7, 2, shade(st.gold, -0.2f));
    for (float dx : {-25.f, 0.f, 25.f}) {
        // The outer points of the crown are 4 pixels lower than the middle one; the balls must
        // follow if those points move.
        float ty = dx == 0 ? y : y + 4;
        fillCircle(pic, cx + dx, ty, 3.4f, shade(st.gold, 0.2f));
        stroke(pic, Path().circle(cx + dx, ty, 3.4f), 1.f, shade(st.gold, -0.45f));
    }
    for (float dx : {-13.f, 0.f, 13.f}) fillCircle(pic, cx + dx, y + 27.5f, 2.3f, c);
}

void tiaraQueen(Picture& pic, float cx, float y, const FaceStyle& st, Rgba c) {
    Path t;
    t.moveTo(cx - 24, y + 26);
    t.cubicTo(cx - 26, y + 12, cx - 14, y + 6, cx - 8, y + 12);
    t.cubicTo(cx - 6, y + 2, cx + 6, y + 2, cx + 8, y + 12);
    t.cubicTo(cx + 14, y + 6, cx + 26, y + 12, cx + 24, y + 26);
    t.close();
    Mask m = rasterize(t, FillRule::Union, W, H);
    fillMask(pic, m, Paint::linear({cx, y}, {cx, y + 26}, shade(st.gold, 0.35f), shade(st.gold, -0.15f)));
    stroke(pic, t, 1.4f, shade(st.gold, -0.45f));
    fillRoundedRect(pic, cx - 25, y + 24, 50, 6, 3, shade(st.gold, -0.2f));
    // pearls along the top and a jewel in the middle
    for (int i = 0; i < 5; ++i) {
        // The angles run from 0.15 to 0.85 of pi, symmetric about the top. The third pearl, i = 2,
        // has angle pi / 2 and lands at (cx, y + 4).
        float a = kPi * (0.15f + 0.175f * i);
        float px = cx - std::cos(a) * 22, py = y + 20 - std::sin(a) * 16;
        fillCircle(pic, px, py, 2.6f, Rgba{250, 250, 245, 255});
        stroke(pic, Path().circle(px, py, 2.6f), 0.8f, shade(st.gold, -0.45f));
    }
    fill(pic, Path().polygon({{cx, y + 10}, {cx + 5, y + 17}, {cx, y + 24}, {cx - 5, y + 17}}), c);
    fillCircle(pic, cx - 14, y + 27, 1.8f, c);
    fillCircle(pic, cx + 14, y + 27, 1.8f, c);
}

void capJack(Picture& pic, float cx, float y, const FaceStyle& st, Rgba c) {
    // A soft cap with a brim and a long feather.
    Path feather;
    // The feather comes first because its root at (cx + 6, y + 16) lies inside the cap, which then
    // hides it.
    feather.moveTo(cx + 6, y + 16);
    feather.cubicTo(cx + 14, y - 4, cx + 30, y - 2, cx + 32, y + 2);
    feather.cubicTo(cx + 24, y + 2, cx + 16, y + 8, cx + 6, y + 16);
    feather.close();
    fill(pic, feather, Paint::linear({cx + 6, y + 16}, {cx + 32, y}, shade(st.gold, -0.1f), shade(st.gold, 0.5f)));
    stroke(pic, Path().moveTo(cx + 7, y + 15).quadTo(cx + 18, y + 4, cx + 31, y + 2), 1.f, shade(st.gold, -0.45f));
    Path cap;
    cap.moveTo(cx - 22, y + 24);
    cap.cubicTo(cx - 22, y + 6, cx + 20, y + 2, cx + 22, y + 24);
    cap.close();
    Mask m = rasterize(cap, FillRule::Union, W, H);
    fillMask(pic, m, Paint::linear({cx, y + 4}, {cx, y + 24}, shade(c, 0.3f), c));
    stroke(pic, Path().moveTo(cx - 10, y + 12).quadTo(cx, y + 7, cx + 12, y + 11), 1.2f, withAlpha(shade(c, 0.55f), 0.8f));
    fillRoundedRect(pic, cx - 26, y + 22, 52, 8, 4, Paint::linear({cx, y + 22}, {cx, y + 30}, shade(st.gold, 0.3f), shade(st.gold, -0.2f)));
    for (float dx : {-14.f, 0.f, 14.f}) fillCircle(pic, cx + dx, y + 26, 2.2f, c);
}

// court is 0 for jack, 1 for queen and 2 for king. The upper half is finished first and then
// copied turned round, so what belongs to both halves goes before the copy, and what spans the
// middle or surrounds the panel goes after it.
void courtFace(Picture& pic, int suit, int court, const FaceStyle& st) {
    Rgba c = st.suit[suit];
    courtPattern(pic, court, st, c);
    const float cx = 90;
    // upper half: ornament, big letter and a suit symbol on either side
    float oy = kPanelY + 10;
    if (court == 0) capJack(pic, cx, oy, st, c);
    if (court == 1) tiaraQueen(pic, cx, oy, st, c);
    if (court == 2) crownKing(pic, cx, oy, st, c);
    const char* letter = court == 0 ? "J" : court == 1 ? "Q" : "K";
    Mask lm = placedText(letter, cx, kPanelY + 74, 52, st.courtFont, 0, 42);
    if (!lm.empty()) {
        dropShadow(pic, lm, 1, 2, 1, Rgba{0, 0, 0, 60});
        fillMask(pic, lm, c);
    }
    drawPip(pic, suit, kPanelX + 14, kPanelY + 74, 16, false, st);
    drawPip(pic, suit, kPanelX + kPanelW - 14, kPanelY + 74, 16, false, st);
    // lower half: the same picture turned about the card's centre
    int half = static_cast<int>(kPanelH / 2);
    copyRotated180(pic, static_cast<int>(kPanelX), static_cast<int>(kPanelY), static_cast<int>(kPanelW), half,
                   static_cast<int>(W - kPanelX - kPanelW), static_cast<int>(H - kPanelY - half));
    // centre divider with a small ornament
    drawLine(pic, {kPanelX + 8, H / 2.f}, {kPanelX + kPanelW - 8, H / 2.f}, 1.5f, st.gold);
    // Drawn after the copy, because the symbol straddles the middle line and its upper part would
    // otherwise be repeated upside down over the lower.
    fill(pic, suitPath(suit + 1, cx, H / 2.f, 13), c);
    // frame
    Path frame;
    frame.roundedRect(kPanelX, kPanelY, kPanelW, kPanelH, 8);
    frame.roundedRect(kPanelX + 2.5f, kPanelY + 2.5f, kPanelW - 5, kPanelH - 5, 6);
    // Even-odd leaves just the 2.5 pixel band between the two rectangles, so the picture inside
    // stays visible.
    fill(pic, frame, c, FillRule::EvenOdd);
    outlineRoundedRect(pic, kPanelX + 5, kPanelY + 5, kPanelW - 10, kPanelH - 10, 4, 1.2f, st.gold);
}

// ---- the printed joker --------------------------------------------------

void jokerFace(Picture& pic, const FaceStyle& st) {
    const Rgba colors[5] = {rgb(0xE0262F), rgb(0x2163D6), rgb(0x1E9A45), rgb(0xF08A12), rgb(0x8A2BC4)};
    const char* letters[5] = {"J", "O", "K", "E", "R"};
    // Dark means an average channel below 110. The midnight paper sums to 45 + 51 + 68 = 164,
    // below 330, so the letters are lightened; white paper gives 765.
    const bool darkPaper = st.paperTop.r + st.paperTop.g + st.paperTop.b < 3 * 110;
    for (int i = 0; i < 5; ++i) {
        Mask m = placedText(letters[i], 20, 20 + i * 17.5f, 20, Font::SansBold, 0, 14.5f);
        fillBoth(pic, m, darkPaper ? shade(colors[i], 0.45f) : colors[i]);
    }
    fillBoth(pic, rasterize(Path().star(20, 112, 9, 4, 5), FillRule::Union, W, H), rgb(0xF2B705));

    // Panel with a sunburst
    Picture layer(W, H);
    Path panel;
    panel.roundedRect(kPanelX, kPanelY, kPanelW, kPanelH, 10);
    fillRect(layer, kPanelX, kPanelY, kPanelW, kPanelH,
             Paint::radial({90, 110}, 120, rgb(0xFFF6C8), rgb(0xFFD86B)));
    Path rays;
    // Paints every second one of 24 slices, giving twelve rays of 15 degrees. Their length of 260
    // reaches beyond the farthest panel corner, about 127 away, and the clip trims the excess.
    for (int i = 0; i < 24; i += 2) {
        float a0 = 2 * kPi * i / 24, a1 = 2 * kPi * (i + 1) / 24;
        rays.polygon({{90, 110}, {90 + 260 * std::cos(a0), 110 + 260 * std::sin(a0)},
                      {90 + 260 * std::cos(a1), 110 + 260 * std::sin(a1)}});
    }
    fill(layer, rays, Rgba{255, 255, 255, 110});
    clipToMask(layer, rasterize(panel, FillRule::Union, W, H));
    blit(pic, layer, 0, 0);

    // Jester hat: three drooping horns with bells over a band.
    const float cx = 90, base = 128;
    // Draws one horn at once, from leftX to rightX on the base line up to its tip, so the order of
    // the calls is the stacking order.
    auto horn = [&](float tipX, float tipY, float leftX, float rightX, Rgba col) {
        Path h;
        h.moveTo(leftX, base);
        h.cubicTo(leftX + (tipX - leftX) * 0.2f, base - 40, tipX - 8, tipY - 14, tipX, tipY);
        h.cubicTo(tipX - 2, tipY + 12, rightX - 6, base - 30, rightX, base);
        h.close();
        Mask m = rasterize(h, FillRule::Union, W, H);
        dropShadow(pic, m, 1, 2, 2, Rgba{0, 0, 0, 50});
        fillMask(pic, m, Paint::linear({leftX, base}, {tipX, tipY}, shade(col, -0.1f), shade(col, 0.3f)));
        stroke(pic, h, 1.2f, shade(col, -0.45f));
    };
    horn(50, 84, cx - 30, cx - 4, colors[0]);
    horn(132, 84, cx + 4, cx + 30, colors[1]);
    // The middle horn goes last to lie over the other two, whose feet it overlaps by 10 pixels on
    // either side.
    horn(cx, 54, cx - 14, cx + 14, colors[2]);
    // These centres repeat the horn tips above; move both together or the bells come loose.
    for (Pt b : {Pt{50, 84}, Pt{132, 84}, Pt{cx, 54}}) {
        fillCircle(pic, b.x, b.y, 6, Paint::radial({b.x - 2, b.y - 2}, 8, rgb(0xFFF3A0), rgb(0xD99A00)));
        stroke(pic, Path().circle(b.x, b.y, 6), 1, rgb(0x8A5A00));
    }
    // band with a zigzag
    Path band;
    // Reaches from 4 pixels above the base line to 10 below, which hides the feet of the horns.
    band.roundedRect(cx - 36, base - 4, 72, 14, 5);
    fill(pic, band, Paint::linear({cx, base - 4}, {cx, base + 10}, rgb(0xB04BE0), rgb(0x6A1E9A)));
    Path zig;
    for (int i = 0; i <= 12; ++i) {
        // Thirteen points 5.5 apart span cx - 33 to cx + 33, inside the 72 pixel band, alternating
        // between y 127 and 135.
        float x = cx - 33 + i * 5.5f, y = (i % 2 == 0) ? base - 1 : base + 7;
        if (i == 0)
            zig.moveTo(x, y);
        else
            zig.lineTo(x, y);
    }
    stroke(pic, zig, 1.6f, rgb(0xFFD54A));
    // stars
    for (Pt s : {Pt{60, 152}, Pt{120, 152}, Pt{72, 40}, Pt{110, 40}})
        fill(pic, Path().star(s.x, s.y, 6, 2.6f, 5), rgb(0xE0262F));
    // the word
    Mask word = placedText("JOKER", cx, 182, 30, Font::SansBold, 84);
    if (!word.empty()) {
        dropShadow(pic, word, 1, 2, 1, Rgba{0, 0, 0, 90});
        fillMask(pic, word, Paint::linear({cx - 40, 0}, {cx + 40, 0},
                                          {{0, colors[0]}, {0.35f, colors[3]}, {0.7f, colors[4]}, {1, colors[1]}}));
    }
    Path frame;
    frame.roundedRect(kPanelX, kPanelY, kPanelW, kPanelH, 10);
    frame.roundedRect(kPanelX + 2.5f, kPanelY + 2.5f, kPanelW - 5, kPanelH - 5, 8);
    fill(pic, frame, colors[4], FillRule::EvenOdd);
}

// Face i of a set, numbered as cardFaces() lists them.
Picture buildFace(int set, int i) {
    // The set is used unchecked; cardFaces() and cardFace() replace a bad one with 0 before a
    // builder is made.
    const FaceStyle& st = styles()[set];
    Picture pic(W, H);
    paper(pic, st);
    // The joker has no suit or rank and draws its own corner lettering, so it leaves before the
    // code that derives them.
    if (i == kFacesPerSet - 1) {
        jokerFace(pic, st);
        return named(std::move(pic), faceName(set, i));
    }
    // Example: face 36 gives suit 2, hearts, and rank 2 + 10 = 12, the queen, which courtFace()
    // receives as 1.
    const int suit = i / 13, rank = 2 + i % 13;
    if (rank <= 10)
        numberFace(pic, suit, rank, st);
    else if (rank <= 13)
        courtFace(pic, suit, rank - 11, st);
    else
        aceFace(pic, suit, st);
    cornerIndex(pic, suit, kRankText[rank - 2], st);
    return named(std::move(pic), faceName(set, i));
}

// ---- backs --------------------------------------------------------------

struct BackStyle {
    Rgba base, dark, light;
    // Selects the case in backPattern(); a value outside 0 to 4 gives the petals.
    int pattern;
};

void backPattern(Picture& layer, const BackStyle& b) {
    const float cx = W / 2.f, cy = H / 2.f;
    fillRect(layer, 0, 0, W, H, Paint::radial({cx, cy}, 150, b.base, b.dark));
    switch (b.pattern) {
        case 0: {  // diamond lattice
            Path lines;
            // Each step draws one line to the right and one to the left. Starting at -H and ending
            // at W + H brings in the slanted lines that enter through the sides.
            for (float d = -H; d < W + H; d += 16) {
                lines.moveTo(d, 0).lineTo(d + H, H);
                lines.moveTo(d, 0).lineTo(d - H, H);
            }
            stroke(layer, lines, 1.6f, withAlpha(b.light, 0.55f));
            Path dots;
            for (float y = 0; y < H + 16; y += 16)
                for (float x = 0; x < W + 16; x += 16) dots.circle(x + 8 * (static_cast<int>(y / 16) % 2), y, 1.8f);
            fill(layer, dots, withAlpha(b.light, 0.8f));
            break;
        }
        case 1: {  // ripples
            Path rings;
            // Pairs of circles filled even-odd give bands 3.5 wide, repeated every 10 pixels.
            for (float r = 8; r < 200; r += 10) rings.circle(cx, cy, r).circle(cx, cy, r - 3.5f);
            fill(layer, rings, withAlpha(b.light, 0.45f), FillRule::EvenOdd);
            break;
        }
        case 2: {  // chevrons
            Path ch;
            for (float y = -20; y < H + 20; y += 14) {
                ch.moveTo(-10, y);
                // Each step rises 8 and returns to y, ending where the next begins, so a row is
                // one unbroken zigzag. Rows start and end outside the card to leave no gaps at the
                // edges.
                for (float x = -10; x < W + 20; x += 20) {
                    ch.lineTo(x + 10, y - 8);
                    ch.lineTo(x + 20, y);
                }
            }
            stroke(layer, ch, 3.f, withAlpha(b.light, 0.55f));
            break;
        }
        case 3: {  // polka dots
            Path d;
            for (int j = 0; j < 20; ++j)
                for (int i = 0; i < 14; ++i) d.circle(i * 14 + (j % 2) * 7.f, j * 13.f, 3.5f);
            fill(layer, d, withAlpha(b.light, 0.5f));
            break;
        }
        case 4: {  // nested diamonds, art-deco style
            Path d;
            for (float r = 10; r < 260; r += 12) {
                float rx = r * 0.72f;
                d.polygon({{cx, cy - r}, {cx + rx, cy}, {cx, cy + r}, {cx - rx, cy}});
                // The second diamond is 3 smaller, and even-odd filling keeps the thin band
                // between the two.
                float r2 = r - 3;
                float rx2 = r2 * 0.72f;
                d.polygon({{cx, cy - r2}, {cx + rx2, cy}, {cx, cy + r2}, {cx - rx2, cy}});
            }
            fill(layer, d, withAlpha(b.light, 0.45f), FillRule::EvenOdd);
            Path rays;
            for (int i = 0; i < 4; ++i) {
                float a = kPi / 4 + kPi / 2 * i;
                rays.moveTo(cx, cy).lineTo(cx + 300 * std::cos(a), cy + 300 * std::sin(a));
            }
            stroke(layer, rays, 1.5f, withAlpha(b.light, 0.6f));
            break;
        }
        default: {  // petals
            Path petals;
            for (int ring = 0; ring < 3; ++ring) {
                // The three rings have 8, 14 and 20 petals at radii 26, 56 and 86.
                int n = 8 + ring * 6;
                float r = 26.f + ring * 30;
                for (int i = 0; i < n; ++i) {
                    // The middle ring is shifted by half a petal, so it does not line up with a
                    // plain start; the outer ring's shift is a whole petal and changes nothing.
                    float a = 2 * kPi * (i + 0.5f * ring) / n;
                    Path leaf;
                    leaf.moveTo(0, 0).quadTo(9, 14, 0, 28).quadTo(-9, 14, 0, 0).close();
                    // The leaf is 28 long, so moving it by r - 14 puts its middle at radius r. It
                    // then points along +y, which is already an angle of pi / 2, hence the
                    // subtraction. The move to the card centre must come last, since the rotation
                    // is about the origin.
                    petals.append(leaf, Affine::translate(0, r - 14)
                                            .then(Affine::rotate(a - kPi / 2))
                                            .then(Affine::translate(cx, cy)));
                }
            }
            fill(layer, petals, withAlpha(b.light, 0.5f));
            break;
        }
    }
}

Picture buildBack(int index, const BackStyle& b) {
    Picture pic(W, H);
    Path card;
    card.roundedRect(0.5f, 0.5f, W - 1.f, H - 1.f, kRadius);
    fill(pic, card, rgb(0xFDFDFB));
    outlineRoundedRect(pic, 0.5f, 0.5f, W - 1.f, H - 1.f, kRadius, 2.f, rgb(0xB5B5B5));

    const float in = 10;
    Picture layer(W, H);
    backPattern(layer, b);
    // centre medallion
    const float cx = W / 2.f, cy = H / 2.f;
    Path med;
    med.ellipse(cx, cy, 34, 44);
    Mask mm = rasterize(med, FillRule::Union, W, H);
    // Goes before the medallion's fill so that the shadow lies beneath it.
    dropShadow(layer, mm, 0, 2, 3, Rgba{0, 0, 0, 90});
    fillMask(layer, mm, Paint::radial({cx, cy - 10}, 50, shade(b.base, 0.15f), b.dark));
    stroke(layer, med, 2.5f, b.light);
    stroke(layer, Path().ellipse(cx, cy, 29, 39), 1.f, withAlpha(b.light, 0.7f));
    // four suit symbols in the medallion
    fill(layer, suitPath(4, cx, cy - 20, 16), b.light);
    fill(layer, suitPath(3, cx, cy + 20, 16), b.light);
    fill(layer, suitPath(2, cx - 16, cy, 16), b.light);
    fill(layer, suitPath(1, cx + 16, cy, 16), b.light);

    Path inner;
    inner.roundedRect(in, in, W - 2 * in, H - 2 * in, 8);
    // Pattern and medallion share the layer, and this cut leaves a pale margin of 10 pixels around
    // them.
    clipToMask(layer, rasterize(inner, FillRule::Union, W, H));
    blit(pic, layer, 0, 0);
    stroke(pic, Path().roundedRect(in + 4, in + 4, W - 2 * in - 8, H - 2 * in - 8, 6), 1.5f, withAlpha(b.light, 0.8f));
    return named(std::move(pic), "back" + std::to_string(index));
}

}  // namespace

// Suits run from 1 to 4 for club, diamond, heart and spade; any other number returns an empty
// path. size is the height in pixels, because the unit shapes are about 1 high.
Path suitPath(int suit, float cx, float cy, float size, bool upsideDown) {
    Path unit;
    switch (suit) {
        case 1: unit = unitClub(); break;
        case 2: unit = unitDiamond(); break;
        case 3: unit = unitHeart(); break;
        case 4: unit = unitSpade(); break;
        default: return unit;
    }
    Affine t = Affine::scale(size);
    // Turning before the move to (cx, cy) keeps the symbol on its spot; afterwards it would swing
    // around the picture's origin.
    if (upsideDown) t = t.then(Affine::rotate(kPi));
    return unit.transformed(t.then(Affine::translate(cx, cy)));
}

int cardFaceSetCount() { return static_cast<int>(styles().size()); }

namespace {

// Faces drawn so far, per set; a whole set is drawn only when it is asked for.
std::mutex faceMutex;
// Guarded by faceMutex. Entries are not erased, and a map does not move its elements when it
// grows, so references to a set's vector stay valid.
std::map<int, std::vector<eng::Sprite>> faceCache;

// A face of a set, drawn on its first use.
eng::Sprite faceSprite(int set, int i) {
    // Set and index are captured by value, so the builder does not depend on variables of this
    // call. The name is the one buildFace() gives the finished picture.
    return later(faceName(set, i), [set, i] { return buildFace(set, i); });
}

// The caller must hold faceMutex, since looking up a new set inserts it. The vector gets its full
// size at once, with empty slots still to be filled.
std::vector<eng::Sprite>& facesOf(int set) {
    auto& faces = faceCache[set];
    if (faces.empty()) faces.resize(kFacesPerSet);
    return faces;
}

}  // namespace

std::vector<eng::Sprite> cardFaces(int set) {
    // An unknown set falls back to the first style instead of failing.
    if (set < 0 || set >= cardFaceSetCount()) set = 0;
    std::lock_guard lock(faceMutex);
    auto& faces = facesOf(set);
    // Fills just the empty slots, so faces already handed out by cardFace() are kept.
    for (int i = 0; i < kFacesPerSet; ++i)
        if (!faces[static_cast<size_t>(i)]) faces[static_cast<size_t>(i)] = faceSprite(set, i);
    return faces;
}

eng::Sprite cardFace(int set, int index) {
    if (set < 0 || set >= cardFaceSetCount()) set = 0;
    // Unlike a bad set, a bad index has no substitute and returns null: set 99, face 3 gives face
    // 3 of set 0, but face -1 gives nothing.
    if (index < 0 || index >= kFacesPerSet) return nullptr;
    std::lock_guard lock(faceMutex);
    auto& slot = facesOf(set)[static_cast<size_t>(index)];
    if (!slot) slot = faceSprite(set, index);
    return slot;
}

namespace {

// The row number is the back's index and part of its sprite name.
const BackStyle kBackStyles[] = {
    {rgb(0xC62832), rgb(0x7A1018), rgb(0xFFD6C9), 0},
    {rgb(0x2A5DB8), rgb(0x112C66), rgb(0xCFE0FF), 1},
    {rgb(0x1F8A4C), rgb(0x0C4124), rgb(0xD4F5D8), 2},
    {rgb(0x7B3FB8), rgb(0x3A1660), rgb(0xF0DBFF), 3},
    {rgb(0x2B2B2B), rgb(0x0C0C0C), rgb(0xE3B94E), 4},
    {rgb(0xE0702A), rgb(0x8A3008), rgb(0xFFF0C8), 5},
};
// Taken from the table, so a new row also extends cardBackCount() and the arrays in cardBack().
constexpr int kBackCount = static_cast<int>(std::size(kBackStyles));

}  // namespace

int cardBackCount() { return kBackCount; }

eng::Sprite cardBack(int index) {
    if (index < 0 || index >= kBackCount) return nullptr;
    // One lock for each back, so requests for different backs do not wait for one another.
    static std::mutex mutexes[kBackCount];
    static eng::Sprite slots[kBackCount];
    std::lock_guard lock(mutexes[index]);
    if (!slots[index])
        slots[index] = later("back" + std::to_string(index), [index] { return buildBack(index, kBackStyles[index]); });
    return slots[index];
}

std::vector<eng::Sprite> cardBacks() {
    std::vector<eng::Sprite> all;
    // Goes through cardBack(), which locks for itself, so no lock may be held around it here.
    for (int i = 0; i < kBackCount; ++i) all.push_back(cardBack(i));
    return all;
}

eng::Sprite jokerMark() {
    static std::mutex mutex;
    static eng::Sprite cache;
    std::lock_guard lock(mutex);
    if (!cache) cache = later("jokerMark", [] {
        Picture pic(56, 56);
        Path star;
        star.star(28, 29.5f, 26, 12, 5);
        Mask m = rasterize(star, FillRule::Union, 56, 56);
        dropShadow(pic, m, 0, 1, 1, Rgba{0, 0, 0, 110});
        fillMask(pic, m, Paint::radial({24, 22}, 30, rgb(0xFFF2A6), rgb(0xE09A00)));
        stroke(pic, star, 1.6f, rgb(0x8A5200));
        Mask j = placedText("J", 28, 31, 30, Font::SansBold, 0, 20);
        // The blurred white letter must come before the red one to form a pale glow around it; the
        // other way round it would wash the letter out.
        fillMask(pic, blurred(j, 1), Rgba{255, 255, 255, 200});
        fillMask(pic, j, rgb(0xB0101E));
        return pic;
    });
    return cache;
}

}  // namespace art
