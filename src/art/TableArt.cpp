/*
 * Draws the table scene's pictures from shapes and gradients: backgrounds, card tables, icons,
 * badges, and plain panels and circles. The build functions paint layers from back to front,
 * mostly as a path turned into a mask, a shadow from that mask, then fills and strokes. The public
 * functions don't paint at once: they create a sprite on the first request, hand it a build
 * function to run later, and return the same sprite afterwards. These sprites sit in static slots
 * or maps, each guarded by a mutex. Random details use fixed seeds, so the pictures don't change
 * between runs.
 */
#include "art/TableArt.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <string>
#include <tuple>

#include "art/CardArt.h"
#include "art/Raster.h"

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Makes a sprite once and hands out the same one afterwards; its pixels are
// drawn on its first use.
template <typename F>
eng::Sprite once(eng::Sprite& slot, std::mutex& m, std::string name, F build, bool drawsAlone = false) {
    // The lock covers both the test and the creation, so two threads asking at once get the same
    // sprite. The slot and its mutex must outlive the calls, which is why callers pass statics.
    std::lock_guard lock(m);
    if (!slot) slot = drawsAlone ? laterAlone(std::move(name), build) : later(std::move(name), build);
    return slot;
}

// Each use declares its own static slot, so it must stand in a scope of its own, and it ends in a
// return. Commas in the build argument must lie inside parentheses, or the preprocessor splits the
// argument there.
#define ART_ONCE(name, build)             \
    static std::mutex mutex_;             \
    static eng::Sprite slot_;             \
    return once(slot_, mutex_, name, build)

// Adds a slight per-pixel grain (seeded, so every run draws the same picture).
void grain(Picture& pic, int amount, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            Rgba& p = pic.at(x, y);
            // Clear pixels are skipped without drawing a random number, so the pattern depends on
            // the shape as well as on the seed.
            if (p.a == 0) continue;
            // Gives a whole number from -amount to amount: for amount 2, a remainder of 0 to 4
            // less 2. The same shift goes to red, green and blue, so the grain changes brightness
            // rather than adding coloured specks.
            int d = static_cast<int>(rng() % (2 * amount + 1)) - amount;
            auto adj = [d](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + d, 0, 255)); };
            p.r = adj(p.r);
            p.g = adj(p.g);
            p.b = adj(p.b);
        }
}

void vignette(Picture& pic, float strength) {
    // The radius is half the diagonal, so the full strength falls exactly in the corners. The
    // middle 55 % of that distance stays clear.
    float cx = pic.width() / 2.f, cy = pic.height() / 2.f;
    fillRect(pic, 0, 0, static_cast<float>(pic.width()), static_cast<float>(pic.height()),
             Paint::radial({cx, cy}, std::hypot(cx, cy),
                           {{0.f, Rgba{0, 0, 0, 0}}, {0.55f, Rgba{0, 0, 0, 0}}, {1.f, withAlpha(Rgba{0, 0, 0, 255}, strength)}}));
}

// ---- backgrounds ----------------------------------------------------------

