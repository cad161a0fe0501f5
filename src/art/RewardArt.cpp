/*
 * Builds the sprites for the reward wheel, the chest, a few icons and the shop's preview pictures
 * entirely in code. The public functions at the end keep a static lock and cache, and on the first
 * request register a builder through laterSprite or later, so asking for a sprite is cheap and the
 * pixels come on first use. A builder paints its Picture from back to front, since a later shape
 * covers an earlier one, and hands it over through share or returns it. Previews reuse sprites
 * from CardArt and TableArt, scaled down. Coordinates are pixels with y growing downwards.
 */
#include "art/RewardArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <tuple>

#include "art/CardArt.h"
#include "art/Raster.h"
#include "art/TableArt.h"

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Makes a sprite once and hands out the same one afterwards; its pixels are
// drawn on its first use.
template <typename F>
eng::Sprite drawOnce(eng::Sprite& slot, std::mutex& m, const char* name, F build) {
    // The lock covers the test and the assignment together; otherwise two threads could both find
    // the slot empty and make two sprites of the same name.
    std::lock_guard lock(m);
    if (!slot) slot = laterSprite(name, build);
    return slot;
}

// One cached picture per index, named name + index.
template <typename F>
eng::Sprite drawOnceFor(std::map<int, eng::Sprite>& cache, std::mutex& m, int index, const char* name, F build) {
    std::lock_guard lock(m);
    // operator[] adds an empty sprite for a new index, so the callers check the range first to
    // keep the map limited to real indices.
    auto& slot = cache[index];
    // The lambda runs after this function has returned, so build and index are captured by value.
    if (!slot) slot = laterSprite(name + std::to_string(index), [build, index] { return build(index); });
    return slot;
}

// A point at `degrees` clockwise from the top, at radius r around (cx, cy).
Pt polar(float cx, float cy, float r, float degrees) {
    // Sine goes to x and minus cosine to y because 0 degrees points up: 0 gives (cx, cy - r) and
    // 90 gives (cx + r, cy).
    const float a = degrees * kPi / 180.f;
    return {cx + r * std::sin(a), cy - r * std::cos(a)};
}

// Path::arc angle (clockwise from +x) of an angle clockwise from the top.
float arcAngle(float degrees) { return (degrees - 90.f) * kPi / 180.f; }

// ---- the wheel ------------------------------------------------------------

