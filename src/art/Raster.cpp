/*
 * Software renderer for the art code: shapes become coverage masks, and masks are painted into
 * RGBA pictures. A Path records drawing commands, flatten() turns them into polylines, and
 * rasterize() or strokeMask() turns those into a Mask whose values run from 0 to 1. Text joins the
 * same route, since textMask() delivers a Mask as well. fillMask() then colours a mask with a
 * Paint and blends it pixel by pixel through blendPixel(). Masks carry their own position, so
 * blurring, shifting and combining them needs no picture. The font cache is the state shared
 * between calls, and its mutex must be held while a cached font is in use.
 */
#include "art/Raster.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>

#include "art/SdlLibrary.h"
#include "engine/FontFiles.h"
#include "engine/Log.h"

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Clamping first and then adding 0.5 rounds to nearest without wrapping: 255 becomes 255.5 and
// truncates back to 255.
inline uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f) + 0.5f); }

}  // namespace

// ---- colours ------------------------------------------------------------

Rgba rgb(uint32_t hex, uint8_t alpha) {
    // The colour is read as 0xRRGGBB, so 0x2f9a5e gives red 0x2f, green 0x9a and blue 0x5e. Alpha
    // is a separate argument and bits above the low 24 are dropped.
    return Rgba{static_cast<uint8_t>((hex >> 16) & 0xFF), static_cast<uint8_t>((hex >> 8) & 0xFF),
                static_cast<uint8_t>(hex & 0xFF), alpha};
}

// Interpolates the four channels separately, alpha included. A t outside 0..1 is held at the
// nearer end colour.
Rgba mix(Rgba a, Rgba b, float t) {
    t = clamp01(t);
    return Rgba{toByte(a.r + (b.r - a.r) * t), toByte(a.g + (b.g - a.g) * t), toByte(a.b + (b.b - a.b) * t),
                toByte(a.a + (b.a - a.a) * t)};
}

Rgba withAlpha(Rgba c, float alphaScale) {
    // Scales the alpha the colour already has instead of replacing it: alpha 200 with 0.5 gives
    // 100. Results above 255 stop at 255.
    c.a = toByte(c.a * alphaScale);
    return c;
}

Rgba shade(Rgba c, float amount) {
    // The target carries the colour's own alpha, so mixing towards white or black leaves the
    // transparency unchanged. An amount of 0.25 goes a quarter of the way to white, -0.25 a
    // quarter of the way to black.
    Rgba target = amount >= 0 ? Rgba{255, 255, 255, c.a} : Rgba{0, 0, 0, c.a};
    return mix(c, target, std::fabs(amount));
}

// ---- geometry -----------------------------------------------------------

Affine Affine::translate(float x, float y) { return Affine{1, 0, 0, 1, x, y}; }
Affine Affine::scale(float sx, float sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
// Angles are in radians. As y grows downwards in a picture, a positive angle turns clockwise on
// screen.
Affine Affine::rotate(float r) {
    float cs = std::cos(r), sn = std::sin(r);
    return Affine{cs, sn, -sn, cs, 0, 0};
}
// The result applies this transform first and n second, and the order matters: translate(10,
// 0).then(scale(2, 2)) moves by 20, while scale(2, 2).then(translate(10, 0)) moves by 10.
Affine Affine::then(const Affine& n) const {
    Affine o;
    o.a = n.a * a + n.c * b;
    o.b = n.b * a + n.d * b;
    o.c = n.a * c + n.c * d;
    o.d = n.b * c + n.d * d;
    o.tx = n.a * tx + n.c * ty + n.tx;
    o.ty = n.b * tx + n.d * ty + n.ty;
    return o;
}
Pt Affine::apply(Pt p) const { return Pt{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

// Starts a new contour. start_ remembers where it began, so that close() can bring the current
// point back there.
Path& Path::moveTo(float x, float y) {
    cmds_.push_back({Op::Move, {{x, y}, {}, {}}});
    cur_ = start_ = {x, y};
    hasCur_ = true;
    return *this;
}
Path& Path::lineTo(float x, float y) {
    // Without a current point, at the beginning or after close(), there is nothing to draw from,
    // so the call becomes a move.
    if (!hasCur_) return moveTo(x, y);
    cmds_.push_back({Op::Line, {{x, y}, {}, {}}});
    cur_ = {x, y};
    return *this;
}
Path& Path::quadTo(float cx, float cy, float x, float y) {
    // With no current point the curve starts at its own control point, as there is no other
    // position to take.
    if (!hasCur_) moveTo(cx, cy);
    cmds_.push_back({Op::Quad, {{cx, cy}, {x, y}, {}}});
    cur_ = {x, y};
    return *this;
}
Path& Path::cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (!hasCur_) moveTo(c1x, c1y);
    cmds_.push_back({Op::Cubic, {{c1x, c1y}, {c2x, c2y}, {x, y}}});
    cur_ = {x, y};
    return *this;
}
// Ends the contour. Clearing hasCur_ makes the next drawing call open a new contour instead of
// continuing from the closed one. Closing twice adds nothing, because the second call finds no
// current point.
Path& Path::close() {
    if (!hasCur_) return *this;
    cmds_.push_back({Op::Close, {}});
    cur_ = start_;
    hasCur_ = false;
    return *this;
}

// The corners run clockwise on screen, the same direction as roundedRect(). Two nested shapes of
// this kind therefore leave a hole under the even-odd rule but not under the non-zero rule.
Path& Path::rect(float x, float y, float w, float h) {
    moveTo(x, y).lineTo(x + w, y).lineTo(x + w, y + h).lineTo(x, y + h);
    return close();
}

Path& Path::roundedRect(float x, float y, float w, float h, float r) {
    // The radius is held to half the shorter side, so opposite corners cannot overlap: a 40 x 20
    // box with radius 15 gets radius 10. A radius of zero or less gives a plain rectangle.
    r = std::max(0.f, std::min(r, std::min(w, h) * 0.5f));
    if (r <= 0) return rect(x, y, w, h);
    moveTo(x + r, y);
    lineTo(x + w - r, y);
    // Angle 0 points right and a quarter turn points down, so the top right corner runs from -kPi
    // / 2 to 0. The other three corners each continue a quarter turn further round.
    arc(x + w - r, y + r, r, r, -kPi / 2, 0);
    lineTo(x + w, y + h - r);
    arc(x + w - r, y + h - r, r, r, 0, kPi / 2);
    lineTo(x + r, y + h);
    arc(x + r, y + h - r, r, r, kPi / 2, kPi);
    lineTo(x, y + r);
    arc(x + r, y + r, r, r, kPi, 1.5f * kPi);
    return close();
}

Path& Path::arc(float cx, float cy, float rx, float ry, float a0, float a1) {
    Pt s{cx + rx * std::cos(a0), cy + ry * std::sin(a0)};
    // An open contour is joined to the start of the arc by a straight line, which is how
    // roundedRect() gets its edges to meet its corners.
    if (hasCur_)
        lineTo(s.x, s.y);
    else
        moveTo(s.x, s.y);
    float span = a1 - a0;
    // One cubic covers at most about a quarter turn. The small subtraction keeps float round-off
    // from adding a needless piece, so a full circle gives 4 and not 5. A negative span also
    // works, since step and k then turn negative together.
    int n = std::max(1, static_cast<int>(std::ceil(std::fabs(span) / (kPi / 2) - 1e-4f)));
    float step = span / n;
    // Handle length at which a cubic closely follows a circular arc of this angle; for a quarter
    // turn it is about 0.552 of the radius.
    float k = 4.f / 3.f * std::tan(step / 4);
    for (int i = 0; i < n; ++i) {
        float t0 = a0 + step * i, t1 = t0 + step;
        float c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
        cubicTo(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1),
                cx + rx * c1, cy + ry * s1);
    }
    return *this;
}

Path& Path::ellipse(float cx, float cy, float rx, float ry) {
    // Dropping the current point makes arc() begin with a move. Otherwise a line would run from
    // the previous contour to the ellipse.
    hasCur_ = false;
    arc(cx, cy, rx, ry, 0, 2 * kPi);
    return close();
}

Path& Path::polygon(const std::vector<Pt>& pts) {
    if (pts.empty()) return *this;
    moveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) lineTo(pts[i].x, pts[i].y);
    return close();
}