Picture buildBackground(int index) {
    const int w = kBackgroundWidth, h = kBackgroundHeight;
    Picture pic(w, h);
    const float cx = w / 2.f, cy = h / 2.f;
    // Seeded by index, so a background looks the same each time.
    std::mt19937 rng(1234u + index);
    auto rnd = [&](float a, float b) { return a + (b - a) * static_cast<float>(rng() % 10000) / 10000.f; };
    switch (index) {
        case 0: {  // emerald with a diamond lattice
            fillRect(pic, 0, 0, w, h, Paint::radial({cx, cy}, 760, rgb(0x23865A), rgb(0x0A2E1E)));
            Path lat;
            // Two diagonals leave each point of the top edge, one to the right and one to the
            // left. Starting at -h and running to w + h lets slanted lines reach the lower corners
            // too; starting at 0 would leave the lower left without its right-leaning lines.
            for (float d = -h; d < w + h; d += 48) {
                lat.moveTo(d, 0).lineTo(d + h, h);
                lat.moveTo(d, 0).lineTo(d - h, h);
            }
            stroke(pic, lat, 1.5f, Rgba{255, 255, 255, 16});
            break;
        }
        case 1: {  // royal blue with scattered suit symbols
            fillRect(pic, 0, 0, w, h, Paint::radial({cx, cy * 0.8f}, 780, rgb(0x2F66C4), rgb(0x0C1A42)));
            Path suits;
            int k = 0;
            // Odd rows are shifted by half a column, 40 pixels. The suit number cycles through 1
            // to 4 along a row and starts one further on in the next: at k = 1 and x = 120 it is 1
            // + (1 + 1) % 4 = 3.
            for (float y = 30; y < h + 40; y += 72, ++k)
                for (float x = (k % 2) * 40.f; x < w + 40; x += 80)
                    suits.append(suitPath(1 + (static_cast<int>(x / 80) + k) % 4, x, y, 26));
            fill(pic, suits, Rgba{255, 255, 255, 14});
            break;
        }
        case 2: {  // maroon with rosettes
            fillRect(pic, 0, 0, w, h, Paint::radial({cx, cy}, 760, rgb(0x9A2436), rgb(0x33060E)));
            Path ros;
            int k = 0;
            for (float y = 0; y < h + 90; y += 90, ++k)
                for (float x = (k % 2) * 60.f; x < w + 90; x += 120) {
                    // Under the even-odd rule a circle and one 2 pixels smaller leave a thin ring,
                    // so this makes rings at 12, 24 and 36. Neighbouring rosettes are at least 108
                    // pixels apart and cannot overlap, which would cancel parts of the rings.
                    for (float r = 12; r <= 36; r += 12) ros.circle(x, y, r).circle(x, y, r - 2);
                }
            fill(pic, ros, Rgba{255, 220, 180, 18}, FillRule::EvenOdd);
            break;
        }
        case 3: {  // purple with soft light spots
            fillRect(pic, 0, 0, w, h, Paint::linear({0, 0}, {static_cast<float>(w), static_cast<float>(h)},
                                                   rgb(0x5B2F95), rgb(0x1C0B36)));
            for (int i = 0; i < 26; ++i) {
                float x = rnd(0, w), y = rnd(0, h), r = rnd(20, 90);
                // The gradient reaches zero alpha at the circle's own radius, so the spot has no
                // visible edge.
                fillCircle(pic, x, y, r, Paint::radial({x, y}, r, Rgba{255, 210, 255, 40}, Rgba{255, 210, 255, 0}));
            }
            break;
        }
        // Also serves index 4, the last one that background() lets through.
        default: {  // warm sunset with light rays
            fillRect(pic, 0, 0, w, h, Paint::linear({0, 0}, {0, static_cast<float>(h)},
                                                   {{0, rgb(0xE8923A)}, {0.55f, rgb(0xB8443A)}, {1, rgb(0x4A1533)}}));
            Path rays;
            for (int i = 0; i < 18; ++i) {
                // Rays start every 10 degrees and are 5 degrees wide, so gaps and rays are equal.
                // They fan over the lower half circle from a point 60 pixels above the picture,
                // and at 1600 pixels long they are meant to run off it.
                float a0 = kPi * i / 18, a1 = a0 + kPi / 36;
                rays.polygon({{cx, -60}, {cx + 1600 * std::cos(a0), -60 + 1600 * std::sin(a0)},
                              {cx + 1600 * std::cos(a1), -60 + 1600 * std::sin(a1)}});
            }
            fill(pic, rays, Rgba{255, 240, 200, 18});
            break;
        }
    }
    // These two steps are common to the designs. The grain comes last so that it also covers the
    // darkened corners.
    vignette(pic, 0.45f);
    grain(pic, 2, 77u + index);
    return named(std::move(pic), "background" + std::to_string(index));
}

// ---- tables -------------------------------------------------------------

struct TableStyle {
    // The order of the fields matters, because kTableStyles fills them by position.
    Rgba feltCentre, feltEdge;
    Rgba woodLight, woodDark;
    Rgba trim;
};