eng::Sprite buildWheelDisc() {
    const int s = kWheelSize;
    const float c = s / 2.f, rim = c - 6, inner = rim - 26;
    Picture pic(s, s);
    // Twelve colours are listed and the angles below step by a fixed 30 degrees, so the sectors
    // close the circle exactly only when kWheelSectors is 12. A change of the count needs new
    // colours and new steps.
    const Rgba sector[kWheelSectors] = {rgb(0xD83A34), rgb(0xEF7F1A), rgb(0xC99700), rgb(0x3E9B3A),
                                        rgb(0x0F9A8C), rgb(0x1C86C8), rgb(0x3346A8), rgb(0x6E37B0),
                                        rgb(0xB02B8C), rgb(0xD8335F), rgb(0x8A5A2B), rgb(0x2E7D62)};
    Path disc;
    disc.circle(c, c, rim);
    Mask dm = rasterize(disc, FillRule::Union, s, s);
    dropShadow(pic, dm, 0, 4, 4, Rgba{0, 0, 0, 120});
    fillMask(pic, dm, Paint::linear({0, c - rim}, {0, c + rim}, rgb(0xFFE27A), rgb(0xA8700A)));
    // The sectors: each a little lighter towards the rim.
    for (int i = 0; i < kWheelSectors; ++i) {
        // Sector 0 is centred on the top and the others follow clockwise: sector 3 has mid = 90
        // and points right, covering 75 to 105 degrees.
        const float mid = 30.f * i;
        Path w;
        // The arc is joined to the centre by a line, which makes the first straight edge; close()
        // adds the second.
        w.moveTo(c, c).arc(c, c, inner, inner, arcAngle(mid - 15), arcAngle(mid + 15)).close();
        fill(pic, w, Paint::radial({c, c}, inner, {{0.f, shade(sector[i], -0.25f)}, {1.f, shade(sector[i], 0.12f)}}));
    }
    // Dividers between the sectors.
    for (int i = 0; i < kWheelSectors; ++i) {
        // A divider sits half a sector past the middle, on the border between i and i + 1. It
        // starts at radius 40, inside the hub's 44, so the hub painted later hides its inner end.
        Pt a = polar(c, c, 40, 30.f * i + 15), b = polar(c, c, inner, 30.f * i + 15);
        drawLine(pic, a, b, 3.f, Rgba{255, 246, 214, 230});
    }
    // Rim: a dark inner edge, then studs that light up like bulbs.
    stroke(pic, Path().circle(c, c, inner + 1), 3.f, rgb(0x7A4E05));
    stroke(pic, Path().circle(c, c, rim - 1), 2.f, rgb(0xFFF1B8));
    // 24 studs at 15 degrees fill the circle. The 7.5 degree offset puts two on each sector, at
    // 7.5 degrees either side of its middle, so no stud lands on a divider.
    for (int i = 0; i < 24; ++i) {
        Pt p = polar(c, c, (rim + inner) / 2 + 1, 15.f * i + 7.5f);
        fillCircle(pic, p.x, p.y, 6.5f, Paint::radial({p.x - 2, p.y - 2}, 8, rgb(0xFFFFFF), rgb(0xFFC93A)));
    }
    // Hub.
    Path hub;
    hub.circle(c, c, 44);
    // The hub comes after the sectors and dividers because it covers the point where they all
    // meet.
    Mask hm = rasterize(hub, FillRule::Union, s, s);
    dropShadow(pic, hm, 0, 3, 3, Rgba{0, 0, 0, 110});
    fillMask(pic, hm, Paint::radial({c - 12, c - 14}, 56, rgb(0xFFF3B0), rgb(0xB8800A)));
    stroke(pic, Path().circle(c, c, 44), 3.f, rgb(0x8A5A05));
    // The larger dark star, one pixel lower, must come first: what remains visible around the
    // light star acts as its edge and shadow.
    fill(pic, Path().star(c, c + 1, 24, 10, 5), rgb(0xB0730A));
    fill(pic, Path().star(c, c, 22, 9, 5), rgb(0xFFF6C8));
    return share(std::move(pic), "wheelDisc");
}

eng::Sprite buildWheelPointer() {
    const int w = 72, h = 96;
    Picture pic(w, h);
    Path p;
    // The outline starts at the tip (36, 92) and mirrors about x = 36, the middle of the 72 pixel
    // width. The tip is thus centred, 4 pixels above the bottom edge, which matters when placing
    // the sprite against the wheel.
    p.moveTo(36, 92).cubicTo(30, 70, 6, 46, 6, 30).cubicTo(6, 12, 20, 4, 36, 4).cubicTo(52, 4, 66, 12, 66, 30)
        .cubicTo(66, 46, 42, 70, 36, 92).close();
    Mask m = rasterize(p, FillRule::Union, w, h);
    dropShadow(pic, m, 0, 3, 3, Rgba{0, 0, 0, 130});
    fillMask(pic, m, Paint::linear({0, 4}, {0, 92}, rgb(0xFF6B6B), rgb(0xA3121B)));
    stroke(pic, p, 3.f, rgb(0xFFD54A));
    fillCircle(pic, 36, 30, 11, Paint::radial({32, 26}, 12, rgb(0xFFF6C8), rgb(0xD9A21E)));
    return share(std::move(pic), "wheelPointer");
}

// ---- the chest -------------------------------------------------------------

