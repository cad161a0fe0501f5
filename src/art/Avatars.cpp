/*
 * Draws the round cartoon portraits of the players and bots from a table of colours, a hair style
 * and optional features. avatars() turns each table row into a named sprite whose picture comes
 * from build(). That paints a background disc, then a figure on its own layer in the order back
 * hair, face, front hair, clips the figure to the disc and adds a ring. The order decides what
 * covers what, so moving a step changes the look. The sprite list is made once and shared under a
 * mutex.
 */
#include "art/Avatars.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>

#include "art/Raster.h"

namespace art {

namespace {

// Sets the canvas and mask size only. The shapes use literal coordinates centred on 64, so
// changing it would not scale the drawing.
constexpr int S = kAvatarSize;
constexpr float kPi = std::numbers::pi_v<float>;

// Each style has a case in frontHair. Long, Ponytail, Scarf and Curly also have a part in
// backHair, which must match it.
enum Hair { Short, Long, Bun, Spiky, Curly, Bald, Turban, SidePart, Ponytail, Scarf, Cap };

// Bit flags, each a separate power of two, so a row can combine them: Blush | OpenSmile is 32 + 64
// = 96, and face() tests each bit by itself.
enum Extra : unsigned {
    None = 0,
    Glasses = 1,
    Bindi = 2,
    Beard = 4,
    Moustache = 8,
    Earrings = 16,
    Blush = 32,
    OpenSmile = 64,
    Freckles = 128,
};

// Colours are 24-bit hex values. The accent matters only to some styles: it is the cloth of Turban
// and Cap, the trim of Scarf and the hair tie of Ponytail.
struct AvatarSpec {
    uint32_t bg, skin, hair;
    Hair style;
    uint32_t shirt, accent;
    unsigned extras;
};

// 4 player avatars, then the bot pool.
const AvatarSpec kSpecs[] = {
    {0x4A90E2, 0xF1C7A1, 0x4A2E1E, Short, 0xF5A623, 0xFFFFFF, Blush | OpenSmile},
    {0xF06292, 0xD9A27A, 0x1C1614, Long, 0x7E57C2, 0xFFD54F, Bindi | Earrings | Blush},
    {0x43A047, 0xC68A5E, 0x2B1E16, Turban, 0x1E88E5, 0xFF8F00, Beard | Moustache},
    {0x8E24AA, 0xF3D0B5, 0x7A3E1C, Bun, 0x26A69A, 0xFFFFFF, Glasses | Blush | OpenSmile},
    // bots
    {0xFF7043, 0xE0AC84, 0x151515, Spiky, 0x3949AB, 0xFFFFFF, OpenSmile},
    {0x26C6DA, 0x8D5A3A, 0x111111, Curly, 0xFDD835, 0xFFFFFF, Earrings | OpenSmile},
    {0x9CCC65, 0xF6D3B3, 0xD9B26A, Ponytail, 0xE53935, 0xFFFFFF, Freckles | Blush},
    {0x5C6BC0, 0xB07A50, 0x9A9A9A, Bald, 0x8D6E63, 0xFFFFFF, Beard | Glasses},
    {0xFFCA28, 0xD09A6E, 0x2B1E16, SidePart, 0x00897B, 0xFFFFFF, Moustache},
    {0xEC407A, 0xE8B990, 0x1C1614, Scarf, 0xAB47BC, 0xF48FB1, Bindi | Blush},
    {0x29B6F6, 0xF1C7A1, 0x6B4226, Cap, 0x546E7A, 0xE53935, OpenSmile | Freckles},
    {0x7E57C2, 0x6B4328, 0x111111, Short, 0xFFB300, 0xFFFFFF, Glasses | OpenSmile},
    {0x66BB6A, 0xC68A5E, 0x3B2A20, Long, 0xEF5350, 0xFFFFFF, Earrings | OpenSmile},
    {0xFFA726, 0xE0AC84, 0xEDEDED, Turban, 0x5E35B1, 0xE53935, Beard | Moustache | Glasses},
    {0x8D6E63, 0xF6D3B3, 0xA0522D, Curly, 0x43A047, 0xFFFFFF, Freckles | OpenSmile},
    {0x42A5F5, 0x8D5A3A, 0x1C1614, Bun, 0xF06292, 0xFFFFFF, Earrings | Bindi},
    {0xD4E157, 0xB07A50, 0x151515, SidePart, 0x3949AB, 0xFFFFFF, Beard},
    {0xAB47BC, 0xE8B990, 0x2B1E16, Ponytail, 0x26A69A, 0xFFFFFF, Glasses | Blush},
    {0xEF5350, 0xD09A6E, 0x3B2A20, Spiky, 0x212121, 0xFFFFFF, Moustache | OpenSmile},
    {0x26A69A, 0xF3D0B5, 0x9A9A9A, Short, 0x7B1FA2, 0xFFFFFF, Glasses | Moustache},
    {0xFFEE58, 0x6B4328, 0x111111, Scarf, 0x1E88E5, 0x43A047, Earrings | OpenSmile},
    {0x78909C, 0xC68A5E, 0x111111, Cap, 0xF4511E, 0x1E88E5, Beard},
    {0xF48FB1, 0xF1C7A1, 0x4A2E1E, Long, 0x00ACC1, 0xFFFFFF, Glasses | Blush | OpenSmile},
    {0x9575CD, 0xE0AC84, 0x1C1614, Bald, 0xFF7043, 0xFFFFFF, Moustache | OpenSmile},
};

// The head covers x 38 to 90 and y 30 to 90, with y growing downwards. The hair, ears and features
// are placed by literal numbers to fit this, so moving the head means moving them too.
constexpr float cx = 64, headY = 60, headRX = 26, headRY = 30;

// Paints what hangs behind the head and shoulders. It runs before face(), which covers the middle
// of these shapes. Styles without a branch here need nothing behind.
void backHair(Picture& p, const AvatarSpec& a) {
    Rgba hair = rgb(a.hair);
    if (a.style == Long) {
        Path h;
        h.moveTo(36, 58).cubicTo(30, 18, 98, 18, 92, 58);
        h.cubicTo(96, 80, 96, 96, 100, 110).quadTo(64, 118, 28, 110).cubicTo(32, 96, 32, 80, 36, 58).close();
        fill(p, h, hair);
    } else if (a.style == Ponytail) {
        Path h;
        h.moveTo(86, 44).cubicTo(108, 40, 112, 70, 100, 92).cubicTo(100, 74, 96, 62, 88, 56).close();
        fill(p, h, hair);
        // White stands for "no accent chosen" here, so the tie falls back to red and does not come
        // out white.
        fillCircle(p, 90, 46, 5, rgb(a.accent == 0xFFFFFF ? 0xE53935 : a.accent));
    } else if (a.style == Scarf) {
        Path s;
        s.moveTo(30, 64).cubicTo(26, 14, 102, 14, 98, 64).cubicTo(100, 86, 104, 100, 110, 116);
        s.lineTo(18, 116).cubicTo(24, 100, 28, 86, 30, 64).close();
        // The scarf takes the shirt's colour, not the hair's, so the two read as one outfit.
        fill(p, s, Paint::linear({30, 20}, {98, 110}, shade(rgb(a.shirt), 0.15f), shade(rgb(a.shirt), -0.15f)));
    } else if (a.style == Curly) {
        Path c;
        for (int i = 0; i < 14; ++i) {
            // The angle runs from 0.95 to 2.05 pi, 171 to 369 degrees, which passes over the top
            // of the head because y grows downwards. The centres lie about 8 apart with a radius
            // of 11, so the curls overlap.
            float ang = kPi * (0.95f + 1.1f * i / 13.f);
            c.circle(cx + std::cos(ang) * 30, 54 + std::sin(ang) * 30, 11);
        }
        fill(p, c, hair);
    }
}

// Paints what lies over the forehead, after face(), so that hairlines, turban and cap cover the
// top of the head.
void frontHair(Picture& p, const AvatarSpec& a) {
    Rgba hair = rgb(a.hair);
    Rgba hairLight = shade(hair, 0.25f);
    switch (a.style) {
        case Short:
        case Bun:
        case Ponytail: {
            Path h;
            h.moveTo(37, 60).cubicTo(33, 24, 95, 24, 91, 60);
            h.lineTo(88, 50).cubicTo(80, 40, 60, 38, 44, 47).lineTo(39, 58).close();
            fill(p, h, hair);
            stroke(p, Path().moveTo(50, 36).quadTo(62, 31, 76, 35), 2, withAlpha(hairLight, 0.6f));
            if (a.style == Bun) {
                // The bun spans y 12 to 38, so it overlaps the hair just painted and seems to grow
                // out of it.
                fillCircle(p, cx, 25, 13, hair);
                stroke(p, Path().arc(cx, 25, 8, 8, kPi * 1.1f, kPi * 1.7f), 2, withAlpha(hairLight, 0.7f));
            }
            break;
        }
        case Long: {
            Path h;
            h.moveTo(36, 62).cubicTo(32, 22, 96, 22, 92, 62);
            h.cubicTo(86, 46, 74, 40, 66, 36).cubicTo(58, 44, 46, 48, 36, 62).close();
            fill(p, h, hair);
            stroke(p, Path().moveTo(66, 34).quadTo(80, 38, 88, 52), 1.6f, withAlpha(hairLight, 0.6f));
            break;
        }
        case Spiky: {
            std::vector<Pt> pts = {{36, 60}, {34, 40}};
            // Tips and the notches between them alternate, left to right. The points added after
            // them run back from right to left as the hairline, so the list order is the outline
            // itself.
            const float tips[][2] = {{30, 30}, {44, 32}, {40, 16}, {56, 28}, {60, 10}, {70, 27},
                                     {82, 12}, {84, 30}, {98, 22}, {92, 40}};
            for (auto& t : tips) pts.push_back({t[0], t[1]});
            pts.insert(pts.end(), {{94, 60}, {88, 48}, {70, 42}, {52, 44}, {40, 52}});
            fill(p, Path().polygon(pts), hair);
            break;
        }
        case Curly: {
            Path c;
            // Nine curls from x 40 to 88 in steps of 6, alternating between y 34 and 38 for an
            // uneven fringe. The highlights below repeat the same centres and must be changed with
            // them.
            for (int i = 0; i < 9; ++i) c.circle(40 + i * 6, 36 + ((i % 2) ? 2.f : -2.f), 8);
            fill(p, c, hair);
            Path hl;
            for (int i = 0; i < 9; ++i) hl.arc(40 + i * 6, 36 + ((i % 2) ? 2.f : -2.f), 4, 4, kPi * 1.1f, kPi * 1.6f).close();
            stroke(p, hl, 1.2f, withAlpha(hairLight, 0.5f));
            break;
        }
        case Bald: {
            Path sides;
            // The two side patches mirror each other about x = 64: each pair of x values adds up
            // to 128, such as 37 and 91.
            sides.moveTo(37, 66).cubicTo(36, 54, 38, 48, 42, 44).lineTo(43, 58).close();
            sides.moveTo(91, 66).cubicTo(92, 54, 90, 48, 86, 44).lineTo(85, 58).close();
            fill(p, sides, hair);
            fillEllipse(p, 54, 38, 8, 4, Rgba{255, 255, 255, 60});
            break;
        }
        case Turban: {
            // The cloth is the accent colour; the hair colour still shows in the brows, beard and
            // moustache.
            Rgba t = rgb(a.accent);
            Path w;
            w.moveTo(34, 56).cubicTo(28, 10, 100, 10, 94, 56).cubicTo(84, 44, 44, 44, 34, 56).close();
            Mask m = rasterize(w, FillRule::Union, S, S);
            fillMask(p, m, Paint::linear({64, 14}, {64, 56}, shade(t, 0.25f), shade(t, -0.2f)));
            Path folds;
            folds.moveTo(38, 46).quadTo(60, 24, 90, 40);
            folds.moveTo(36, 36).quadTo(58, 18, 82, 22);
            folds.moveTo(46, 50).quadTo(70, 34, 92, 50);
            stroke(p, folds, 2, shade(t, -0.35f));
            fill(p, Path().polygon({{64, 30}, {69, 37}, {64, 44}, {59, 37}}), rgb(0xE53935));
            fillCircle(p, 64, 37, 2, rgb(0xFFF59D));
            break;
        }
        case SidePart: {
            Path h;
            h.moveTo(37, 62).cubicTo(32, 22, 96, 22, 91, 62);
            h.lineTo(89, 50).cubicTo(86, 42, 76, 40, 70, 40).cubicTo(58, 44, 44, 50, 38, 62).close();
            fill(p, h, hair);
            stroke(p, Path().moveTo(46, 38).quadTo(58, 30, 72, 38), 2, withAlpha(hairLight, 0.6f));
            break;
        }
        case Scarf: {
            Path h;
            // Only a sliver of hair shows under the scarf: at the middle it runs from y 43 to 46.
            // The scarf itself was painted by backHair, and the accent edge below trims it.
            h.moveTo(42, 52).cubicTo(48, 40, 80, 40, 86, 52).cubicTo(80, 44, 48, 44, 42, 52).close();
            fill(p, h, hair);
            Path edge;
            edge.moveTo(34, 70).cubicTo(30, 24, 98, 24, 94, 70);
            stroke(p, edge, 3, rgb(a.accent));
            break;
        }
        case Cap: {
            Rgba c = rgb(a.accent);
            Path side;
            side.moveTo(37, 64).lineTo(37, 50).lineTo(44, 52).lineTo(42, 64).close();
            side.moveTo(91, 64).lineTo(91, 50).lineTo(84, 52).lineTo(86, 64).close();
            fill(p, side, hair);
            Path dome;
            dome.moveTo(34, 50).cubicTo(32, 16, 96, 16, 94, 50).close();
            fill(p, dome, Paint::linear({64, 18}, {64, 50}, shade(c, 0.2f), shade(c, -0.15f)));
            Path brim;
            // The brim reaches x 104, past the dome's edge at 94, so the cap points to the right.
            // Painted after the dome, it hides the seam at y 50.
            brim.moveTo(30, 50).quadTo(64, 40, 104, 52).quadTo(100, 58, 92, 56).quadTo(64, 48, 34, 56).close();
            fill(p, brim, shade(c, -0.3f));
            fillCircle(p, 64, 19, 3, shade(c, -0.3f));
            stroke(p, Path().moveTo(64, 20).lineTo(64, 46), 1.2f, withAlpha(shade(c, -0.3f), 0.6f));
            break;
        }
    }
}

// Paints from back to front: neck, body, ears, head, then the features. Shadow and eye colours are
// darkened from the skin, so they suit each tone in the table.
void face(Picture& p, const AvatarSpec& a) {
    Rgba skin = rgb(a.skin);
    Rgba skinDark = shade(skin, -0.18f);
    Rgba ink = shade(skin, -0.78f);
    // neck and body
    fillRoundedRect(p, 55, 80, 18, 26, 6, skinDark);
    Path body;
    body.moveTo(16, 128).cubicTo(18, 104, 36, 96, 64, 96).cubicTo(92, 96, 110, 104, 112, 128).close();
    Rgba shirt = rgb(a.shirt);
    fill(p, body, Paint::linear({64, 96}, {64, 128}, shade(shirt, 0.12f), shade(shirt, -0.12f)));
    Path collar;
    // The neckline is skin colour laid over the shirt, so it must follow the body; the stroke then
    // edges it.
    collar.moveTo(52, 97).lineTo(64, 112).lineTo(76, 97).quadTo(64, 102, 52, 97).close();
    fill(p, collar, skinDark);
    stroke(p, Path().moveTo(50, 97).lineTo(64, 113).lineTo(78, 97), 2.2f, shade(shirt, -0.3f));
    // ears
    fillEllipse(p, 38, 63, 6, 8, skinDark);
    fillEllipse(p, 90, 63, 6, 8, skinDark);
    // The head is painted later and hides the inner half of each ear. At y 74 its edge is near x
    // 41, so an earring spanning 35 to 41 stays in view.
    if (a.extras & Earrings) {
        fillCircle(p, 38, 74, 3, rgb(0xFFD54F));
        fillCircle(p, 90, 74, 3, rgb(0xFFD54F));
    }
    // head
    Path head;
    head.ellipse(cx, headY, headRX, headRY);
    fill(p, head, Paint::radial({56, 50}, 40, shade(skin, 0.12f), skin));
    if (a.extras & Beard) {
        Path beard;
        beard.moveTo(38, 62).cubicTo(38, 96, 90, 96, 90, 62).cubicTo(86, 78, 76, 74, 64, 74);
        beard.cubicTo(52, 74, 42, 78, 38, 62).close();
        // The hair value 0xEDEDED is matched exactly here, for the brows and for the moustache.
        // Each gets its own darker grey, so white hair keeps them apart; a slightly different
        // white would not.
        fill(p, beard, rgb(a.hair == 0xEDEDED ? 0xDADADA : a.hair));
    }
    // eyes and brows
    for (float ex : {53.f, 75.f}) {
        fillEllipse(p, ex, 62, 3.6f, 4.4f, ink);
        fillCircle(p, ex + 1.2f, 60.6f, 1.3f, Rgba{255, 255, 255, 230});
        // Mirrors the brows so that the outer ends sit lower: the left runs from y 54 to 53, the
        // right from 53 to 54.
        float dir = ex < 64 ? -1.f : 1.f;
        stroke(p, Path().moveTo(ex - 5, dir < 0 ? 54.f : 53.f).quadTo(ex, 49.5f, ex + 5, dir < 0 ? 53.f : 54.f), 2.4f,
               shade(rgb(a.hair), a.hair == 0xEDEDED ? -0.4f : 0.f));
    }
    if (a.extras & Glasses) {
        Path g;
        // The rims share their centres with the eyes. With radius 8.5 their inner edges fall at 53
        // + 8.5 = 61.5 and 75 - 8.5 = 66.5, where the bridge starts and ends.
        g.circle(53, 62, 8.5f).circle(75, 62, 8.5f);
        stroke(p, g, 2, rgb(0x263238));
        stroke(p, Path().moveTo(61.5f, 61).quadTo(64, 59, 66.5f, 61), 2, rgb(0x263238));
        // The tint lies over the finished eyes, so its low alpha is what keeps them visible.
        fill(p, Path().circle(53, 62, 7.5f).circle(75, 62, 7.5f), Rgba{200, 230, 255, 50});
    }
    if (a.extras & Bindi) fillCircle(p, 64, 49, 2.2f, rgb(0xD81B60));
    // nose
    stroke(p, Path().moveTo(64, 64).quadTo(61, 70, 65, 71), 1.8f, withAlpha(skinDark, 0.9f));
    if (a.extras & Blush) {
        fillEllipse(p, 46, 72, 5, 3, Rgba{255, 105, 120, 70});
        fillEllipse(p, 82, 72, 5, 3, Rgba{255, 105, 120, 70});
    }
    if (a.extras & Freckles) {
        Path f;
        for (Pt d : {Pt{45, 69}, Pt{49, 71}, Pt{44, 73}, Pt{79, 69}, Pt{83, 71}, Pt{84, 73}}) f.circle(d.x, d.y, 0.9f);
        fill(p, f, withAlpha(shade(skin, -0.4f), 0.8f));
    }
    if (a.extras & Moustache) {
        Path m;
        m.moveTo(64, 74).cubicTo(58, 70, 50, 72, 48, 78).cubicTo(54, 76, 58, 77, 64, 77);
        m.cubicTo(70, 77, 74, 76, 80, 78).cubicTo(78, 72, 70, 70, 64, 74).close();
        fill(p, m, rgb(a.hair == 0xEDEDED ? 0xCFCFCF : a.hair));
    }
    // mouth
    if (a.extras & OpenSmile) {
        Path mth;
        mth.moveTo(54, 78).quadTo(64, 80, 74, 78).quadTo(72, 90, 64, 90).quadTo(56, 90, 54, 78).close();
        fill(p, mth, rgb(0x8E2B2B));
        Path teeth;
        teeth.moveTo(56, 78.6f).quadTo(64, 80.5f, 72, 78.6f).lineTo(71.5f, 81).quadTo(64, 82.5f, 56.5f, 81).close();
        fill(p, teeth, Rgba{255, 255, 255, 255});
        // The tongue ends at y 89.2, just inside the mouth's lowest point at 90, and needs the
        // mouth painted first.
        fillEllipse(p, 64, 87, 5, 2.2f, rgb(0xE57373));
    } else {
        stroke(p, Path().moveTo(55, 79).quadTo(64, 86, 73, 79), 2.6f, rgb(0x8E2B2B));
    }
}

// The index only turns the background dots and names the picture; the rest comes from the spec.
Picture build(int index, const AvatarSpec& a) {
    Picture pic(S, S);
    Path disc;
    disc.circle(64, 64, 63);
    Mask discMask = rasterize(disc, FillRule::Union, S, S);
    Rgba bg = rgb(a.bg);
    fillMask(pic, discMask, Paint::radial({50, 40}, 90, shade(bg, 0.3f), shade(bg, -0.15f)));
    // soft confetti circles in the background
    Path dots;
    for (int i = 0; i < 6; ++i) {
        // Six dots 60 degrees apart, turned by 18 degrees per index so that neighbouring avatars
        // differ. The largest reaches 48 + 12 = 60 from the centre, inside the disc of 63, so the
        // dots need no clipping.
        float ang = 2 * kPi * (i + 0.3f * index) / 6;
        dots.circle(64 + std::cos(ang) * 48, 64 + std::sin(ang) * 48, 6.f + (i % 3) * 3);
    }
    fill(pic, dots, Rgba{255, 255, 255, 40});

    // The figure gets its own layer because the shoulders run down to the canvas corners, outside
    // the disc. Clipping has to come before the blit, or those parts would land on the picture.
    Picture layer(S, S);
    backHair(layer, a);
    face(layer, a);
    frontHair(layer, a);
    clipToMask(layer, discMask);
    blit(pic, layer, 0, 0);
    // Drawn last: the ring covers radius 60.75 to 63.25 and so hides the edge where the figure was
    // cut.
    stroke(pic, Path().circle(64, 64, 62), 2.5f, Rgba{255, 255, 255, 200});
    return named(std::move(pic), "avatar" + std::to_string(index));
}

}  // namespace

// Returns the sprites in table order, avatar0 to avatar23, with the four players first. The caller
// gets a copy of the list, made while the lock is still held.
std::vector<eng::Sprite> avatars() {
    static std::mutex mutex;
    static std::vector<eng::Sprite> cache;
    std::lock_guard lock(mutex);
    if (cache.empty()) {
        int i = 0;
        for (const AvatarSpec& a : kSpecs) {
            // The index is captured by value because the loop changes it. The spec may be held by
            // reference, since the table has static storage and outlives any late drawing.
            cache.push_back(later("avatar" + std::to_string(i), [i, &a] { return build(i, a); }));
            ++i;
        }
    }
    return cache;
}

}  // namespace art