Picture buildTable(int index, const TableStyle& t) {
    const int w = kTableWidth, h = kTableHeight;
    Picture pic(w, h);
    // Leaves 12 pixels at the sides, 8 above and 18 below, where the drop shadow needs more room.
    // The corner radius of oh / 2 turns the short ends into half circles.
    const float ox = 12, oy = 8, ow = w - 24.f, oh = h - 26.f;
    Path outer;
    outer.roundedRect(ox, oy, ow, oh, oh / 2);
    Mask outerMask = rasterize(outer, FillRule::Union, w, h);
    dropShadow(pic, outerMask, 0, 8, 6, Rgba{0, 0, 0, 120});

    // wooden rim with grain
    Picture rim(w, h);
    fillMask(rim, outerMask, Paint::linear({0, oy}, {0, oy + oh}, {{0, t.woodLight}, {0.5f, t.woodDark}, {1, shade(t.woodDark, -0.25f)}}));
    Path grainLines;
    std::mt19937 rng(99u + index);
    for (int i = 0; i < 70; ++i) {
        // Each line gets a random height, a wave of 2 to 7 pixels and a random phase. The draws
        // must stay in this order to keep the same grain.
        float y0 = static_cast<float>(rng() % h);
        float amp = 2.f + static_cast<float>(rng() % 6);
        float ph = static_cast<float>(rng() % 628) / 100.f;
        grainLines.moveTo(0, y0);
        for (float x = 0; x <= w; x += 20) grainLines.lineTo(x, y0 + amp * std::sin(x / 90.f + ph));
    }
    stroke(rim, grainLines, 1.2f, withAlpha(shade(t.woodDark, -0.35f), 0.35f));
    clipToMask(rim, outerMask);
    blit(pic, rim, 0, 0);
    // highlight along the top of the rim
    Path topEdge;
    topEdge.roundedRect(ox + 3, oy + 3, ow - 6, oh - 6, oh / 2 - 3);
    stroke(pic, topEdge, 2.f, withAlpha(shade(t.woodLight, 0.45f), 0.55f));

    // felt
    const float rimW = 34;
    // The felt lies 34 pixels inside the outer edge on each side.
    const float fx = ox + rimW, fy = oy + rimW, fw = ow - 2 * rimW, fh = oh - 2 * rimW;
    Path trim;
    // Four pixels larger all round than the felt. The felt is laid over it later, and what still
    // shows is a thin trim line; the radius grows by the same 4 so the line stays evenly wide.
    trim.roundedRect(fx - 4, fy - 4, fw + 8, fh + 8, fh / 2 + 4);
    fill(pic, trim, Paint::linear({0, fy}, {0, fy + fh}, shade(t.trim, 0.35f), shade(t.trim, -0.3f)));
    Path felt;
    felt.roundedRect(fx, fy, fw, fh, fh / 2);
    Mask feltMask = rasterize(felt, FillRule::Union, w, h);
    // A separate layer again, so that the felt's grain and clipping leave the rim alone.
    Picture cloth(w, h);
    fillMask(cloth, feltMask, Paint::radial({w / 2.f, h / 2.f - 20}, fw * 0.62f, t.feltCentre, t.feltEdge));
    // Comes before the line and the ornament, so those stay smooth on the grainy cloth.
    grain(cloth, 5, 555u + index);
    // a faint line around the playing area and a faint ornament in the middle
    stroke(cloth, Path().roundedRect(fx + 46, fy + 40, fw - 92, fh - 80, (fh - 80) / 2), 2.f,
           withAlpha(shade(t.feltCentre, 0.5f), 0.3f));
    Path orn;
    // The four suits stand 50 pixels apart at -75, -25, 25 and 75 from the middle, which centres
    // the row.
    for (int s = 1; s <= 4; ++s) orn.append(suitPath(s, w / 2.f - 75 + (s - 1) * 50.f, h / 2.f + 118, 26));
    fill(cloth, orn, withAlpha(shade(t.feltCentre, 0.5f), 0.18f));
    // inner shadow under the rim
    Mask shadow = intersected(feltMask, blurred(inverted(feltMask, w, h), 7));
    fillMask(cloth, shadow, Rgba{0, 0, 0, 150});
    // Removes whatever the strokes and fills left outside the felt before the layer goes onto the
    // table.
    clipToMask(cloth, feltMask);
    blit(pic, cloth, 0, 0);
    return named(std::move(pic), "table" + std::to_string(index));
}

// ---- icons --------------------------------------------------------------

void roundButton(Picture& pic, Rgba top, Rgba bottom) {
    // Measures by the width alone, so the picture must be square. The disc stays 3 pixels clear of
    // the edge to leave room for its shadow.
    float s = static_cast<float>(pic.width());
    Path disc;
    disc.circle(s / 2, s / 2, s / 2 - 3);
    Mask m = rasterize(disc, FillRule::Union, pic.width(), pic.height());
    dropShadow(pic, m, 0, 2, 2, Rgba{0, 0, 0, 90});
    fillMask(pic, m, Paint::linear({0, 0}, {0, s}, top, bottom));
    stroke(pic, Path().circle(s / 2, s / 2, s / 2 - 4), 2.5f, Rgba{255, 255, 255, 220});
    Path gloss;
    gloss.ellipse(s / 2, s * 0.3f, s * 0.32f, s * 0.16f);
    fill(pic, gloss, Rgba{255, 255, 255, 45});
}