void chestBody(Picture& pic, Rgba wood, Rgba woodDark, Rgba gold, Rgba goldDark) {
    // Paints over whatever the caller has already drawn. The coordinates and the mask's clip size
    // assume a 160 x 160 picture, with the box spanning x 20 to 140 and y 78 to 144.
    Path body;
    body.roundedRect(20, 78, 120, 66, 8);
    Mask bm = rasterize(body, FillRule::Union, 160, 160);
    dropShadow(pic, bm, 0, 4, 3, Rgba{0, 0, 0, 110});
    fillMask(pic, bm, Paint::linear({0, 78}, {0, 144}, wood, woodDark));
    Path planks;
    // The second moveTo starts a separate contour, so one stroke call draws both seams without a
    // line connecting them.
    planks.moveTo(22, 100).lineTo(138, 100).moveTo(22, 122).lineTo(138, 122);
    stroke(pic, planks, 1.8f, withAlpha(woodDark, 0.8f));
    // The straps are centred 18 pixels in from the sides: 20 + 18 = 38 and 140 - 18 = 122. The
    // closed lid uses the same centres so that its straps continue these.
    for (float x : {38.f, 122.f}) fillRect(pic, x - 6, 78, 12, 66, Paint::linear({x - 6, 0}, {x + 6, 0}, gold, goldDark));
    // This strip is painted after the straps and starts 2 pixels above the box, covering their
    // upper ends and the box's top edge.
    fillRect(pic, 20, 76, 120, 9, Paint::linear({0, 76}, {0, 85}, gold, goldDark));
}

// Both states share the body and lock plate and differ in what lies behind them. When open, the
// order is glow, rays, lid, coins, body, sparkles; the body has to follow the coins to look like
// the front of a container.
eng::Sprite buildChest(bool open) {
    Picture pic(160, 160);
    const Rgba wood = rgb(0x9A5A24), woodDark = rgb(0x5E3310), gold = rgb(0xF2C237), goldDark = rgb(0xA8770C);
    if (open) {
        // Light rising from the chest.
        fillCircle(pic, 80, 70, 70, Paint::radial({80, 70}, 70, {{0.f, Rgba{255, 240, 160, 200}}, {1.f, Rgba{255, 220, 80, 0}}}));
        for (int i = 0; i < 9; ++i) {
            // Nine rays fan evenly around straight up, from -70 degrees at i = 0 to -70 + 17.5 * 8
            // = 70 at the last.
            const float a = -70.f + 17.5f * i;
            Pt tip = polar(80, 82, 78, a);
            Pt l = polar(80, 82, 20, a - 5), r = polar(80, 82, 20, a + 5);
            fillPolygon(pic, {l, tip, r}, Rgba{255, 236, 150, 70});
        }
        // The lid, thrown back.
        Path lid;
        lid.moveTo(24, 60).lineTo(30, 22).cubicTo(34, 6, 126, 6, 130, 22).lineTo(136, 60).close();
        fill(pic, lid, Paint::linear({0, 10}, {0, 60}, shade(wood, -0.2f), woodDark));
        fillRect(pic, 24, 54, 112, 8, Paint::linear({0, 54}, {0, 62}, gold, goldDark));
        // Coins heaped inside.
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 6 - row; ++k) {
                // Rows shrink by one coin and shift by half the 16 pixel spacing, forming a
                // pyramid: row 0 runs from x = 40 to 120 at y = 78, row 2 from 56 to 104 at y =
                // 56.
                const float x = 40 + k * 16 + row * 8, y = 78 - row * 11;
                fillEllipse(pic, x, y, 11, 7, Paint::linear({x - 10, y - 6}, {x + 10, y + 6}, rgb(0xFFF0A0), rgb(0xD09010)));
                stroke(pic, Path().ellipse(x, y, 11, 7), 1.2f, rgb(0x9A6204));
            }
        // The lowest coins reach down to y = 85, so the body's front edge, starting at 76, hides
        // their lower halves.
        chestBody(pic, wood, woodDark, gold, goldDark);
        for (Pt sp : {Pt{26, 30}, Pt{136, 26}, Pt{146, 70}, Pt{14, 74}, Pt{80, 8}})
            fill(pic, Path().star(sp.x, sp.y, 9, 2.5f, 4), Rgba{255, 255, 255, 240});
    } else {
        Path lid;
        // The lid reaches y = 80, below the top of the body at 78, and the body is painted
        // afterwards, so no gap shows at the joint.
        lid.moveTo(20, 80).lineTo(20, 60).cubicTo(20, 30, 140, 30, 140, 60).lineTo(140, 80).close();
        fill(pic, lid, Paint::linear({0, 34}, {0, 80}, shade(wood, 0.2f), wood));
        stroke(pic, Path().moveTo(22, 58).lineTo(138, 58), 1.8f, withAlpha(woodDark, 0.8f));
        for (float x : {38.f, 122.f}) fillRect(pic, x - 6, 42, 12, 40, Paint::linear({x - 6, 0}, {x + 6, 0}, gold, goldDark));
        chestBody(pic, wood, woodDark, gold, goldDark);
    }
    // The lock plate.
    Path plate;
    // Centred on x = 80 and spanning y 72 to 102, the plate straddles the joint of lid and body,
    // so it has to be painted after both.
    plate.roundedRect(67, 72, 26, 30, 5);
    fill(pic, plate, Paint::linear({0, 72}, {0, 102}, rgb(0xFFE27A), goldDark));
    fillCircle(pic, 80, 84, 4, rgb(0x3A2208));
    fill(pic, Path().polygon({{78, 85}, {82, 85}, {83.5f, 96}, {76.5f, 96}}), rgb(0x3A2208));
    return share(std::move(pic), open ? "chestOpen" : "chestClosed");
}