Path& Path::star(float cx, float cy, float outer, float inner, int points, float rotation) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Subtracting a quarter turn puts the first tip straight up when rotation is 0. Outer and
        // inner corners alternate, so a star of 5 has 10 corners, 36 degrees apart.
        float a = rotation - kPi / 2 + kPi * i / points;
        float r = (i % 2 == 0) ? outer : inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(pts);
}

Path& Path::append(const Path& other, const Affine& t) {
    for (const Cmd& c : other.cmds_) {
        Cmd n = c;
        // The three point slots are transformed whatever the command is; slots a command does not
        // use are not read by flatten().
        for (Pt& p : n.p) p = t.apply(p);
        cmds_.push_back(n);
    }
    // The current point follows the appended commands, so drawing can go on from where the other
    // path stopped. An empty path leaves it alone.
    if (!other.cmds_.empty()) {
        cur_ = t.apply(other.cur_);
        start_ = t.apply(other.start_);
        hasCur_ = other.hasCur_;
    }
    return *this;
}

Path Path::transformed(const Affine& t) const {
    Path p;
    p.append(*this, t);
    return p;
}

// Replaces the contents of out with one polyline per contour. When closed is given, it runs
// parallel to out and tells whether each contour ended with close(). The closing edge is not added
// as a point, so callers join last to first themselves. A smaller tol gives more segments, and tol
// must be above zero because the step counts divide by it.
void Path::flatten(std::vector<std::vector<Pt>>& out, std::vector<bool>* closed, float tol) const {
    out.clear();
    if (closed) closed->clear();
    Pt cur{}, start{};
    bool open = false;
    auto begin = [&](Pt p) {
        out.push_back({p});
        if (closed) closed->push_back(false);
        start = cur = p;
        open = true;
    };
    for (const Cmd& c : cmds_) {
        if (c.op == Op::Move) {
            begin(c.p[0]);
            continue;
        }
        if (c.op == Op::Close) {
            if (open && closed) closed->back() = true;
            open = false;
            cur = start;
            continue;
        }
        // Commands that follow a close without a move begin a new contour at the point the close
        // returned to.
        if (!open) begin(cur);
        // Taken after begin(), which may grow out and move its elements, leaving an earlier
        // reference dangling.
        auto& poly = out.back();
        if (c.op == Op::Line) {
            poly.push_back(c.p[0]);
            cur = c.p[0];
        } else if (c.op == Op::Quad) {
            Pt p0 = cur, p1 = c.p[0], p2 = c.p[1];
            float ddx = p0.x - 2 * p1.x + p2.x, ddy = p0.y - 2 * p1.y + p2.y;
            float dd = std::sqrt(ddx * ddx + ddy * ddy);
            // The step count grows with the square root of the bend, so a straight curve needs one
            // segment. With dd = 32 and tol = 0.25 it is sqrt(16) = 4. The cap of 256 bounds the
            // work for huge curves.
            int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dd / (8 * tol)))), 1, 256);
            for (int i = 1; i <= n; ++i) {
                float t = static_cast<float>(i) / n, u = 1 - t;
                poly.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                                u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
            }
            cur = p2;
        } else {
            Pt p0 = cur, p1 = c.p[0], p2 = c.p[1], p3 = c.p[2];
            float d1x = p0.x - 2 * p1.x + p2.x, d1y = p0.y - 2 * p1.y + p2.y;
            float d2x = p1.x - 2 * p2.x + p3.x, d2y = p1.y - 2 * p2.y + p3.y;
            // A cubic has two second differences, and the larger one decides the step count for
            // the whole curve. With dd = 12 and tol = 0.25 that gives sqrt(36) = 6 segments.
            float dd = std::sqrt(std::max(d1x * d1x + d1y * d1y, d2x * d2x + d2y * d2y));
            int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75f * dd / tol))), 1, 256);
            for (int i = 1; i <= n; ++i) {
                float t = static_cast<float>(i) / n, u = 1 - t;
                float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                poly.push_back(
                    {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
            }
            cur = p3;
        }
    }
}

// ---- paints -------------------------------------------------------------

Paint Paint::linear(Pt from, Pt to, Rgba c0, Rgba c1) { return linear(from, to, {{0.f, c0}, {1.f, c1}}); }
Paint Paint::linear(Pt from, Pt to, std::vector<GradientStop> s) {
    Paint p;
    p.kind = Kind::Linear;
    p.p0 = from;
    p.p1 = to;
    p.stops = std::move(s);
    // The first stop doubles as the plain colour. With an empty stop list, at() falls back to
    // color.
    if (!p.stops.empty()) p.color = p.stops.front().color;
    return p;
}
Paint Paint::radial(Pt centre, float r, Rgba inner, Rgba outer) {
    return radial(centre, r, {{0.f, inner}, {1.f, outer}});
}
Paint Paint::radial(Pt centre, float r, std::vector<GradientStop> s) {
    Paint p;
    p.kind = Kind::Radial;
    p.p0 = centre;
    // The floor keeps at() from dividing by zero.
    p.radius = std::max(r, 1e-3f);
    p.stops = std::move(s);
    if (!p.stops.empty()) p.color = p.stops.front().color;
    return p;
}