Picture buildSpeaker(bool on) {
    Picture pic(96, 96);
    if (on)
        roundButton(pic, rgb(0x4C9BFF), rgb(0x1D4FAE));
    else
        roundButton(pic, rgb(0x9AA0AC), rgb(0x5A606C));
    Rgba white{255, 255, 255, 255};
    Path sp;
    // The outline is symmetrical about y = 48, the centre of the button: the box spans 39 to 57
    // and the cone opens to 25 and 71.
    sp.moveTo(24, 39).lineTo(36, 39).lineTo(52, 25).lineTo(52, 71).lineTo(36, 57).lineTo(24, 57).close();
    Mask m = rasterize(sp, FillRule::Union, 96, 96);
    dropShadow(pic, m, 0, 1, 1, Rgba{0, 0, 0, 80});
    fillMask(pic, m, white);
    if (on) {
        Path waves;
        // Angles are in radians around 0, which points right, so both waves open away from the
        // cone, whose mouth is at x = 52.
        waves.arc(52, 48, 12, 12, -0.75f, 0.75f);
        Path w2;
        w2.arc(52, 48, 22, 22, -0.8f, 0.8f);
        stroke(pic, waves, 4.5f, white);
        stroke(pic, w2, 4.5f, white);
    } else {
        Path x;
        x.moveTo(60, 38).lineTo(76, 58);
        x.moveTo(76, 38).lineTo(60, 58);
        stroke(pic, x, 5.f, rgb(0xFFFFFF));
    }
    return named(std::move(pic), on ? "speakerOn" : "speakerOff");
}

Picture buildCoin() {
    Picture pic(64, 64);
    Path disc;
    disc.circle(32, 32, 29);
    Mask m = rasterize(disc, FillRule::Union, 64, 64);
    dropShadow(pic, m, 0, 2, 1, Rgba{0, 0, 0, 90});
    fillMask(pic, m, Paint::linear({10, 6}, {54, 60}, rgb(0xFFE27A), rgb(0xC98A0B)));
    Path inner;
    inner.circle(32, 32, 22);
    // The gradient runs the opposite way to the outer disc's, with its light end at the lower
    // right, so the face looks sunk below the rim.
    fill(pic, inner, Paint::linear({54, 58}, {10, 6}, rgb(0xFFE58A), rgb(0xD9980F)));
    stroke(pic, inner, 1.5f, rgb(0xA86E05));
    stroke(pic, disc, 1.5f, rgb(0x9A6204));
    Path star;
    // A darker star, slightly larger and one pixel lower, goes under the light one and shows as
    // its shaded edge.
    star.star(32, 33, 13, 5.8f, 5);
    fill(pic, star, rgb(0xB57A08));
    fill(pic, Path().star(32, 32, 12, 5.2f, 5), rgb(0xFFF2B0));
    fill(pic, Path().ellipse(24, 16, 9, 4), Rgba{255, 255, 255, 90});
    return named(std::move(pic), "coin");
}

// A round 64 x 64 badge: a shaded disc with a ring, for a sign drawn over it.
Picture discBadge(Rgba top, Rgba bottom, Rgba ring, float ringWidth = 2.f) {
    // Returned without a name: the caller draws its sign on top and then names the result.
    Picture pic(64, 64);
    Path disc;
    disc.circle(32, 32, 29);
    Mask m = rasterize(disc, FillRule::Union, 64, 64);
    dropShadow(pic, m, 0, 2, 1, Rgba{0, 0, 0, 80});
    fillMask(pic, m, Paint::linear({0, 4}, {0, 60}, top, bottom));
    stroke(pic, Path().circle(32, 32, 28), ringWidth, ring);
    return pic;
}

Picture buildCheck() {
    Picture pic = discBadge(rgb(0x5FD068), rgb(0x22933A), Rgba{255, 255, 255, 200});
    stroke(pic, Path().moveTo(19, 33).lineTo(28, 42).lineTo(46, 22), 6.5f, Rgba{255, 255, 255, 255});
    return named(std::move(pic), "check");
}

Picture buildCross() {
    Picture pic = discBadge(rgb(0xFFFFFF), rgb(0xD8D8D8), Rgba{90, 60, 20, 200});
    stroke(pic, Path().moveTo(21, 21).lineTo(43, 43), 6.5f, Rgba{70, 40, 10, 255});
    stroke(pic, Path().moveTo(43, 21).lineTo(21, 43), 6.5f, Rgba{70, 40, 10, 255});
    return named(std::move(pic), "cross");
}

Picture buildDeclare() {
    const int w = 300, h = 100;
    Picture pic(w, h);
    Path ribbon;
    // The ribbon runs from y = 14 to 84, which the gradients below repeat. A change of its height
    // has to be made there as well.
    ribbon.roundedRect(12, 14, w - 24.f, h - 30.f, 34);
    Mask m = rasterize(ribbon, FillRule::Union, w, h);
    dropShadow(pic, m, 0, 4, 4, Rgba{0, 0, 0, 110});
    fillMask(pic, m, Paint::linear({0, 14}, {0, 84}, {{0, rgb(0xFFB02E)}, {0.5f, rgb(0xF06A1D)}, {1, rgb(0xC7311C)}}));
    Path gloss;
    gloss.roundedRect(24, 18, w - 48.f, 26, 13);
    fill(pic, gloss, Rgba{255, 255, 255, 60});
    outlineRoundedRect(pic, 12, 14, w - 24.f, h - 30.f, 34, 4, Paint::linear({0, 14}, {0, 84}, rgb(0xFFF0A0), rgb(0xC98A0B)));
    // One star near each end, 36 pixels from the sides, leaving the middle of the ribbon free.
    for (float x : {36.f, w - 36.f}) fill(pic, Path().star(x, 49, 10, 4.2f, 5), rgb(0xFFF3B0));
    return named(std::move(pic), "declareBadge");
}