// ---- icons -----------------------------------------------------------------

eng::Sprite buildVideoIcon() {
    Picture pic(96, 96);
    Path disc;
    disc.circle(48, 48, 45);
    Mask m = rasterize(disc, FillRule::Union, 96, 96);
    dropShadow(pic, m, 0, 2, 2, Rgba{0, 0, 0, 90});
    fillMask(pic, m, Paint::linear({0, 0}, {0, 96}, rgb(0xFF5A5F), rgb(0xB0102A)));
    stroke(pic, Path().circle(48, 48, 44), 2.5f, Rgba{255, 255, 255, 220});
    Path screen;
    screen.roundedRect(20, 28, 56, 40, 9);
    fill(pic, screen, Rgba{255, 255, 255, 255});
    fill(pic, Path().polygon({{41, 37}, {59, 48}, {41, 59}}), rgb(0xD0182E));
    // A faint gloss over the upper part. It only shows on the red disc, since white over the white
    // screen changes nothing.
    fill(pic, Path().ellipse(48, 26, 28, 10), Rgba{255, 255, 255, 40});
    return share(std::move(pic), "videoIcon");
}

eng::Sprite buildShopIcon() {
    Picture pic(128, 128);
    Path bag;
    bag.moveTo(22, 44).lineTo(106, 44).lineTo(114, 118).lineTo(14, 118).close();
    Mask m = rasterize(bag, FillRule::Union, 128, 128);
    dropShadow(pic, m, 0, 3, 3, Rgba{0, 0, 0, 110});
    fillMask(pic, m, Paint::linear({0, 44}, {0, 118}, rgb(0xFF8A3D), rgb(0xC2410C)));
    fillRect(pic, 22, 44, 84, 8, rgb(0xFFB37A));
    Path handles;
    // With angles running clockwise on screen, pi to 2 * pi is the upper half: from (34, 44) over
    // (46, 24) to (58, 44).
    handles.arc(46, 44, 12, 20, kPi, 2 * kPi);
    // A second path is needed because arc joins on to an existing current point, which would draw
    // a bar between the two handles.
    Path h2;
    h2.arc(82, 44, 12, 20, kPi, 2 * kPi);
    stroke(pic, handles, 5, rgb(0x7A2E06));
    stroke(pic, h2, 5, rgb(0x7A2E06));
    fillCircle(pic, 34, 50, 4, rgb(0x7A2E06));
    fillCircle(pic, 94, 50, 4, rgb(0x7A2E06));
    fill(pic, Path().star(64, 84, 20, 8.5f, 5), rgb(0xFFF2B0));
    return share(std::move(pic), "shopIcon");
}