// Finds the position t of a point along the gradient and mixes the two stops around it. Stops must
// be in ascending t, because the search takes the first one not below t. On a linear gradient from
// (0, 100) to (0, 200), a point at y = 125 has t = 0.25.
Rgba Paint::at(float x, float y) const {
    if (kind == Kind::Solid || stops.empty()) return color;
    float t;
    if (kind == Kind::Linear) {
        float dx = p1.x - p0.x, dy = p1.y - p0.y;
        float len2 = dx * dx + dy * dy;
        // A gradient whose two ends coincide has no direction, so its first stop is used
        // everywhere.
        t = len2 > 0 ? ((x - p0.x) * dx + (y - p0.y) * dy) / len2 : 0.f;
    } else {
        float dx = x - p0.x, dy = y - p0.y;
        t = std::sqrt(dx * dx + dy * dy) / radius;
    }
    // Positions beyond either end keep the end colour; the gradient does not repeat.
    if (t <= stops.front().t) return stops.front().color;
    if (t >= stops.back().t) return stops.back().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            return mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].t) / span : 1.f);
        }
    }
    return stops.back().color;
}

// ---- masks --------------------------------------------------------------

Mask rasterize(const Path& path, FillRule rule, int clipW, int clipH) {
    // A contour side stored top to bottom, so y0 < y1 holds. dir keeps the original direction as
    // +1 or -1 for the winding count.
    struct Edge {
        float x0, y0, x1, y1;
        int dir;
    };
    std::vector<std::vector<Pt>> polys;
    path.flatten(polys);
    std::vector<Edge> edges;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& poly : polys) {
        // Fewer than three points enclose no area. Longer contours are filled as if closed,
        // whether or not close() was called.
        if (poly.size() < 3) continue;
        int sign = 1;
        // For Union, the sign of the shoelace area flips contours that run the other way. All
        // contours then wind alike, so overlapping or nested ones add up instead of cutting holes
        // in each other.
        if (rule == FillRule::Union) {
            double area = 0;
            for (size_t i = 0; i < poly.size(); ++i) {
                const Pt& a = poly[i];
                const Pt& b = poly[(i + 1) % poly.size()];
                area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
            }
            sign = area < 0 ? -1 : 1;
        }
        for (size_t i = 0; i < poly.size(); ++i) {
            Pt a = poly[i], b = poly[(i + 1) % poly.size()];
            minX = std::min(minX, a.x);
            maxX = std::max(maxX, a.x);
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, a.y);
            // A horizontal side is not crossed by a sample row, and it would divide by zero below.
            // It still counts towards the bounds.
            if (a.y == b.y) continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, sign});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -sign});
        }
    }
    Mask m;
    // An empty mask is returned when nothing can be covered, here and when the box lies outside
    // the clip area; fillMask() ignores such a mask.
    if (edges.empty()) return m;
    // The mask covers just the part of the shape's box inside the clip, which keeps its memory
    // small. Its x0 and y0 say where it belongs in the picture.
    int bx0 = std::max(0, static_cast<int>(std::floor(minX)));
    int by0 = std::max(0, static_cast<int>(std::floor(minY)));
    int bx1 = std::min(clipW, static_cast<int>(std::ceil(maxX)) + 1);
    int by1 = std::min(clipH, static_cast<int>(std::ceil(maxY)) + 1);
    if (bx1 <= bx0 || by1 <= by0) return m;
    m.x0 = bx0;
    m.y0 = by0;
    m.w = bx1 - bx0;
    m.h = by1 - by0;
    m.cov.assign(static_cast<size_t>(m.w) * m.h, 0.f);

    // Sorted by top end, the edges can be taken up with one index that only moves forward as the
    // rows go down.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // Each pixel row is sampled along 16 horizontal lines. Along x the coverage is computed
    // exactly, so only the vertical direction is approximated.
    constexpr int kSub = 16;
    constexpr float kWeight = 1.f / kSub;
    // The two spare entries are needed because a span reaching the right edge has ib == m.w and
    // still writes to cover and delta there.
    std::vector<float> cover(m.w + 2), delta(m.w + 2);
    std::vector<const Edge*> active;
    std::vector<std::pair<float, int>> xs;
    size_t next = 0;
    const float fw = static_cast<float>(m.w);
    // Adds one horizontal span in time independent of its length: the partly covered end pixels go
    // to cover, the run of full pixels between them is marked by a start and an end in delta. A
    // span from 1.25 to 3.5 adds 0.75 to cover[1] and 0.5 to cover[3], and delta turns on at 2 and
    // off at 3, all times kWeight. Clamping lets a shape that begins left of the box fill from its
    // edge.
    auto addSpan = [&](float xa, float xb) {
        xa = std::clamp(xa - bx0, 0.f, fw);
        xb = std::clamp(xb - bx0, 0.f, fw);
        if (xb <= xa) return;
        int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
        if (ia == ib) {
            cover[ia] += (xb - xa) * kWeight;
            return;
        }
        cover[ia] += (ia + 1 - xa) * kWeight;
        delta[ia + 1] += kWeight;
        delta[ib] -= kWeight;
        cover[ib] += (xb - ib) * kWeight;
    };
    // Skip edges that end above the first row.
    for (int py = by0; py < by1; ++py) {
        std::fill(cover.begin(), cover.end(), 0.f);
        std::fill(delta.begin(), delta.end(), 0.f);
        bool any = false;
        for (int s = 0; s < kSub; ++s) {
            float ys = py + (s + 0.5f) * kWeight;
            while (next < edges.size() && edges[next].y0 <= ys) active.push_back(&edges[next++]);
            // An edge counts while y0 <= ys < y1. With this half-open range, two edges meeting at
            // a corner on the sample line are not both counted when one continues the other.
            std::erase_if(active, [ys](const Edge* e) { return e->y1 <= ys; });
            xs.clear();
            for (const Edge* e : active) {
                if (e->y0 > ys) continue;
                float x = e->x0 + (ys - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
                xs.push_back({x, e->dir});
            }
            if (xs.size() < 2) continue;
            std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // Walks the crossings from left to right. A span opens where the rule changes from
            // outside to inside and closes at the change back, so crossings within an overlap do
            // not split it.
            int wind = 0;
            float spanStart = 0;
            for (const auto& [x, dir] : xs) {
                bool wasIn = rule == FillRule::EvenOdd ? (wind & 1) != 0 : wind != 0;
                wind += dir;
                bool isIn = rule == FillRule::EvenOdd ? (wind & 1) != 0 : wind != 0;
                if (!wasIn && isIn) spanStart = x;
                if (wasIn && !isIn) {
                    addSpan(spanStart, x);
                    any = true;
                }
            }
        }
        if (!any) continue;
        float run = 0;
        float* row = &m.cov[static_cast<size_t>(py - by0) * m.w];
        for (int x = 0; x < m.w; ++x) {
            // The running sum of delta is the full coverage at x; cover adds the partial ends.
            // Float sums can slightly pass 1, hence the limit.
            run += delta[x];
            row[x] = std::min(1.f, cover[x] + run);
        }
    }
    return m;
}