Picture buildTurnRing() {
    const int s = 160;
    Picture pic(s, s);
    Path ring;
    // Even-odd filling leaves the 6 pixel band between the two circles.
    ring.circle(80, 80, 70).circle(80, 80, 64);
    Mask m = rasterize(ring, FillRule::EvenOdd, s, s);
    // The blurred copy goes first as a glow, and the sharp ring is laid over it. The ring ends 10
    // pixels from the picture's edge so that the glow has room.
    fillMask(pic, blurred(m, 4), rgb(0xFFD54A), 1.f);
    fillMask(pic, m, Paint::linear({0, 10}, {0, 150}, rgb(0xFFF6B0), rgb(0xF0A800)));
    return named(std::move(pic), "turnRing");
}

Picture buildHintFrame() {
    const int w = 124, h = 160;
    Picture pic(w, h);
    Path frame;
    // The inner rectangle is inset 6 pixels further, so the even-odd rule gives a frame 6 pixels
    // wide that is clear inside. Its smaller radius follows the outer corner.
    frame.roundedRect(6, 6, w - 12.f, h - 12.f, 14).roundedRect(12, 12, w - 24.f, h - 24.f, 9);
    Mask m = rasterize(frame, FillRule::EvenOdd, w, h);
    fillMask(pic, blurred(m, 4), rgb(0xFFD54A), 1.f);
    fillMask(pic, m, Paint::linear({0, 6}, {0, h - 6.f}, rgb(0xFFF6B0), rgb(0xF0A800)));
    return named(std::move(pic), "hintFrame");
}

Picture buildThrowBadge() {
    Picture pic = discBadge(rgb(0xF0625A), rgb(0xB3261E), Rgba{255, 255, 255, 220}, 2.5f);
    Path arrow;
    // A downward arrow, mirrored about x = 32: the shaft spans 25 to 39, the head 16 to 48, and
    // the tip is at y = 50.
    arrow.polygon({{25, 14}, {39, 14}, {39, 31}, {48, 31}, {32, 50}, {16, 31}, {25, 31}});
    fill(pic, arrow, Rgba{255, 255, 255, 255});
    return named(std::move(pic), "throwBadge");
}

Picture buildChest() {
    const int s = 128;
    Picture pic(s, s);
    Rgba wood = rgb(0x9A5A24), woodDark = rgb(0x5E3310), gold = rgb(0xF2C237), goldDark = rgb(0xA8770C);
    Path body;
    body.roundedRect(16, 58, 96, 54, 6);
    Mask bm = rasterize(body, FillRule::Union, s, s);
    dropShadow(pic, bm, 0, 3, 2, Rgba{0, 0, 0, 100});
    fillMask(pic, bm, Paint::linear({0, 58}, {0, 112}, wood, woodDark));
    Path lid;
    // The curve passes below its control points: the lid's top is at 44 - 66 / 4 = 27.5, not 22.
    // The gradient therefore starts at 26.
    lid.moveTo(16, 60).lineTo(16, 44).cubicTo(16, 22, 112, 22, 112, 44).lineTo(112, 60).close();
    fill(pic, lid, Paint::linear({0, 26}, {0, 60}, shade(wood, 0.2f), wood));
    Path planks;
    planks.moveTo(18, 76).lineTo(110, 76).moveTo(18, 94).lineTo(110, 94).moveTo(18, 42).lineTo(110, 42);
    stroke(pic, planks, 1.5f, withAlpha(woodDark, 0.8f));
    // The bands are drawn after the planks and before the seam and lock plate, so they cover the
    // plank lines and the seam crosses over them.
    for (float x : {30.f, 98.f}) {
        fillRect(pic, x - 5, 30, 10, 82, Paint::linear({x - 5, 0}, {x + 5, 0}, gold, goldDark));
    }
    fillRect(pic, 16, 56, 96, 7, Paint::linear({0, 56}, {0, 63}, gold, goldDark));
    Path plate;
    plate.roundedRect(54, 52, 20, 24, 4);
    fill(pic, plate, Paint::linear({0, 52}, {0, 76}, rgb(0xFFE27A), goldDark));
    // The keyhole: a round hole with a wedge that widens downwards.
    fillCircle(pic, 64, 61, 3, rgb(0x3A2208));
    fill(pic, Path().polygon({{62.5f, 62}, {65.5f, 62}, {66.5f, 70}, {61.5f, 70}}), rgb(0x3A2208));
    for (Pt sp : {Pt{22, 22}, Pt{104, 18}, Pt{112, 52}}) fill(pic, Path().star(sp.x, sp.y, 7, 2, 4), Rgba{255, 255, 255, 230});
    return named(std::move(pic), "chest");
}