eng::Sprite buildLockIcon() {
    Picture pic(48, 48);
    Path shackle;
    shackle.arc(24, 22, 10, 11, kPi, 2 * kPi);
    // The arc ends at the right, (34, 22), so the right leg simply continues it; the left leg
    // needs its own moveTo. Both legs end at y = 24, below the top of the body, which is painted
    // later and hides their ends.
    shackle.lineTo(34, 24).moveTo(14, 22).lineTo(14, 24);
    stroke(pic, shackle, 4.5f, rgb(0xCFD6E0));
    Path body;
    body.roundedRect(8, 22, 32, 22, 5);
    Mask m = rasterize(body, FillRule::Union, 48, 48);
    dropShadow(pic, m, 0, 1, 1, Rgba{0, 0, 0, 100});
    fillMask(pic, m, Paint::linear({0, 22}, {0, 44}, rgb(0xFFD54A), rgb(0xB8800A)));
    fillCircle(pic, 24, 31, 3.5f, rgb(0x5A3A05));
    fillRect(pic, 22.5f, 32, 3, 7, rgb(0x5A3A05));
    return share(std::move(pic), "lockIcon");
}

// ---- shop previews -----------------------------------------------------------

// Draws a card picture scaled to (w, h) with its top-left at (x, y) and a soft shadow.
void placeCard(Picture& pic, const eng::Sprite& card, int x, int y, int w, int h) {
    // A missing card is skipped and the rest of the preview is still drawn.
    if (!card) return;
    Path outline;
    outline.roundedRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 7);
    // The mask is taken over the whole picture because its coordinates are absolute. The shadow
    // goes down before its own card and so falls on cards placed earlier.
    dropShadow(pic, rasterize(outline, FillRule::Union, pic.width(), pic.height()), 2, 3, 3, Rgba{0, 0, 0, 110});
    blit(pic, resized(*card, w, h), x, y);
}

eng::Sprite buildFacePreview(int set) {
    // Queen of Diamonds, King of Hearts and Ace of Spades, overlapping left to right.
    const int w = 240, h = 170, cw = 100, ch = 140;
    Picture pic(w, h);
    // Indices are 13 * suit + rank with ranks counted from 0, so a Queen is 10 and an Ace 12: the
    // three are 23, 37 and 51.
    const int faces[] = {13 + 10, 26 + 11, 39 + 12};
    // The cards start at x = 12, 76 and 140. Each later one covers 36 pixels of its neighbour, and
    // the last ends exactly at the right edge, 240.
    for (int k = 0; k < 3; ++k) placeCard(pic, cardFace(set, faces[k]), 12 + k * 64, 14, cw, ch);
    return share(std::move(pic), "facePreview" + std::to_string(set));
}

eng::Sprite buildBackPreview(int back) {
    const int w = 240, h = 170, cw = 100, ch = 140;
    Picture pic(w, h);
    eng::Sprite b = cardBack(back);
    // The pair spans x 44 to 196, leaving 44 pixels on both sides of the 240 pixel width.
    placeCard(pic, b, 44, 14, cw, ch);
    placeCard(pic, b, 96, 14, cw, ch);
    return share(std::move(pic), "backPreview" + std::to_string(back));
}

eng::Sprite buildScaled(eng::Sprite src, int w, int h, const std::string& name) {
    if (!src) return nullptr;
    Picture pic = resized(*src, w, h);
    return share(std::move(pic), name);
}

}  // namespace

eng::Sprite wheelDisc() {
    static std::mutex m;
    static eng::Sprite s;
    return drawOnce(s, m, "wheelDisc", buildWheelDisc);
}

eng::Sprite wheelPointer() {
    static std::mutex m;
    static eng::Sprite s;
    return drawOnce(s, m, "wheelPointer", buildWheelPointer);
}