// Coverage comes from the distance of each pixel centre to the nearest piece of the line, so ends
// and joins come out round without extra geometry. Curves are flattened first, as in rasterize().
Mask strokeMask(const Path& path, float width, int clipW, int clipH) {
    std::vector<std::vector<Pt>> polys;
    std::vector<bool> closed;
    path.flatten(polys, &closed);
    Mask m;
    float hw = width * 0.5f;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& poly : polys)
        for (const Pt& p : poly) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // The bounds keep their starting values when the path has no points.
    if (minX > maxX) return m;
    int bx0 = std::max(0, static_cast<int>(std::floor(minX - hw - 1)));
    int by0 = std::max(0, static_cast<int>(std::floor(minY - hw - 1)));
    int bx1 = std::min(clipW, static_cast<int>(std::ceil(maxX + hw + 1)) + 1);
    int by1 = std::min(clipH, static_cast<int>(std::ceil(maxY + hw + 1)) + 1);
    if (bx1 <= bx0 || by1 <= by0) return m;
    m.x0 = bx0;
    m.y0 = by0;
    m.w = bx1 - bx0;
    m.h = by1 - by0;
    m.cov.assign(static_cast<size_t>(m.w) * m.h, 0.f);
    auto segment = [&](Pt a, Pt b) {
        int sx0 = std::max(bx0, static_cast<int>(std::floor(std::min(a.x, b.x) - hw - 1)));
        int sx1 = std::min(bx1, static_cast<int>(std::ceil(std::max(a.x, b.x) + hw + 1)));
        int sy0 = std::max(by0, static_cast<int>(std::floor(std::min(a.y, b.y) - hw - 1)));
        int sy1 = std::min(by1, static_cast<int>(std::ceil(std::max(a.y, b.y) + hw + 1)));
        float dx = b.x - a.x, dy = b.y - a.y;
        float len2 = dx * dx + dy * dy;
        for (int y = sy0; y < sy1; ++y) {
            float* row = &m.cov[static_cast<size_t>(y - by0) * m.w];
            for (int x = sx0; x < sx1; ++x) {
                float px = x + 0.5f - a.x, py = y + 0.5f - a.y;
                // Projects the pixel onto the segment and holds the result between the two ends. A
                // segment of no length uses t = 0 and becomes a round dot.
                float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
                float ex = px - t * dx, ey = py - t * dy;
                // The edge fades over one pixel around the half width. For width 3, coverage is 1
                // up to distance 1 and reaches 0 at distance 2.
                float c = clamp01(hw + 0.5f - std::sqrt(ex * ex + ey * ey));
                float& v = row[x - bx0];
                // Keeping the maximum instead of adding stops pieces that share an end from making
                // a darker spot at the joint.
                if (c > v) v = c;
            }
        }
    };
    // Long segments are cut into short pieces so that each piece only visits a small box.
    const float piece = 8.f + width;
    auto split = [&](Pt a, Pt b) {
        float len = std::hypot(b.x - a.x, b.y - a.y);
        // With width 3 a piece is at most 11 long, so a line of 100 is cut into 10. For a slanted
        // line, the many small boxes cover far fewer pixels than one large box.
        int n = std::max(1, static_cast<int>(std::ceil(len / piece)));
        for (int i = 0; i < n; ++i) {
            float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
            segment({a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0}, {a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1});
        }
    };
    for (size_t k = 0; k < polys.size(); ++k) {
        const auto& poly = polys[k];
        // A contour of a lone move has no segment, so it is drawn as a dot here.
        if (poly.size() == 1) segment(poly[0], poly[0]);
        for (size_t i = 1; i < poly.size(); ++i) split(poly[i - 1], poly[i]);
        // flatten() leaves out the closing side, so it is added here. With only two points it
        // would retrace the same line.
        if (closed[k] && poly.size() > 2) split(poly.back(), poly.front());
    }
    return m;
}

namespace {

// Averages each row or column over 2 * r + 1 values with a sliding sum, so the cost does not
// depend on r. Values beyond the ends count as 0, which lets the result fade out there.
void boxPass(std::vector<float>& data, int w, int h, int r, bool horizontal) {
    int n = horizontal ? w : h, lines = horizontal ? h : w;
    std::vector<float> line(n), out(n);
    float inv = 1.f / (2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) line[i] = horizontal ? data[static_cast<size_t>(l) * w + i] : data[static_cast<size_t>(i) * w + l];
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[i] : 0.f;
        for (int i = 0; i < n; ++i) {
            out[i] = sum * inv;
            int add = i + r + 1, sub = i - r;
            // Moves the window one step on: the value entering on the right is added and the one
            // leaving on the left is taken away. This must come after out[i] is stored.
            sum += (add < n ? line[add] : 0.f) - (sub >= 0 ? line[sub] : 0.f);
        }
        for (int i = 0; i < n; ++i) {
            if (horizontal)
                data[static_cast<size_t>(l) * w + i] = out[i];
            else
                data[static_cast<size_t>(i) * w + l] = out[i];
        }
    }
}