Picture buildWheel() {
    const int s = 128;
    Picture pic(s, s);
    // The centre is 4 pixels below the middle of the picture to make room for the pointer at the
    // top.
    const float cx = 64, cy = 68, r = 54;
    const Rgba seg[8] = {rgb(0xE53935), rgb(0xFDD835), rgb(0x43A047), rgb(0x1E88E5),
                         rgb(0x8E24AA), rgb(0xFB8C00), rgb(0x00ACC1), rgb(0xD81B60)};
    Path disc;
    // Six pixels wider than the sectors, which leaves a gold rim around them once they are
    // painted.
    disc.circle(cx, cy, r + 6);
    Mask dm = rasterize(disc, FillRule::Union, s, s);
    dropShadow(pic, dm, 0, 3, 2, Rgba{0, 0, 0, 100});
    fillMask(pic, dm, Paint::linear({0, cy - r}, {0, cy + r}, rgb(0xFFE27A), rgb(0xB8800A)));
    for (int i = 0; i < 8; ++i) {
        Path w;
        // Subtracting a quarter turn puts the start of sector 0 at the top; each sector then
        // covers 45 degrees clockwise. The pointer thus stands over the border between the last
        // sector and the first.
        w.moveTo(cx, cy).arc(cx, cy, r, r, 2 * kPi * i / 8 - kPi / 2, 2 * kPi * (i + 1) / 8 - kPi / 2).close();
        fill(pic, w, seg[i]);
    }
    for (int i = 0; i < 16; ++i) {
        float a = 2 * kPi * i / 16;
        // The studs sit at r + 3, the middle of the 6 pixel rim, two to a sector.
        fillCircle(pic, cx + std::cos(a) * (r + 3), cy + std::sin(a) * (r + 3), 2, Rgba{255, 255, 240, 255});
    }
    fillCircle(pic, cx, cy, 10, Paint::radial({cx - 3, cy - 3}, 12, rgb(0xFFF3B0), rgb(0xC98A0B)));
    Path pointer;
    pointer.moveTo(cx - 10, 4).lineTo(cx + 10, 4).lineTo(cx, 24).close();
    fill(pic, pointer, Paint::linear({0, 4}, {0, 24}, rgb(0xFF6B6B), rgb(0xB71C1C)));
    stroke(pic, pointer, 1.5f, Rgba{255, 255, 255, 230});
    return named(std::move(pic), "wheel");
}

Picture buildTrophy() {
    const int s = 128;
    Picture pic(s, s);
    // One gradient across the whole cup is reused for the cup, stem and foot, so the bright stripe
    // lines up on all three.
    Paint goldPaint = Paint::linear({30, 0}, {98, 0}, {{0, rgb(0xC98A0B)}, {0.35f, rgb(0xFFE27A)}, {1, rgb(0xB8760A)}});
    Path handles;
    handles.arc(34, 40, 14, 16, kPi * 0.5f, kPi * 1.5f);
    Path h2;
    h2.arc(94, 40, 14, 16, -kPi * 0.5f, kPi * 0.5f);
    // The handles are drawn before the cup, which covers their inner ends.
    stroke(pic, handles, 6, rgb(0xD9A21E));
    stroke(pic, h2, 6, rgb(0xD9A21E));
    Path cup;
    cup.moveTo(32, 18).lineTo(96, 18).cubicTo(96, 56, 82, 70, 64, 72).cubicTo(46, 70, 32, 56, 32, 18).close();
    Mask cm = rasterize(cup, FillRule::Union, s, s);
    dropShadow(pic, cm, 0, 2, 2, Rgba{0, 0, 0, 80});
    fillMask(pic, cm, goldPaint);
    fillEllipse(pic, 64, 19, 32, 4, rgb(0xFFF0B0));
    fill(pic, Path().polygon({{58, 70}, {70, 70}, {68, 90}, {60, 90}}), goldPaint);
    fillRoundedRect(pic, 46, 88, 36, 8, 3, goldPaint);
    fillRoundedRect(pic, 38, 96, 52, 20, 4, Paint::linear({0, 96}, {0, 116}, rgb(0x6D4C41), rgb(0x3E2723)));
    fillRoundedRect(pic, 50, 101, 28, 10, 2, rgb(0xFFD54F));
    fill(pic, Path().star(64, 42, 13, 5.5f, 5), rgb(0xFFF7D0));
    fill(pic, Path().ellipse(46, 34, 4, 10), Rgba{255, 255, 255, 80});
    return named(std::move(pic), "trophy");
}