eng::Sprite chestOpen() {
    static std::mutex m;
    static eng::Sprite s;
    // drawOnce calls its builder without arguments, so the lambda fixes which state of the chest
    // is drawn.
    return drawOnce(s, m, "chestOpen", [] { return buildChest(true); });
}

eng::Sprite chestClosed() {
    static std::mutex m;
    static eng::Sprite s;
    return drawOnce(s, m, "chestClosed", [] { return buildChest(false); });
}

eng::Sprite videoIcon() {
    static std::mutex m;
    static eng::Sprite s;
    return drawOnce(s, m, "videoIcon", buildVideoIcon);
}

eng::Sprite shopIcon() {
    static std::mutex m;
    static eng::Sprite s;
    return drawOnce(s, m, "shopIcon", buildShopIcon);
}

eng::Sprite lockIcon() {
    static std::mutex m;
    static eng::Sprite s;
    return drawOnce(s, m, "lockIcon", buildLockIcon);
}

eng::Sprite frameRing(int w, int h, int radius, float lineWidth) {
    static std::mutex m;
    static std::map<std::tuple<int, int, int, float>, eng::Sprite> cache;
    std::lock_guard lock(m);
    // All four values form the key, so rings that differ only in radius or line width get separate
    // sprites.
    auto& slot = cache[{w, h, radius, lineWidth}];
    if (!slot)
        slot = later("frame" + std::to_string(w) + "x" + std::to_string(h), [=] {
            Picture pic(w, h);
            const float r = static_cast<float>(radius), lw = lineWidth;
            Path ring;
            ring.roundedRect(0, 0, static_cast<float>(w), static_cast<float>(h), r);
            // The inner radius shrinks by the line width to keep the border even around the
            // corners: radius 10 with width 4 gives 6. The max stops it going negative when the
            // line is wider than the radius.
            ring.roundedRect(lw, lw, w - 2 * lw, h - 2 * lw, std::max(0.f, r - lw));
            // Even-odd leaves the area inside both contours empty. The default Union rule would
            // fill it and give a solid panel.
            fill(pic, ring, rgb(0x9AB0CC), FillRule::EvenOdd);
            return pic;
        });
    return slot;
}

eng::Sprite cardFacePreview(int set) {
    // The range test comes before the cache is touched, so a bad index yields null and leaves no
    // entry behind.
    if (set < 0 || set >= cardFaceSetCount()) return nullptr;
    static std::mutex m;
    static std::map<int, eng::Sprite> cache;
    return drawOnceFor(cache, m, set, "facePreview", buildFacePreview);
}

eng::Sprite cardBackPreview(int back) {
    if (back < 0 || back >= cardBackCount()) return nullptr;
    static std::mutex m;
    static std::map<int, eng::Sprite> cache;
    return drawOnceFor(cache, m, back, "backPreview", buildBackPreview);
}

eng::Sprite backgroundPreview(int index) {
    if (index < 0 || index >= backgroundCount()) return nullptr;
    static std::mutex m;
    static std::map<int, eng::Sprite> cache;
    return drawOnceFor(cache, m, index, "backgroundPreview", [](int i) {
        // background(i) is called inside the builder, so the full-size picture is not requested
        // until the preview is first used.
        return buildScaled(background(i), 240, 135, "backgroundPreview" + std::to_string(i));
    });
}

eng::Sprite tablePreview(int index) {
    if (index < 0 || index >= tableCount()) return nullptr;
    static std::mutex m;
    static std::map<int, eng::Sprite> cache;
    return drawOnceFor(cache, m, index, "tablePreview", [](int i) {
        // The felt on a strip of the menu's own background, as it is seen at the table.
        Picture pic(240, 135);
        fillRect(pic, 0, 0, 240, 135, rgb(0x14263C));
        // The felt is 230 x 117 at (5, 9), leaving margins of 5 pixels at the sides and 9 above
        // and below where the strip shows. Without a table picture only the plain strip remains.
        if (eng::Sprite t = table(i)) blit(pic, resized(*t, 230, 117), 5, 9);
        return share(std::move(pic), "tablePreview" + std::to_string(i));
    });
}

}  // namespace art