// Resamples rows (horizontal) or columns of a float plane to a new length:
// area average when shrinking, linear interpolation when growing.
std::vector<float> resamplePlane(const std::vector<float>& src, int w, int h, int nw, int nh) {
    auto resample1 = [](const float* in, int n, int stride, float* out, int m, int ostride) {
        float scale = static_cast<float>(n) / m;
        if (m >= n) {
            for (int j = 0; j < m; ++j) {
                // Lines up pixel centres, not corners. Growing 2 values to 4 samples at -0.25,
                // 0.25, 0.75 and 1.25; the index clamps repeat the end values outside the range.
                float s = (j + 0.5f) * scale - 0.5f;
                int i0 = static_cast<int>(std::floor(s));
                float f = s - i0;
                float a = in[std::clamp(i0, 0, n - 1) * stride], b = in[std::clamp(i0 + 1, 0, n - 1) * stride];
                out[j * ostride] = a + (b - a) * f;
            }
        } else {
            for (int j = 0; j < m; ++j) {
                float s0 = j * scale, s1 = (j + 1) * scale, acc = 0;
                for (int i = static_cast<int>(s0); i < n && i < s1; ++i) {
                    // Weights each input by the part of it inside the output's range. Shrinking 3
                    // values to 2 gives scale 1.5, so the first output is (in0 + 0.5 * in1) / 1.5.
                    float lo = std::max(s0, static_cast<float>(i)), hi = std::min(s1, static_cast<float>(i + 1));
                    acc += in[i * stride] * (hi - lo);
                }
                out[j * ostride] = acc / scale;
            }
        }
    };
    std::vector<float> tmp(static_cast<size_t>(nw) * h), out(static_cast<size_t>(nw) * nh);
    // Rows are resized first into an nw x h plane, then its columns to the final height. The
    // strides let the same routine walk across or down.
    for (int y = 0; y < h; ++y) resample1(&src[static_cast<size_t>(y) * w], w, 1, &tmp[static_cast<size_t>(y) * nw], nw, 1);
    for (int x = 0; x < nw; ++x) resample1(&tmp[x], h, nw, &out[x], nh, nw);
    return out;
}

}  // namespace

Mask blurred(const Mask& m, int r) {
    if (m.empty() || r <= 0) return m;
    // Three passes each spread the shape by r, so a margin of 3 * r holds the whole blur. The
    // result can start at negative coordinates, which fillMask() clips. Repeated box averages come
    // close to a Gaussian blur.
    int pad = 3 * r;
    Mask o;
    o.x0 = m.x0 - pad;
    o.y0 = m.y0 - pad;
    o.w = m.w + 2 * pad;
    o.h = m.h + 2 * pad;
    o.cov.assign(static_cast<size_t>(o.w) * o.h, 0.f);
    for (int y = 0; y < m.h; ++y)
        std::copy_n(&m.cov[static_cast<size_t>(y) * m.w], m.w, &o.cov[static_cast<size_t>(y + pad) * o.w + pad]);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(o.cov, o.w, o.h, r, true);
        boxPass(o.cov, o.w, o.h, r, false);
    }
    return o;
}

Mask shifted(const Mask& m, int dx, int dy) {
    Mask o = m;
    o.x0 += dx;
    o.y0 += dy;
    return o;
}

// The pivot is passed doubled, so it can lie on a pixel edge or a pixel centre without fractions.
// A mask covering 10 to 14 with px2 = 100 lands on 86 to 90, turned about 50.
Mask rotated180(const Mask& m, int px2, int py2) {
    Mask o;
    o.w = m.w;
    o.h = m.h;
    o.x0 = px2 - (m.x0 + m.w);
    o.y0 = py2 - (m.y0 + m.h);
    o.cov.resize(m.cov.size());
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            o.cov[static_cast<size_t>(m.h - 1 - y) * m.w + (m.w - 1 - x)] = m.cov[static_cast<size_t>(y) * m.w + x];
    return o;
}

Mask scaledMask(const Mask& m, float sx, float sy) {
    if (m.empty()) return m;
    int nw = std::max(1, static_cast<int>(std::lround(m.w * sx)));
    int nh = std::max(1, static_cast<int>(std::lround(m.h * sy)));
    Mask o;
    // The top left corner stays in place, so the mask grows or shrinks away from it; placedText()
    // sets the position afterwards.
    o.x0 = m.x0;
    o.y0 = m.y0;
    o.w = nw;
    o.h = nh;
    o.cov = resamplePlane(m.cov, m.w, m.h, nw, nh);
    return o;
}

Mask combinedMax(const Mask& a, const Mask& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    Mask o;
    // The result spans both boxes, including the space between them. Taking the maximum keeps
    // overlapping soft edges from adding up.
    o.x0 = std::min(a.x0, b.x0);
    o.y0 = std::min(a.y0, b.y0);
    o.w = std::max(a.x0 + a.w, b.x0 + b.w) - o.x0;
    o.h = std::max(a.y0 + a.h, b.y0 + b.h) - o.y0;
    o.cov.assign(static_cast<size_t>(o.w) * o.h, 0.f);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x)
            o.cov[static_cast<size_t>(y) * o.w + x] = std::max(a.at(x + o.x0, y + o.y0), b.at(x + o.x0, y + o.y0));
    return o;
}

Mask intersected(const Mask& a, const Mask& b) {
    // The result keeps the box of a, so it may be zero throughout without being empty().
    // Multiplying lets soft edges of both masks show.
    Mask o = a;
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) o.cov[static_cast<size_t>(y) * o.w + x] *= b.at(x + o.x0, y + o.y0);
    return o;
}

Mask inverted(const Mask& m, int clipW, int clipH) {
    // The result has to cover the whole clip area from (0, 0), because what lay outside the source
    // mask is now covered.
    Mask o;
    o.w = clipW;
    o.h = clipH;
    o.cov.resize(static_cast<size_t>(clipW) * clipH);
    for (int y = 0; y < clipH; ++y)
        for (int x = 0; x < clipW; ++x) o.cov[static_cast<size_t>(y) * clipW + x] = 1.f - m.at(x, y);
    return o;
}

// ---- drawing ------------------------------------------------------------

void blendPixel(Rgba& dst, Rgba src, float coverage) {
    // Draws src over dst with straight alpha, meaning the stored colours are not multiplied by
    // their alpha. The source's own alpha and the coverage together give its weight.
    float sa = src.a / 255.f * coverage;
    if (sa <= 0.f) return;
    if (sa >= 1.f) {
        dst = src;
        dst.a = 255;
        return;
    }
    // A fully transparent pixel has no visible colour to mix with, so the source colour is taken
    // unchanged and only its weight goes into alpha.
    if (dst.a == 0) {
        dst = src;
        dst.a = toByte(sa * 255.f);
        return;
    }
    // Over an opaque pixel the result stays opaque, so the division of the general case is not
    // needed.
    if (dst.a == 255) {
        float k = 1.f - sa;
        dst.r = toByte(src.r * sa + dst.r * k);
        dst.g = toByte(src.g * sa + dst.g * k);
        dst.b = toByte(src.b * sa + dst.b * k);
        return;
    }
    float da = dst.a / 255.f;
    // The part of the old pixel that still shows. With both weights at 0.5, keep is 0.25 and the
    // result's alpha is 0.75; dividing by that alpha returns the colours to straight form.
    float keep = da * (1.f - sa);
    float oa = sa + keep;
    if (oa <= 0.f) return;
    float inv = 1.f / oa;
    dst.r = toByte((src.r * sa + dst.r * keep) * inv);
    dst.g = toByte((src.g * sa + dst.g * keep) * inv);
    dst.b = toByte((src.b * sa + dst.b * keep) * inv);
    dst.a = toByte(oa * 255.f);
}

