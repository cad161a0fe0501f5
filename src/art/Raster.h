#pragma once
// A small anti-aliased rasteriser over eng::Picture. Shapes are paths of
// lines and Bezier curves; a path is turned into a coverage mask (16
// sub-scanlines with exact horizontal coverage) and the mask is composited
// with a paint (solid colour or gradient) using straight-alpha "over".
// Text comes from SDL2_ttf and is turned into a coverage mask as well.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Picture.h"

namespace art {

using eng::Picture;
using eng::Rgba;

// ---- colours ----------------------------------------------------------
Rgba rgb(uint32_t hex, uint8_t alpha = 255);       // 0xRRGGBB
Rgba mix(Rgba a, Rgba b, float t);                  // t = 0 gives a, 1 gives b
Rgba withAlpha(Rgba c, float alphaScale);           // alpha multiplied
Rgba shade(Rgba c, float amount);                   // > 0 towards white, < 0 towards black

// ---- geometry ---------------------------------------------------------
struct Pt {
    float x = 0, y = 0;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine translate(float x, float y);
    static Affine scale(float sx, float sy);
    static Affine scale(float s) { return scale(s, s); }
    static Affine rotate(float radians);
    Affine then(const Affine& next) const;  // this first, next afterwards
    Pt apply(Pt p) const;
};

class Path {
public:
    Path& moveTo(float x, float y);
    Path& lineTo(float x, float y);
    Path& quadTo(float cx, float cy, float x, float y);
    Path& cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    Path& close();

    Path& rect(float x, float y, float w, float h);
    Path& roundedRect(float x, float y, float w, float h, float r);
    Path& ellipse(float cx, float cy, float rx, float ry);
    Path& circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }
    Path& polygon(const std::vector<Pt>& pts);
    // Arc of an ellipse as a new open contour continuing from the current point
    // when one exists (a line joins them), angles in radians, clockwise on screen.
    Path& arc(float cx, float cy, float rx, float ry, float a0, float a1);
    Path& star(float cx, float cy, float outer, float inner, int points, float rotation = 0);
    Path& append(const Path& other, const Affine& t = {});

    Path transformed(const Affine& t) const;
    bool empty() const { return cmds_.empty(); }

    // Flattened contours in the path's own coordinates; `closed` tells which
    // contours were closed explicitly.
    void flatten(std::vector<std::vector<Pt>>& out, std::vector<bool>* closed = nullptr, float tolerance = 0.05f) const;

private:
    enum class Op : uint8_t { Move, Line, Quad, Cubic, Close };
    struct Cmd {
        Op op;
        Pt p[3];
    };
    std::vector<Cmd> cmds_;
    Pt cur_{}, start_{};
    bool hasCur_ = false;
};

enum class FillRule {
    NonZero,
    EvenOdd,
    Union,  // every contour counts as filled whatever its direction
};

// ---- paints -----------------------------------------------------------
struct GradientStop {
    float t;
    Rgba color;
};

struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Rgba color{255, 255, 255, 255};
    Pt p0{}, p1{};
    float radius = 1;
    std::vector<GradientStop> stops;

    Paint() = default;
    Paint(Rgba c) : color(c) {}  // NOLINT: a colour is a paint
    static Paint solid(Rgba c) { return Paint(c); }
    static Paint linear(Pt from, Pt to, Rgba c0, Rgba c1);
    static Paint linear(Pt from, Pt to, std::vector<GradientStop> stops);
    static Paint radial(Pt centre, float radius, Rgba inner, Rgba outer);
    static Paint radial(Pt centre, float radius, std::vector<GradientStop> stops);
    Rgba at(float x, float y) const;
};

// ---- coverage masks ---------------------------------------------------
// Coverage 0..1 over a rectangle of a picture (absolute pixel coordinates).
struct Mask {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<float> cov;
    bool empty() const { return w <= 0 || h <= 0; }
    float at(int x, int y) const {  // absolute coordinates, 0 outside
        x -= x0;
        y -= y0;
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.f;
        return cov[static_cast<size_t>(y) * w + x];
    }
};

// Coverage of a path inside [0, clipW) x [0, clipH).
Mask rasterize(const Path& path, FillRule rule, int clipW, int clipH);
// Coverage of the path's outline drawn with a round pen of the given width.
Mask strokeMask(const Path& path, float width, int clipW, int clipH);
Mask blurred(const Mask& m, int radius);             // box blur (three passes)
Mask shifted(const Mask& m, int dx, int dy);
Mask rotated180(const Mask& m, int pivotX2, int pivotY2);  // about (pivotX2/2, pivotY2/2)
Mask scaledMask(const Mask& m, float sx, float sy);  // about the mask's own top-left corner
Mask combinedMax(const Mask& a, const Mask& b);
Mask intersected(const Mask& a, const Mask& b);  // product of coverages, over a's rectangle
Mask inverted(const Mask& m, int clipW, int clipH); // 1 - coverage over the whole clip rectangle