Picture buildGear() {
    Picture pic(96, 96);
    roundButton(pic, rgb(0x4C9BFF), rgb(0x1D4FAE));
    const float cx = 48, cy = 48;
    std::vector<Pt> pts;
    const int teeth = 8;
    // Four points make a tooth: steps 1 and 2 lie on the outer radius 28, steps 0 and 3 on the
    // inner 21. With 32 points a step is 11.25 degrees, and the start is turned back by half a
    // step.
    for (int i = 0; i < teeth * 4; ++i) {
        float a = 2 * kPi * i / (teeth * 4) - kPi / (teeth * 4);
        float r = (i % 4 == 1 || i % 4 == 2) ? 28.f : 21.f;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    Path g;
    g.polygon(pts);
    // Cut out of the gear by the even-odd rule, so the button shows through the hole.
    g.circle(cx, cy, 9);
    Mask m = rasterize(g, FillRule::EvenOdd, 96, 96);
    dropShadow(pic, m, 0, 1, 1, Rgba{0, 0, 0, 80});
    fillMask(pic, m, Rgba{255, 255, 255, 255});
    return named(std::move(pic), "gear");
}

}  // namespace

namespace {

// Must agree with the switch in buildBackground, whose default case draws the last index. Raising
// this alone would repeat that design with other grain.
constexpr int kBackgroundCount = 5;

// One row per table: felt centre, felt edge, light wood, dark wood, trim. Adding a row adds a
// table, since the count is taken from the array.
const TableStyle kTableStyles[] = {
    {rgb(0x35A065), rgb(0x145A34), rgb(0x9A6232), rgb(0x5A3214), rgb(0xD9B45A)},
    {rgb(0x3C82D0), rgb(0x173C78), rgb(0x7A4A2A), rgb(0x3E2210), rgb(0xC9CDD6)},
    {rgb(0xC0443E), rgb(0x621616), rgb(0x4A4A4A), rgb(0x141414), rgb(0xE0B84E)},
    {rgb(0x8A58C4), rgb(0x3C1E68), rgb(0xC89A62), rgb(0x7A5430), rgb(0xF0D890)},
};
constexpr int kTableCount = static_cast<int>(std::size(kTableStyles));

}  // namespace

int backgroundCount() { return kBackgroundCount; }
int tableCount() { return kTableCount; }

eng::Sprite background(int index) {
    if (index < 0 || index >= kBackgroundCount) return nullptr;
    // A lock and a slot per index, so requests for different backgrounds don't wait for each
    // other.
    static std::mutex mutexes[kBackgroundCount];
    static eng::Sprite slots[kBackgroundCount];
    // Drawn by the raster functions alone: a window draws the first one
    // ahead while it opens.
    return once(
        slots[index], mutexes[index], "background" + std::to_string(index), [index] { return buildBackground(index); },
        true);
}

eng::Sprite table(int index) {
    if (index < 0 || index >= kTableCount) return nullptr;
    static std::mutex mutexes[kTableCount];
    static eng::Sprite slots[kTableCount];
    // The style is looked up when the table is drawn, which works because the style array is
    // static.
    return once(slots[index], mutexes[index], "table" + std::to_string(index),
                [index] { return buildTable(index, kTableStyles[index]); });
}

std::vector<eng::Sprite> backgrounds() {
    std::vector<eng::Sprite> all;
    // Creates any sprites not yet there, without drawing their pixels, and keeps the index order.
    for (int i = 0; i < kBackgroundCount; ++i) all.push_back(background(i));
    return all;
}

std::vector<eng::Sprite> tables() {
    std::vector<eng::Sprite> all;
    for (int i = 0; i < kTableCount; ++i) all.push_back(table(i));
    return all;
}

eng::Sprite speakerIcon(bool on) {
    // The two states need separate slots. The macro's statics are confined to this block, and the
    // off state spells out the same pattern below.
    if (on) {
        ART_ONCE("speakerOn", [] { return buildSpeaker(true); });
    }
    static std::mutex mutexOff;
    static eng::Sprite off;
    return once(off, mutexOff, "speakerOff", [] { return buildSpeaker(false); });
}

namespace {
// A rounded rectangle with its border ring, w x h pixels.
Picture drawPanel(int w, int h, Rgba fillColor, Rgba border, float r, float lw) {
    Picture pic(w, h);
    fillRoundedRect(pic, 0, 0, static_cast<float>(w), static_cast<float>(h), r, fillColor);
    // A border colour with zero alpha means no border.
    if (border.a > 0) {
        // Drawn over the fill so that its colour is exact on an opaque panel.
        Path ring;
        ring.roundedRect(0, 0, static_cast<float>(w), static_cast<float>(h), r);
        // The inner corner radius is smaller by the line width, so the border stays evenly wide
        // around the corner. With a radius of 2 and a width of 3 it stops at 0 and the inner
        // corner is square.
        ring.roundedRect(lw, lw, w - 2 * lw, h - 2 * lw, std::max(0.f, r - lw));
        fill(pic, ring, border, FillRule::EvenOdd);
    }
    return pic;
}
}  // namespace