void fillMask(Picture& pic, const Mask& m, const Paint& paint, float opacity) {
    if (m.empty()) return;
    // Clips the mask's box to the picture, because blurred or shifted masks may reach past its
    // edges.
    const int x0 = std::max(0, m.x0), y0 = std::max(0, m.y0);
    const int x1 = std::min(pic.width(), m.x0 + m.w), y1 = std::min(pic.height(), m.y0 + m.h);
    if (x1 <= x0 || y1 <= y0) return;
    // The same test as at the top of Paint::at(), made once here so that plain colours skip that
    // call for each pixel.
    const bool solid = paint.kind == Paint::Kind::Solid || paint.stops.empty();
    Rgba* px = pic.data();
    const int stride = pic.width();
    auto rows = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const float* row = &m.cov[static_cast<size_t>(y - m.y0) * m.w - m.x0];
            Rgba* out = px + static_cast<size_t>(y) * stride;
            for (int x = x0; x < x1; ++x) {
                float c = row[x];
                if (c <= 0.f) continue;
                // Gradients are read at the pixel's centre, hence the 0.5.
                blendPixel(out[x], solid ? paint.color : paint.at(x + 0.5f, y + 0.5f), c * opacity);
            }
        }
    };
    // A fill of a whole screen (a background, a table) is split by rows over
    // a few threads: every pixel is worked out alone, so the picture is the
    // same; the first frame of a run waits for such a picture.
    constexpr long kSplitPixels = 1L << 18;
    const long area = static_cast<long>(x1 - x0) * (y1 - y0);
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown; the clamp then gives one
    // part, done on the calling thread. The threshold of 262144 pixels equals a 512 x 512 area.
    const int parts = area < kSplitPixels ? 1 : static_cast<int>(std::clamp(cores, 1u, 4u));
    if (parts == 1) {
        rows(y0, y1);
        return;
    }
    std::vector<std::thread> helpers;
    // Rounding up makes the bands cover all rows: 1001 rows in 4 parts give bands of 251, and the
    // last one takes the remaining 248. Bands do not overlap, so no two threads write the same
    // pixel.
    const int band = (y1 - y0 + parts - 1) / parts;
    try {
        for (int k = 1; k < parts; ++k) {
            const int from = y0 + k * band, to = std::min(y1, from + band);
            if (from < to) helpers.emplace_back(rows, from, to);
        }
    } catch (const std::system_error&) {
        // No thread to be had: the rows left are done here.
        const int done = y0 + static_cast<int>(helpers.size() + 1) * band;
        rows(std::min(y1, done), y1);
    }
    // The calling thread does the first band itself, then waits. The join must come before
    // returning, since the helpers use local variables by reference.
    rows(y0, std::min(y1, y0 + band));
    for (auto& t : helpers) t.join();
}

void fill(Picture& pic, const Path& path, const Paint& paint, FillRule rule, float opacity) {
    fillMask(pic, rasterize(path, rule, pic.width(), pic.height()), paint, opacity);
}

void stroke(Picture& pic, const Path& path, float width, const Paint& paint, float opacity) {
    fillMask(pic, strokeMask(path, width, pic.width(), pic.height()), paint, opacity);
}

void clipToMask(Picture& pic, const Mask& m) {
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            Rgba& p = pic.at(x, y);
            if (p.a == 0) continue;
            // Scales alpha and leaves the colour as it is. Pixels where the mask is 0 become
            // transparent.
            p.a = toByte(p.a * m.at(x, y));
        }
}

void fillRect(Picture& pic, float x, float y, float w, float h, const Paint& paint) {
    fill(pic, Path().rect(x, y, w, h), paint);
}
void fillRoundedRect(Picture& pic, float x, float y, float w, float h, float r, const Paint& paint) {
    fill(pic, Path().roundedRect(x, y, w, h, r), paint);
}
void outlineRoundedRect(Picture& pic, float x, float y, float w, float h, float r, float lw, const Paint& paint) {
    // Two nested contours filled even-odd leave a ring lw wide, lying inside the given box. The
    // inner radius shrinks by lw so the ring keeps its width round the corners.
    Path p;
    p.roundedRect(x, y, w, h, r);
    p.roundedRect(x + lw, y + lw, w - 2 * lw, h - 2 * lw, std::max(0.f, r - lw));
    fill(pic, p, paint, FillRule::EvenOdd);
}
void fillCircle(Picture& pic, float cx, float cy, float r, const Paint& paint) {
    fill(pic, Path().circle(cx, cy, r), paint);
}
void fillEllipse(Picture& pic, float cx, float cy, float rx, float ry, const Paint& paint) {
    fill(pic, Path().ellipse(cx, cy, rx, ry), paint);
}
void fillPolygon(Picture& pic, const std::vector<Pt>& pts, const Paint& paint, FillRule rule) {
    fill(pic, Path().polygon(pts), paint, rule);
}
void drawLine(Picture& pic, Pt a, Pt b, float width, const Paint& paint) {
    stroke(pic, Path().moveTo(a.x, a.y).lineTo(b.x, b.y), width, paint);
}
// Paints only the shadow, so it has to be called before the shape that casts it. The softness
// reaches 3 * blur pixels beyond the mask.
void dropShadow(Picture& pic, const Mask& m, int dx, int dy, int blur, Rgba color) {
    fillMask(pic, shifted(blurred(m, blur), dx, dy), color);
}

// Blends src over dst with its own alpha times opacity. Parts outside dst are skipped, so negative
// positions are allowed. With rot the source appears turned by 180 degrees within the same target
// box.
void blit(Picture& dst, const Picture& src, int dx, int dy, float opacity, bool rot) {
    for (int y = 0; y < src.height(); ++y) {
        int ty = dy + (rot ? src.height() - 1 - y : y);
        if (ty < 0 || ty >= dst.height()) continue;
        for (int x = 0; x < src.width(); ++x) {
            int tx = dx + (rot ? src.width() - 1 - x : x);
            if (tx < 0 || tx >= dst.width()) continue;
            blendPixel(dst.at(tx, ty), src.at(x, y), opacity);
        }
    }
}