// ---- drawing ----------------------------------------------------------
void blendPixel(Rgba& dst, Rgba src, float coverage);
void fillMask(Picture& pic, const Mask& m, const Paint& paint, float opacity = 1.f);
void fill(Picture& pic, const Path& path, const Paint& paint, FillRule rule = FillRule::Union, float opacity = 1.f);
void stroke(Picture& pic, const Path& path, float width, const Paint& paint, float opacity = 1.f);
// Keeps the picture only where the mask covers it (alpha multiplied).
void clipToMask(Picture& pic, const Mask& m);

void fillRect(Picture& pic, float x, float y, float w, float h, const Paint& paint);
void fillRoundedRect(Picture& pic, float x, float y, float w, float h, float r, const Paint& paint);
void outlineRoundedRect(Picture& pic, float x, float y, float w, float h, float r, float lineWidth, const Paint& paint);
void fillCircle(Picture& pic, float cx, float cy, float r, const Paint& paint);
void fillEllipse(Picture& pic, float cx, float cy, float rx, float ry, const Paint& paint);
void fillPolygon(Picture& pic, const std::vector<Pt>& pts, const Paint& paint, FillRule rule = FillRule::NonZero);
void drawLine(Picture& pic, Pt a, Pt b, float width, const Paint& paint);
// Soft shadow of a mask: blurred, offset and composited in a colour.
void dropShadow(Picture& pic, const Mask& m, int dx, int dy, int blur, Rgba color);

// Draws src onto dst with its top-left corner at (dx, dy).
void blit(Picture& dst, const Picture& src, int dx, int dy, float opacity = 1.f, bool rotate180 = false);
// Copies the rectangle (x, y, w, h) rotated by 180 degrees onto the rectangle
// of the same size at (tx, ty) (replacing the pixels there).
void copyRotated180(Picture& pic, int x, int y, int w, int h, int tx, int ty);
Picture scaledDown(const Picture& src, int factor);   // box filter on premultiplied colour
Picture resized(const Picture& src, int w, int h);    // bilinear on premultiplied colour

// ---- text -------------------------------------------------------------
enum class Font { Sans, SansBold, SerifBold };

// Folder holding DejaVuSans.ttf, DejaVuSans-Bold.ttf and DejaVuSerif-Bold.ttf
// ("", the default: the fonts fontconfig finds for those families).
// Changing it closes the open fonts.
void setFontFolder(std::string folder);
std::string fontFolder();

// Ink-trimmed coverage of a line of text, top-left of the ink at (0, 0).
// Empty when fonts are unavailable (a diagnostic line is logged once).
Mask textMask(std::string_view utf8, float pixelSize, Font font);
bool fontsAvailable();

enum class Align { Left, Center, Right };
// Draws text with its ink box placed by align at x and its ink top at y.
// maxWidth > 0 squeezes the text horizontally to fit.
void drawText(Picture& pic, std::string_view utf8, float x, float y, float pixelSize, Font font, const Paint& paint,
              Align align = Align::Left, float maxWidth = 0);
// Draws text with the centre of its ink box at (cx, cy).
void drawTextCentered(Picture& pic, std::string_view utf8, float cx, float cy, float pixelSize, Font font,
                      const Paint& paint, float maxWidth = 0);
// Same placement rules, but returns the placed mask instead of drawing.
Mask placedText(std::string_view utf8, float cx, float cy, float pixelSize, Font font, float maxWidth = 0,
                float maxHeight = 0);

// Makes a sprite of a finished picture.
eng::Sprite share(Picture&& pic, std::string name);
// A sprite drawn by `draw` on its first use (see eng::Picture::deferred).
eng::Sprite later(std::string name, std::function<Picture()> draw);
// The same for a drawing that uses no fonts and nothing shared (only the
// raster functions on its own pictures): it may be drawn ahead on a thread.
eng::Sprite laterAlone(std::string name, std::function<Picture()> draw);
// The same for a drawing that makes its own sprite.
eng::Sprite laterSprite(std::string name, std::function<eng::Sprite()> draw);
// The picture, named.
Picture named(Picture&& pic, std::string name);

}  // namespace art