eng::Sprite roundedPanel(int w, int h, eng::Rgba fillColor, eng::Rgba border, int radius) {
    static std::mutex mutex;
    static std::map<std::tuple<int, int, uint32_t, uint32_t, int>, eng::Sprite> cache;
    w = std::max(1, w);
    h = std::max(1, h);
    const float r = static_cast<float>(std::max(0, radius));
    // The border is 3 pixels wide but at most a quarter of the shorter side, so it cannot fill a
    // small panel: 100 x 40 gets 3, 20 x 8 gets 2.
    const float lw = std::min(3.f, std::min(w, h) / 4.f);
    // Past its corners a panel is the same in every row and column, so one
    // small scalable picture per style serves every size: corners of margin
    // m kept, one middle row and column stretched. A panel too small for the
    // corners (its rounding then depends on its size) gets its own picture.
    const int m = static_cast<int>(std::ceil(std::max(r, lw))) + 1;
    const bool scalable = w > 2 * m && h > 2 * m;
    auto pack = [](Rgba c) { return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a; };
    // The line width belongs in the key because small panels can be scalable with a thinner
    // border. It is stored in steps of 1/64 pixel, so 3 becomes 192.
    const int lwKey = static_cast<int>(std::lround(lw * 64));
    // Scalable panels carry -1 instead of a width. Real widths are at least 1, so the two kinds of
    // key cannot collide.
    auto key = scalable ? std::make_tuple(-1, lwKey, pack(fillColor), pack(border), radius)
                        : std::make_tuple(w, h, pack(fillColor), pack(border), radius);
    std::lock_guard lock(mutex);
    auto& slot = cache[key];
    if (!slot) {
        if (scalable) {
            const int side = 2 * m + 1;
            auto p = Picture::deferred("panel-r" + std::to_string(radius),
                                       [=] { return drawPanel(side, side, fillColor, border, r, lw); });
            // Set before the sprite goes into the cache, so no caller gets the picture without its
            // margins.
            p->slice = {m, m, m, m};
            slot = p;
        } else {
            // Drawn at its exact size and without margins, so each small size has its own entry.
            // Entries are not removed here.
            slot = later("panel" + std::to_string(w) + "x" + std::to_string(h),
                         [=] { return drawPanel(w, h, fillColor, border, r, lw); });
        }
    }
    return slot;
}

eng::Sprite whitePixel() {
    ART_ONCE("whitePixel", [] { return Picture(1, 1, Rgba{255, 255, 255, 255}); });
}

eng::Sprite circle(int diameter, eng::Rgba color) {
    static std::mutex mutex;
    static std::map<std::pair<int, uint32_t>, eng::Sprite> cache;
    // A diameter of zero or less becomes 1, so the picture always has a pixel.
    diameter = std::max(1, diameter);
    uint32_t c = (uint32_t(color.r) << 24) | (uint32_t(color.g) << 16) | (uint32_t(color.b) << 8) | color.a;
    std::lock_guard lock(mutex);
    // Looking up a missing key inserts an empty sprite, which the test below takes as not yet
    // made.
    auto& slot = cache[{diameter, c}];
    if (!slot)
        slot = later("circle" + std::to_string(diameter), [diameter, color] {
            Picture pic(diameter, diameter);
            float r = diameter / 2.f;
            fillCircle(pic, r, r, r, color);
            return pic;
        });
    return slot;
}

// The build function itself is passed, not its result, so nothing is painted by this call.
eng::Sprite coinIcon() { ART_ONCE("coin", buildCoin); }
eng::Sprite checkMark() { ART_ONCE("check", buildCheck); }
eng::Sprite crossMark() { ART_ONCE("cross", buildCross); }
eng::Sprite declareBadge() { ART_ONCE("declareBadge", buildDeclare); }
eng::Sprite turnRing() { ART_ONCE("turnRing", buildTurnRing); }
eng::Sprite chestIcon() { ART_ONCE("chest", buildChest); }
eng::Sprite wheelIcon() { ART_ONCE("wheel", buildWheel); }
eng::Sprite trophyIcon() { ART_ONCE("trophy", buildTrophy); }
eng::Sprite gearIcon() { ART_ONCE("gear", buildGear); }
eng::Sprite hintFrame() { ART_ONCE("hintFrame", buildHintFrame); }
eng::Sprite throwBadge() { ART_ONCE("throwBadge", buildThrowBadge); }

}  // namespace art