void copyRotated180(Picture& pic, int x, int y, int w, int h, int tx, int ty) {
    // Reading everything into a copy first lets the source and target areas overlap. Unlike
    // blit(), the target pixels are replaced, alpha included, and source pixels outside the
    // picture arrive as transparent.
    std::vector<Rgba> tmp(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            tmp[static_cast<size_t>(j) * w + i] =
                (sx >= 0 && sy >= 0 && sx < pic.width() && sy < pic.height()) ? pic.at(sx, sy) : Rgba{0, 0, 0, 0};
        }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int dx = tx + w - 1 - i, dy = ty + h - 1 - j;
            if (dx >= 0 && dy >= 0 && dx < pic.width() && dy < pic.height()) pic.at(dx, dy) = tmp[static_cast<size_t>(j) * w + i];
        }
}

namespace {
Picture resampleRgba(const Picture& src, int nw, int nh) {
    Picture out(nw, nh);
    if (src.empty() || nw <= 0 || nh <= 0) return out;
    size_t n = static_cast<size_t>(src.width()) * src.height();
    std::vector<float> planes[4];
    for (auto& p : planes) p.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Rgba& c = src.data()[i];
        float a = c.a / 255.f;
        // Colours are weighted by alpha before averaging, so hidden colours of transparent pixels
        // do not bleed into the edges. Opaque red beside transparent black, shrunk to one pixel,
        // averages to 127.5 red at alpha 0.5; dividing gives full red at half alpha.
        planes[0][i] = c.r * a;
        planes[1][i] = c.g * a;
        planes[2][i] = c.b * a;
        planes[3][i] = a;
    }
    std::vector<float> res[4];
    for (int k = 0; k < 4; ++k) res[k] = resamplePlane(planes[k], src.width(), src.height(), nw, nh);
    for (size_t i = 0; i < static_cast<size_t>(nw) * nh; ++i) {
        float a = res[3][i];
        Rgba& o = out.data()[i];
        // Below this alpha the division would blow up rounding noise, so the pixel becomes clear.
        if (a <= 1e-4f) {
            o = {0, 0, 0, 0};
            continue;
        }
        o = {toByte(res[0][i] / a), toByte(res[1][i] / a), toByte(res[2][i] / a), toByte(a * 255.f)};
    }
    return out;
}
}  // namespace

Picture scaledDown(const Picture& src, int factor) {
    factor = std::max(1, factor);
    // Whole number division drops a remainder, so 101 pixels at factor 2 become 50. Neither side
    // falls below 1.
    return resampleRgba(src, std::max(1, src.width() / factor), std::max(1, src.height() / factor));
}
Picture resized(const Picture& src, int w, int h) { return resampleRgba(src, w, h); }

// ---- text ---------------------------------------------------------------

namespace {

// Fonts opened so far, keyed by face and pixel size, together with the state of the font library.
// Reads and writes of the fields go through the mutex. The cache owns the fonts, and
// setFontFolder() closes them.
struct FontCache {
    std::mutex mutex;
    bool initTried = false;
    bool initOk = false;
    std::map<std::pair<int, int>, TTF_Font*> fonts;
    std::map<int, bool> failed;  // per font file: open failed (logged once)
    std::string folder;  // "" = fontconfig's
};

FontCache& fontCache() {
    static FontCache* cache = new FontCache();  // kept to the end of the program
    return *cache;
}

eng::FontFile fontFile(const FontCache& fc, Font f) {
    const eng::FontWanted wanted = f == Font::Sans       ? eng::FontWanted{"DejaVu Sans", "DejaVuSans.ttf", "en", 'A', false}
                                   : f == Font::SansBold ? eng::FontWanted{"DejaVu Sans", "DejaVuSans-Bold.ttf", "en", 'A', true}
                                                         : eng::FontWanted{"DejaVu Serif", "DejaVuSerif-Bold.ttf", "en", 'A', true};
    // With a folder set, the file name is joined to it directly and the system search is skipped.
    if (!fc.folder.empty()) return {fc.folder + "/" + wanted.fileName, 0};
    eng::FontFile file = eng::FontFiles::find(wanted);
    // The made-up path cannot be opened as a font, but it makes the message logged by openFont()
    // say which font was wanted.
    if (!file) file.path = std::string(wanted.family) + " (" + wanted.fileName + ", not found)";
    return file;
}

// Caller holds the cache mutex.
TTF_Font* openFont(FontCache& fc, Font f, int size) {
    // The library is started at most once, and a failure is remembered, so later calls return null
    // without trying or logging again.
    if (!fc.initTried) {
        fc.initTried = true;
        // A reference of its own (the library counts them): the cached fonts
        // must outlive every renderer and text measurer that comes and goes.
        const sdl::Ttf* lib = sdl::ttf();
        fc.initOk = lib && lib->Init() == 0;
        if (lib && !fc.initOk) eng::Log::error(std::string("art: font engine unavailable: ") + sdl::core()->GetError());
        if (!lib) eng::Log::error("art: font engine unavailable: its library could not be loaded");
    }
    if (!fc.initOk) return nullptr;
    int id = static_cast<int>(f);
    auto key = std::make_pair(id, size);
    if (auto it = fc.fonts.find(key); it != fc.fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    // A failure is remembered per face, not per size, so a missing file is tried and logged once.
    // setFontFolder() clears this memory.
    if (!fc.failed[id]) {
        const eng::FontFile file = fontFile(fc, f);
        font = sdl::ttf()->OpenFontIndex(file.path.c_str(), size, file.index);
        if (!font) {
            fc.failed[id] = true;
            eng::Log::error("art: cannot open font " + file.path + ": " + sdl::core()->GetError() + "; text is left out");
        }
    }
    if (!font) {
        // Fall back to the plain fonts before giving up on text.
        if (f != Font::SansBold && f != Font::Sans) return openFont(fc, Font::SansBold, size);
        // The chain runs from the serif face to bold sans to plain sans and then to null, so the
        // recursion ends. It calls openFont() directly because the caller already holds the mutex,
        // which cannot be locked twice by one thread.
        if (f == Font::SansBold) return openFont(fc, Font::Sans, size);
        return nullptr;
    }
    sdl::ttf()->SetFontHinting(font, TTF_HINTING_LIGHT);
    fc.fonts[key] = font;
    return font;
}

}  // namespace

void setFontFolder(std::string folder) {
    FontCache& fc = fontCache();
    std::lock_guard lock(fc.mutex);
    // Closing makes the cached pointers invalid, so a TTF_Font* must not be kept after the mutex
    // is released. The folder changes under the same lock, so no font from the old folder can be
    // cached under the new one.
    for (auto& [key, font] : fc.fonts) sdl::ttf()->CloseFont(font);  // fonts come from a loaded library
    fc.fonts.clear();
    fc.failed.clear();
    fc.folder = std::move(folder);
}

std::string fontFolder() {
    FontCache& fc = fontCache();
    std::lock_guard lock(fc.mutex);
    return fc.folder;
}

bool fontsAvailable() {
    FontCache& fc = fontCache();
    std::lock_guard lock(fc.mutex);
    // Tries to open a real font, which starts the library on first use and leaves the font in the
    // cache.
    return openFont(fc, Font::Sans, 16) != nullptr;
}

// Renders the text and keeps only its alpha, trimmed to the pixels that carry ink. The mask
// therefore starts at (0, 0) with the ink's corner, not at a baseline. Empty text, a size under 1,
// a missing font or text without visible ink gives an empty mask.
Mask textMask(std::string_view utf8, float pixelSize, Font font) {
    Mask m;
    if (utf8.empty() || pixelSize < 1) return m;
    FontCache& fc = fontCache();
    // Held until the surface is finished, so that setFontFolder() cannot close the font during
    // rendering.
    std::lock_guard lock(fc.mutex);
    TTF_Font* f = openFont(fc, font, std::max(1, static_cast<int>(std::lround(pixelSize))));
    if (!f) return m;
    // The view need not end in a null character, but the library expects a C string.
    std::string text(utf8);
    const sdl::Core& core = *sdl::core();  // loaded with the font library
    SDL_Surface* surf = sdl::ttf()->RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) {
        eng::Log::warning(std::string("art: cannot render text: ") + core.GetError());
        return m;
    }
    SDL_Surface* rgba = core.ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    core.FreeSurface(surf);
    if (!rgba) {
        eng::Log::warning(std::string("art: cannot convert text surface: ") + core.GetError());
        return m;
    }
    if (SDL_MUSTLOCK(rgba)) core.LockSurface(rgba);
    const auto* base = static_cast<const uint8_t*>(rgba->pixels);
    int w = rgba->w, h = rgba->h;
    // RGBA32 fixes the byte order in memory, so alpha is the fourth byte of a pixel. Rows are
    // stepped by pitch, which may be wider than w * 4.
    auto alpha = [&](int x, int y) { return base[static_cast<size_t>(y) * rgba->pitch + x * 4 + 3]; };
    // The box starts inside out, so ix1 stays at -1 when no pixel has ink.
    int ix0 = w, iy0 = h, ix1 = -1, iy1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alpha(x, y) > 0) {
                ix0 = std::min(ix0, x);
                ix1 = std::max(ix1, x);
                iy0 = std::min(iy0, y);
                iy1 = std::max(iy1, y);
            }
    if (ix1 >= 0) {
        m.w = ix1 - ix0 + 1;
        m.h = iy1 - iy0 + 1;
        m.cov.resize(static_cast<size_t>(m.w) * m.h);
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) m.cov[static_cast<size_t>(y) * m.w + x] = alpha(x + ix0, y + iy0) / 255.f;
    }
    if (SDL_MUSTLOCK(rgba)) core.UnlockSurface(rgba);
    core.FreeSurface(rgba);
    return m;
}

Mask placedText(std::string_view utf8, float cx, float cy, float px, Font font, float maxWidth, float maxHeight) {
    Mask m = textMask(utf8, px, font);
    if (m.empty()) return m;
    // Height is limited first and scales both directions; width is then limited by squeezing
    // sideways only. Text of 200 x 50 with limits 80 and 25 becomes 100 x 25 and then 80 x 25. A
    // limit of 0 or less means none.
    if (maxHeight > 0 && m.h > maxHeight) m = scaledMask(m, maxHeight / m.h, maxHeight / m.h);
    if (maxWidth > 0 && m.w > maxWidth) m = scaledMask(m, maxWidth / m.w, 1.f);
    // Centres the ink box, so words with and without descenders sit at different baselines for the
    // same cy.
    m.x0 = static_cast<int>(std::lround(cx - m.w * 0.5f));
    m.y0 = static_cast<int>(std::lround(cy - m.h * 0.5f));
    return m;
}

void drawText(Picture& pic, std::string_view utf8, float x, float y, float px, Font font, const Paint& paint,
              Align align, float maxWidth) {
    Mask m = textMask(utf8, px, font);
    if (m.empty()) return;
    if (maxWidth > 0 && m.w > maxWidth) m = scaledMask(m, maxWidth / m.w, 1.f);
    // x is the left edge, the middle or the right edge of the ink, depending on align. It is
    // worked out after the squeeze, so narrowed text stays aligned. y is the top of the ink.
    float left = align == Align::Left ? x : align == Align::Center ? x - m.w * 0.5f : x - m.w;
    m.x0 = static_cast<int>(std::lround(left));
    m.y0 = static_cast<int>(std::lround(y));
    fillMask(pic, m, paint);
}

void drawTextCentered(Picture& pic, std::string_view utf8, float cx, float cy, float px, Font font,
                      const Paint& paint, float maxWidth) {
    fillMask(pic, placedText(utf8, cx, cy, px, font, maxWidth), paint);
}

eng::Sprite later(std::string name, std::function<Picture()> draw) {
    return Picture::deferred(std::move(name), std::move(draw));
}

eng::Sprite laterAlone(std::string name, std::function<Picture()> draw) {
    return Picture::deferred(std::move(name), std::move(draw), true);
}

eng::Sprite laterSprite(std::string name, std::function<eng::Sprite()> draw) {
    // The deferred drawing has to return a Picture by value, so the sprite's picture is copied. A
    // null sprite becomes an empty picture.
    return later(std::move(name), [draw = std::move(draw)] {
        eng::Sprite s = draw();
        return s ? Picture(*s) : Picture();
    });
}

Picture named(Picture&& pic, std::string name) {
    pic.name = std::move(name);
    return std::move(pic);
}

eng::Sprite share(Picture&& pic, std::string name) {
    // Takes the pixels over from pic instead of copying them. The name is set before the pointer
    // is handed out as a sprite.
    auto p = std::make_shared<Picture>(std::move(pic));
    p->name = std::move(name);
    return p;
}

}  // namespace art
