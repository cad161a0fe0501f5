/*
 * Turns the tree of game objects into a flat list of draw commands and plays it through an SDL
 * renderer, doing less when little has changed. A frame first brings the index of nodes and parts
 * up to date and takes a signature of all that drawing reads. If that differs, the list is built
 * and compared with the one last drawn, and only the differing region is painted where possible.
 * The index runs depth first, so a parent's look and matrix are ready before its children need
 * them. The offscreen part sends the same path to a memory surface and copies the pixels out.
 */
#include "render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"


namespace render {

using eng::GameObject;
using eng::Vec3;

// Affine 3D transform: rows of a 3x4 matrix.
struct Renderer::Mat {
    // Starts as the identity, so collect can use a plain Mat{} as the parent of a root object.
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // Scale acts first, then rotation, then translation: each rotation column is multiplied by one
    // scale factor and the position becomes the fourth column. The rotation formula holds for unit
    // quaternions. With w = z = 0.7071 the first row comes out as 0, -1, 0 and the second as 1, 0,
    // 0: a quarter turn that takes x to y.
    static Mat trs(const GameObject& g) {
        const eng::Quat& q = g.localRotation;
        float w = q.w, x = q.x, y = q.y, z = q.z;
        float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                         {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                         {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
        const Vec3& s = g.localScale;
        const Vec3& t = g.localPosition;
        Mat out;
        for (int i = 0; i < 3; ++i) {
            out.m[i][0] = r[i][0] * s.x;
            out.m[i][1] = r[i][1] * s.y;
            out.m[i][2] = r[i][2] * s.z;
        }
        out.m[0][3] = t.x;
        out.m[1][3] = t.y;
        out.m[2][3] = t.z;
        return out;
    }
    // The right-hand matrix acts on a point first, so the order is parent * child. Swapping them
    // would turn and scale the parent's offset by the child.
    Mat operator*(const Mat& b) const {
        Mat o;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) o.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
            // The unwritten fourth row of b is 0 0 0 1, so only the translation column picks up
            // this matrix's own offset.
            o.m[i][3] += m[i][3];
        }
        return o;
    }
    // Takes a point of the local plane z = 0 and drops the resulting z: there is no perspective,
    // and depth does not change where a corner lands.
    eng::Vec2 apply2(float x, float y) const {
        return {m[0][0] * x + m[0][1] * y + m[0][3], m[1][0] * x + m[1][1] * y + m[1][3]};
    }
    // Length of the transformed local x and y axes.
    float axisScale() const {
        // The z row counts too, so an object turning about y keeps its scale although it looks
        // narrower, and its text is not rasterised again at every angle.
        float sx = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
        float sy = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1] + m[2][1] * m[2][1]);
        return std::max(sx, sy);
    }
};

namespace {

// std::lround without the library call (exact for every float: the sum is
// taken in double).
int roundToInt(float v) {
    // The cast cuts toward zero, so negative values are rounded as their positive mirror: 2.5
    // gives 3 and -2.5 gives -3. The result must fit an int.
    const double d = v;
    return d >= 0 ? static_cast<int>(d + 0.5) : -static_cast<int>(-d + 0.5);
}

// The length of (x, y); pixel-sized values cannot overflow, so no hypot.
float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Clamped before the cast, so a colour outside 0 to 1 cannot wrap around. 0.5 becomes 127.5 and
// rounds to 128.
Uint8 to8(float v) { return static_cast<Uint8>(roundToInt(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Reads pixels until one is not fully opaque, the whole picture at worst, which is why the answer
// is kept in the texture entry and worked out only on upload.
bool allOpaque(const eng::Picture& p) {
    const eng::Rgba* px = p.data();
    size_t n = static_cast<size_t>(p.width()) * p.height();
    for (size_t i = 0; i < n; ++i)
        if (px[i].a != 255) return false;
    return true;
}

bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool sameRect(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Resamples premultiplied RGBA floats (sw x sh) along one axis to newLen:
// a box filter when shrinking, linear interpolation when growing.
void resampleAxis(const std::vector<float>& src, int sw, int sh, std::vector<float>& dst, int newLen, bool horizontal) {
    const int sn = horizontal ? sw : sh;
    const int lines = horizontal ? sh : sw;
    const int outW = horizontal ? newLen : sw;
    dst.assign(static_cast<size_t>(outW) * (horizontal ? sh : newLen) * 4, 0.f);
    // Source pixels per output pixel: above 1 the line shrinks, otherwise it grows or keeps its
    // length. newLen must be above zero.
    const float scale = static_cast<float>(sn) / newLen;
    auto at = [&](int line, int i) {
        size_t idx = horizontal ? static_cast<size_t>(line) * sw + i : static_cast<size_t>(i) * sw + line;
        return &src[idx * 4];
    };
    for (int line = 0; line < lines; ++line)
        for (int i = 0; i < newLen; ++i) {
            float acc[4] = {0, 0, 0, 0};
            if (scale > 1) {
                // Output pixel i covers the source span a to b, and each source pixel counts by
                // how much of it lies inside. Going from 5 pixels to 2, scale is 2.5: the first
                // output takes pixels 0, 1 and half of 2, the second the other half of 2 and then
                // 3 and 4.
                float a = i * scale, b = a + scale, total = 0;
                // The limit sn keeps k inside the line when rounding pushes b slightly past its
                // end.
                for (int k = static_cast<int>(a); k < std::min(static_cast<int>(std::ceil(b)), sn); ++k) {
                    float w = std::min(b, k + 1.f) - std::max(a, static_cast<float>(k));
                    const float* p = at(line, k);
                    for (int ch = 0; ch < 4; ++ch) acc[ch] += p[ch] * w;
                    total += w;
                }
                // Divides by the weight really gathered rather than by scale, so a span cut short
                // at the end of the line does not come out darker.
                for (float& v : acc) v /= total > 0 ? total : 1;
            } else {
                // Pixel centres are matched, not edges. Growing 2 pixels to 4, scale is 0.5 and
                // the outputs sit at -0.25, 0.25, 0.75 and 1.25; the clamps below make the outer
                // two plain copies of the end pixels.
                float s = (i + 0.5f) * scale - 0.5f;
                int k0 = std::clamp(static_cast<int>(std::floor(s)), 0, sn - 1), k1 = std::min(k0 + 1, sn - 1);
                float t = std::clamp(s - k0, 0.f, 1.f);
                const float *p0 = at(line, k0), *p1 = at(line, k1);
                for (int ch = 0; ch < 4; ++ch) acc[ch] = p0[ch] + (p1[ch] - p0[ch]) * t;
            }
            size_t o = horizontal ? static_cast<size_t>(line) * outW + i : static_cast<size_t>(i) * outW + line;
            for (int ch = 0; ch < 4; ++ch) dst[o * 4 + ch] = acc[ch];
        }
}

}  // namespace

bool Renderer::DrawCmd::operator==(const DrawCmd& o) const {
    // The serial is compared as well as the pointer, because a texture updated in place keeps its
    // address while its pixels change.
    if (kind != o.kind || tex != o.tex || texKey != o.texKey || !sameColor(color, o.color) || blend != o.blend)
        return false;
    if (kind == Geometry) {
        for (int i = 0; i < 4; ++i)
            if (v[i].position.x != o.v[i].position.x || v[i].position.y != o.v[i].position.y) return false;
        return true;
    }
    return sameRect(dst, o.dst) && angle == o.angle && flip == o.flip && src.x == o.src.x && src.y == o.src.y &&
           src.w == o.src.w && src.h == o.src.h;
}

// The shifts keep like numbers in different fields from cancelling in the xor: 64 x 32 and 32 x 64
// give different values.
size_t Renderer::ScaledHash::operator()(const ScaledKey& k) const {
    return std::hash<const void*>()(k.picture) ^ (std::hash<uint64_t>()(k.serial) << 1) ^
           (static_cast<size_t>(k.w) << 20) ^ static_cast<size_t>(k.h);
}

// The SDL renderer is borrowed, not owned. software_ decides whether addQuad rounds to whole
// pixels and scales pictures ahead, and whether submit applies the clip itself.
Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer), text_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The SDL renderer must still exist here, since the textures belong to it; Offscreen::Impl takes
// care of that order.
Renderer::~Renderer() {
    text_.clear();
    for (auto& [p, e] : textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    // Needs no null test, as scaledTexture returns before storing anything when a texture could
    // not be made.
    for (auto& s : scaledLru_) SDL_DestroyTexture(s.texture);
}

// Gives the cached texture when owner, version and size agree, refreshes it in place when only the
// version moved on, and otherwise makes a new one. The result is null for a missing or empty
// picture and after a failed upload.
SDL_Texture* Renderer::texture(const eng::Sprite& sprite, bool* opaque) {
    if (opaque) *opaque = false;
    if (!sprite || sprite->empty()) return nullptr;
    auto it = textures_.find(sprite.get());
    if (it != textures_.end()) {
        TexEntry& e = it->second;
        // A new picture can land at the address of a freed one, so the address alone proves
        // nothing. Two pointers of which neither orders before the other share one owner, which
        // does.
        bool same = !e.picture.owner_before(sprite) && !sprite.owner_before(e.picture) && !e.picture.expired();
        if (same && e.version == sprite->version() && e.w == sprite->width() && e.h == sprite->height()) {
            if (opaque) *opaque = e.opaque;
            return e.texture;
        }
        if (same && e.texture && e.w == sprite->width() && e.h == sprite->height()) {
            SDL_UpdateTexture(e.texture, nullptr, sprite->data(), sprite->width() * 4);
            e.version = sprite->version();
            // The new serial makes commands with this texture differ from last frame's, and keeps
            // scaledTexture from finding copies made of the old pixels.
            e.serial = nextSerial_++;
            e.opaque = allOpaque(*sprite);
            if (opaque) *opaque = e.opaque;
            return e.texture;
        }
        // A different picture at the same address, or a new size.
        if (e.texture) SDL_DestroyTexture(e.texture);
        textures_.erase(it);
    }
    TexEntry e;
    e.picture = sprite;
    e.version = sprite->version();
    e.serial = nextSerial_++;
    e.w = sprite->width();
    e.h = sprite->height();
    e.opaque = allOpaque(*sprite);
    if (opaque) *opaque = e.opaque;
    e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, e.w, e.h);
    if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(e.texture, nullptr, sprite->data(), e.w * 4);
    } else {
        eng::Log::error("Picture '" + sprite->name + "' could not be uploaded: " + SDL_GetError());
    }
    // Stored even when the upload failed: the null texture is then returned for this version
    // without another try or log line, until the picture changes.
    return textures_.emplace(sprite.get(), e).first->second.texture;
}

// Drops both the uploaded texture and the scaled copies of pictures that are gone. Copies of a
// living picture's older pixels are not touched here; they age out in scaledTexture.
void Renderer::sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.picture.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            for (auto s = scaledLru_.begin(); s != scaledLru_.end();) {
                if (s->key.picture == it->first) {
                    SDL_DestroyTexture(s->texture);
                    // The key is read from the list node, so the index entry has to go before the
                    // node does.
                    scaledIndex_.erase(s->key);
                    s = scaledLru_.erase(s);
                } else {
                    ++s;
                }
            }
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the picture resampled to w x h, made once per serial and size. Null means the texture
// could not be made, and addQuad then keeps the unscaled one.
SDL_Texture* Renderer::scaledTexture(const eng::Sprite& sprite, uint64_t serial, int w, int h) {
    ScaledKey key{sprite.get(), serial, w, h};
    if (auto it = scaledIndex_.find(key); it != scaledIndex_.end()) {
        // Splicing moves the node to the front without invalidating iterators, so the one held in
        // the index stays good.
        scaledLru_.splice(scaledLru_.begin(), scaledLru_, it->second);
        // The frame stamp protects the copy from eviction while commands of this frame point to
        // it.
        it->second->frame = frame_;
        return it->second->texture;
    }
    const eng::Picture& p = *sprite;
    int sw = p.width(), sh = p.height();
    // Colours are multiplied by alpha before filtering, so invisible pixels lend no colour. Opaque
    // red averaged with transparent white gives red 127.5 at alpha 0.5, which divides back to pure
    // red at half opacity, not pink.
    std::vector<float> a(static_cast<size_t>(sw) * sh * 4), b, c;
    for (int i = 0; i < sw * sh; ++i) {
        const eng::Rgba& px = p.data()[i];
        float al = px.a / 255.f;
        a[i * 4 + 0] = px.r * al;
        a[i * 4 + 1] = px.g * al;
        a[i * 4 + 2] = px.b * al;
        a[i * 4 + 3] = al;
    }
    // Width first, then height: b is w x sh, so the second pass has to be given w as its source
    // width.
    resampleAxis(a, sw, sh, b, w, true);
    resampleAxis(b, w, sh, c, h, false);
    std::vector<eng::Rgba> out(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.size(); ++i) {
        float al = c[i * 4 + 3];
        // Undoes the multiplication by alpha. A fully transparent result has no colour to recover
        // and becomes black instead of dividing by zero.
        auto ch = [&](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(al > 0 ? v / al : 0.f, 0.f, 255.f)));
        };
        out[i] = {ch(c[i * 4]), ch(c[i * 4 + 1]), ch(c[i * 4 + 2]), to8(al)};
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, out.data(), w * 4);
    scaledLru_.push_front({key, t, frame_});
    scaledIndex_[key] = scaledLru_.begin();
    // Oldest first, but none that this frame's draw list uses.
    while (scaledLru_.size() > 160 && scaledLru_.back().frame != frame_) {
        // The list is ordered by last use, so once the back belongs to this frame all the others
        // do too. A frame that needs more than 160 copies therefore keeps them, and a later frame
        // trims the list.
        SDL_DestroyTexture(scaledLru_.back().texture);
        scaledIndex_.erase(scaledLru_.back().key);
        scaledLru_.pop_back();
    }
    return t;
}

// One quad: the local rectangle (x0, y0)-(x1, y1), y up, through m into
// pixels. A quad that lands as a rectangle on screen (any turn about z, a
// turn about y alone, mirrored or not) is drawn as a copy, which SDL's
// renderers blit and filter; anything else as two triangles.
void Renderer::addQuad(SDL_Texture* tex, uint64_t texKey, bool opaque, const eng::Sprite* sprite, int texW, int texH,
                       const Mat& m, const Viewport& vp, float x0, float y0, float x1, float y1, SDL_Color col,
                       const SDL_Rect* src) {
    // Corners: top left, top right, bottom right, bottom left (y up).
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y1, y1, y0, y0};
    eng::Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = vp.toPixels(m.apply2(xs[i], ys[i]));
    // For a quad seen from the front and not turned, e1 points right and e2 down. The signs and
    // angles of these two pick the way of drawing below.
    eng::Vec2 e1 = p[1] - p[0], e2 = p[3] - p[0];  // texture u and v directions on screen
    float l1 = length(e1.x, e1.y), l2 = length(e2.x, e2.y);
    if (l1 < 0.01f || l2 < 0.01f) return;  // edge-on: nothing to see

    DrawCmd c;
    c.tex = tex;
    c.texKey = texKey;
    c.color = col;
    // Kept because texW and texH may become the size of a part below, while the texture
    // coordinates of triangles are fractions of the whole picture.
    const int fullW = texW, fullH = texH;
    if (src) {
        c.src = *src;
        texW = src->w;
        texH = src->h;
        sprite = nullptr;  // a part is never pre-scaled on its own
    }
    // Blending can be left out only when neither the texture nor the tint lets anything through.
    // Labels and sliced pictures are passed as not opaque and so are blended.
    c.blend = opaque && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    constexpr float eps = 1e-3f;
    // The tolerance grows with the edge: an edge of 500 pixels may slant by less than half a pixel
    // and still count as straight.
    bool axisAligned = std::fabs(e1.y) < eps * l1 && std::fabs(e2.x) < eps * l2;
    float cross = e1.x * e2.y - e1.y * e2.x;
    // The dot product of the two edges is near zero when they meet at a right angle, that is, when
    // the quad is not skewed.
    bool rectangle = std::fabs(e1.x * e2.x + e1.y * e2.y) < eps * l1 * l2;
    if (axisAligned) {
        // A mirrored quad has its first corner on the far side, hence the minimum and the absolute
        // lengths. Corners at x = 100 and x = 60 give a rectangle at 60, 40 wide, and a horizontal
        // flip.
        c.dst = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::fabs(e1.x), std::fabs(e2.y)};
        if (!tex) {
            c.kind = DrawCmd::Fill;
            // Without a texture only the colour's own alpha counts, whatever opaque says.
            c.blend = col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        } else {
            int flip = (e1.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (e2.y < 0 ? SDL_FLIP_VERTICAL : 0);
            c.flip = static_cast<SDL_RendererFlip>(flip);
            c.kind = flip ? DrawCmd::CopyEx : DrawCmd::Copy;
            if (src) {
                // Parts of one picture meet on whole pixels: each edge is
                // rounded alike for the two parts that share it.
                int x = roundToInt(c.dst.x), y = roundToInt(c.dst.y);
                // The width is the difference of two rounded edges, not a rounded width. A part
                // from 10.4 to 15.7 becomes 10 to 16, where its neighbour starts; rounding its
                // width of 5.3 to 5 would leave a gap of one pixel.
                int w = roundToInt(c.dst.x + c.dst.w) - x;
                int h = roundToInt(c.dst.y + c.dst.h) - y;
                if (w <= 0 || h <= 0) return;
                c.dst = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
            } else if (std::fabs(c.dst.w - texW) <= 1.01f && std::fabs(c.dst.h - texH) <= 1.01f) {
                // Shown at its own size: pixel for pixel, on whole pixels (crisp text).
                c.dst = {std::round(c.dst.x + (c.dst.w - texW) / 2), std::round(c.dst.y + (c.dst.h - texH) / 2),
                         static_cast<float>(texW), static_cast<float>(texH)};
            } else if (software_) {
                // Whole pixels; a picture shown at another size is scaled once
                // (box filter) instead of on every blit.
                int x = roundToInt(c.dst.x), y = roundToInt(c.dst.y);
                int w = roundToInt(c.dst.x + c.dst.w) - x;
                int h = roundToInt(c.dst.y + c.dst.h) - y;
                if (w <= 0 || h <= 0) return;
                c.dst = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
                // Only pictures that come with their sprite can be scaled ahead; labels pass none.
                // Beyond 2048 pixels a side, or if the copy fails, the texture stays as it is and
                // SDL stretches it. texKey remains the picture's serial either way.
                if (sprite && (w != (*sprite)->width() || h != (*sprite)->height()) && w <= 2048 && h <= 2048)
                    if (SDL_Texture* s = scaledTexture(*sprite, texKey, w, h)) c.tex = s;
            }
        }
    } else if (tex && rectangle) {
        // Mirrored (seen from behind): flip the texture, turn the other way.
        bool mirrored = cross < 0;
        // The horizontal flip already reverses the top edge, so the turn is measured from the
        // reversed edge. With e1 = (-80, 60) the angle is atan2(-60, 80), about -37 degrees.
        float angle = mirrored ? std::atan2(-e1.y, -e1.x) : std::atan2(e1.y, e1.x);
        eng::Vec2 mid = (p[0] + p[2]) * 0.5f;
        c.kind = DrawCmd::CopyEx;
        // SDL turns a copy about the centre of its target rectangle when no centre is given. So
        // this is the unturned rectangle, l1 by l2, placed around the middle of the quad's
        // diagonal.
        c.dst = {mid.x - l1 / 2, mid.y - l2 / 2, l1, l2};
        c.angle = angle * 180.0 / eng::kPi;
        c.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    } else {
        // Skewed quads end here, and so do turned ones without a texture, because SDL's rectangle
        // fill cannot rotate.
        c.kind = DrawCmd::Geometry;
        c.blend = SDL_BLENDMODE_BLEND;
        float us[4] = {0, 1, 1, 0};
        float vs[4] = {0, 0, 1, 1};
        if (src && fullW > 0 && fullH > 0)
            for (int i = 0; i < 4; ++i) {
                // us[i] is still 0 or 1 when read, so it picks the part's left or right edge. A
                // part at x = 10, 20 wide, in a picture 40 wide runs from 0.25 to 0.75.
                us[i] = (src->x + us[i] * src->w) / static_cast<float>(fullW);
                vs[i] = (src->y + vs[i] * src->h) / static_cast<float>(fullH);
            }
        for (int i = 0; i < 4; ++i) {
            c.v[i].position = {p[i].x, p[i].y};
            c.v[i].color = col;
            c.v[i].tex_coord = {us[i], vs[i]};
        }
    }
    cmds_.push_back(c);
}

// Cuts the picture into three by three parts and adds a quad for each. Corners keep their size,
// edges stretch one way and the middle both ways, so a frame can grow without its border getting
// thicker.
void Renderer::addSliced(SDL_Texture* tex, uint64_t texKey, const eng::Picture& pic, const Mat& m,
                         const Viewport& vp, float x0, float y0, float x1, float y1, SDL_Color col) {
    const eng::Slice& s = pic.slice;
    const int W = pic.width(), H = pic.height();
    // Margins in design units (a picture pixel each), shrunk alike when the
    // rectangle is smaller than both together.
    float l = static_cast<float>(s.left), r = static_cast<float>(s.right);
    float t = static_cast<float>(s.top), b = static_cast<float>(s.bottom);
    const float w = x1 - x0, h = y1 - y0;
    // With margins of 20 and 20 in a width of 30, k is 0.75 and both become 15: the corners meet
    // and the middle column is empty. The second test keeps the division away from zero.
    if (l + r > w && l + r > 0) {
        const float k = w / (l + r);
        l *= k;
        r *= k;
    }
    if (t + b > h && t + b > 0) {
        const float k = h / (t + b);
        t *= k;
        b *= k;
    }
    const float xs[4] = {x0, x0 + l, x1 - r, x1};
    const float ys[4] = {y1, y1 - t, y0 + b, y0};  // top first (y up)
    // The cuts in the picture use the margins as given, not the shrunk ones, so a narrow rectangle
    // shows its corners whole but squeezed.
    const int sx[4] = {0, s.left, W - s.right, W};
    const int sy[4] = {0, s.top, H - s.bottom, H};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const SDL_Rect src{sx[j], sy[i], sx[j + 1] - sx[j], sy[i + 1] - sy[i]};
            // Empty cells are normal: a margin of zero or a middle squeezed to nothing gives one.
            // ys falls with i, so a height is ys[i] minus the next value.
            if (src.w <= 0 || src.h <= 0 || xs[j + 1] - xs[j] <= 0 || ys[i] - ys[i + 1] <= 0) continue;
            addQuad(tex, texKey, false, nullptr, W, H, m, vp, xs[j], ys[i + 1], xs[j + 1], ys[i], col, &src);
        }
}

// Plays one command. clip must be the clip rectangle already set on the renderer, as the software
// path below cuts by it instead of leaving that to SDL.
void Renderer::submit(const DrawCmd& c, const SDL_Rect& clip) {
    switch (c.kind) {
        case DrawCmd::Fill:
            SDL_SetRenderDrawBlendMode(renderer_, c.blend);
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectF(renderer_, &c.dst);
            break;
        case DrawCmd::Copy:
        case DrawCmd::CopyEx:
            SDL_SetTextureBlendMode(c.tex, c.blend);
            // Tint and blend mode live in the texture, which several commands may share with other
            // colours, so they are set for each copy.
            SDL_SetTextureColorMod(c.tex, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.tex, c.color.a);
            if (c.kind == DrawCmd::Copy && software_) {
                // SDL's software blitter maps a clipped, stretched copy back to
                // whole source pixels and drops it when that leaves none (a
                // one-pixel middle cut by the clip). Such copies (fills,
                // scalable pictures' edges) are uniform along the stretch, so
                // the clip is applied here, keeping at least one source pixel.
                SDL_Rect src = c.src;
                // A source width of zero stands for the whole texture, so its real size is looked
                // up before any arithmetic.
                if (src.w <= 0) SDL_QueryTexture(c.tex, nullptr, nullptr, &src.w, &src.h);
                // The casts lose nothing, as with a software renderer addQuad gives a plain copy
                // whole pixels in each of its branches.
                const SDL_Rect dst{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                                   static_cast<int>(c.dst.h)};
                SDL_Rect cut;
                // An unstretched copy, or one wholly outside the clip, skips this block and goes
                // through the ordinary call below.
                if ((dst.w != src.w || dst.h != src.h) && dst.w > 0 && dst.h > 0 &&
                    SDL_IntersectRect(&dst, &clip, &cut)) {
                    auto part = [](int s0, int sLen, int d0, int dLen, int c0, int cLen, int& outStart, int& outLen) {
                        if (dLen == sLen) {  // not stretched this way: exact
                            outStart = s0 + (c0 - d0);
                            outLen = cLen;
                            return;
                        }
                        // Source pixels per target pixel. With 4 source pixels over 10 and the
                        // clip keeping target pixels 6 and 7, k is 0.4, so a is floor(2.4) = 2 and
                        // b is ceil(3.2) = 4: source pixels 2 and 3 are used.
                        const double k = static_cast<double>(sLen) / dLen;
                        int a = s0 + static_cast<int>(std::floor((c0 - d0) * k));
                        int b = s0 + static_cast<int>(std::ceil((c0 + cLen - d0) * k));
                        // The start is held to the last source pixel at most and the end to at
                        // least one beyond the start, in that order, so one pixel is always left.
                        // sLen must be at least 1.
                        a = std::clamp(a, s0, s0 + sLen - 1);
                        b = std::clamp(b, a + 1, s0 + sLen);
                        outStart = a;
                        outLen = b - a;
                    };
                    SDL_Rect s2;
                    part(src.x, src.w, dst.x, dst.w, cut.x, cut.w, s2.x, s2.w);
                    part(src.y, src.h, dst.y, dst.h, cut.y, cut.h, s2.y, s2.h);
                    SDL_RenderCopy(renderer_, c.tex, &s2, &cut);
                    break;
                }
            }
            if (c.kind == DrawCmd::Copy)
                SDL_RenderCopyF(renderer_, c.tex, c.src.w > 0 ? &c.src : nullptr, &c.dst);
            else
                SDL_RenderCopyExF(renderer_, c.tex, c.src.w > 0 ? &c.src : nullptr, &c.dst, c.angle, nullptr, c.flip);
            break;
        case DrawCmd::Geometry: {
            if (c.tex) {
                SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
                // The tint is in the vertex colours here, so the one an earlier copy left on the
                // shared texture is reset.
                SDL_SetTextureColorMod(c.tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(c.tex, 255);
            }
            // Two triangles that share the diagonal from top left to bottom right.
            static const int idx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer_, c.tex, c.v, 4, idx, 6);
            break;
        }
    }
}

namespace {

// collect and sign both use this one limit, so they leave out the same subtrees. With different
// limits a visible change could be missing from the signature.
bool hidden(float alpha) { return alpha <= 0.001f; }

}  // namespace

namespace {
// Every world counts its own tree's versions: an index is good only in the
// world it was made in, which this token tells apart.
struct IndexedWorld {
    // The character is never read; only ownership is compared, so a new world at the address of an
    // old one is still told apart.
    std::shared_ptr<const char> token = std::make_shared<const char>('w');
};
}  // namespace

// Flattens the tree depth first into nodes_, each with a run of parts_, and rebuilds only for
// another world or new tree or order versions. end is one past a node's subtree: a root with two
// childless children gives ends 3, 2 and 3, so setting i to end skips everything below a node.
void Renderer::index() {
    const uint64_t tree = eng::detail::treeVersion(), order = eng::detail::drawOrderVersion();
    const auto& token = eng::World::current().get<IndexedWorld>().token;
    const bool sameWorld = !world_.expired() && !world_.owner_before(token) && !token.owner_before(world_);
    if (indexed_ && sameWorld && tree == indexedTree_ && order == indexedOrder_) return;
    world_ = token;
    nodes_.clear();
    parts_.clear();
    auto add = [this](auto& self, GameObject& g, uint32_t parent) -> void {
        const auto at = static_cast<uint32_t>(nodes_.size());
        Node n{&g, parent, 0, static_cast<uint32_t>(parts_.size()), 0};
        for (const auto& c : g.components()) {
            eng::Component* raw = c.get();
            if (eng::detail::componentCast<eng::CanvasGroup>(raw))
                parts_.push_back({raw, nullptr, Part::Group});
            else if (eng::detail::componentCast<eng::Image>(raw))
                parts_.push_back({raw, nullptr, Part::Picture});
            else if (eng::detail::componentCast<eng::Text>(raw))
                parts_.push_back({raw, nullptr, Part::Label});
            // Tested apart from the chain above, so a component can be entered as a control as
            // well as under another kind.
            if (const auto* s = eng::detail::componentCast<eng::Selectable>(raw))
                parts_.push_back({raw, s, Part::Control});
        }
        n.partCount = static_cast<uint32_t>(parts_.size()) - n.firstPart;
        nodes_.push_back(n);
        // Children follow only when the node's own parts are all in, which keeps those parts one
        // unbroken run.
        for (const auto& child : g.children()) self(self, *child, at);
        // Written through the index, since the recursion may have grown nodes_ and moved its
        // elements.
        nodes_[at].end = static_cast<uint32_t>(nodes_.size());
    };
    for (GameObject* root : eng::detail::rootsInDrawOrder()) add(add, *root, kNoParent);
    // Kept parallel to nodes_. Entries of skipped nodes are left stale, but nothing reads them, as
    // their children are skipped as well.
    looks_.resize(nodes_.size());
    mats_.resize(nodes_.size());
    indexedTree_ = tree;
    indexedOrder_ = order;
    indexed_ = true;
    // The signature only compares objects within one shape of the tree, so a rebuild has to count
    // as a change by itself.
    sig_.changed = true;
}

// As the object's components say: the first enabled Image and Text; the
// enabled groups' opacity times the parent's; controls dimmed while they
// cannot be used (not interactable, or under a group that is not, as told
// by the first group of each object up to the root).
Renderer::Look Renderer::look(const Node& n, const Look* up) const {
    Look lk;
    lk.alpha = up ? up->alpha : 1.f;
    lk.blocked = up && up->blocked;
    bool firstGroup = true, control = false, stuck = false;
    for (uint32_t k = n.firstPart; k < n.firstPart + n.partCount; ++k) {
        const Part& part = parts_[k];
        if (part.c->destroyed()) continue;
        const bool on = part.c->enabled();
        switch (part.kind) {
            case Part::Group: {
                const auto* cg = static_cast<const eng::CanvasGroup*>(part.c);
                if (on) lk.alpha *= std::clamp(cg->alpha, 0.f, 1.f);
                if (firstGroup && on && !cg->interactable) lk.blocked = true;
                // Cleared even for a disabled group: the first one left uses up the turn, and a
                // second group on the same object can fade it but not block it.
                firstGroup = false;
                break;
            }
            case Part::Picture:
                if (on && !lk.image) lk.image = static_cast<eng::Image*>(part.c);
                break;
            case Part::Label:
                if (on && !lk.label) lk.label = static_cast<eng::Text*>(part.c);
                break;
            case Part::Control:
                control = true;
                if (!part.control->interactable) stuck = true;
                break;
        }
    }
    // Decided after the loop, because a blocking group may come later in the component list than
    // the control it affects.
    lk.dimmed = control && (stuck || lk.blocked);
    return lk;
}

// Walks the index in order, so parents paint before their children and children cover them. looks_
// and mats_ are filled on the way, for the children to read.
void Renderer::collect(const Viewport& vp) {
    for (uint32_t i = 0; i < nodes_.size();) {
        const Node& n = nodes_[i];
        GameObject& g = *n.g;
        if (!g.activeSelf() || g.destroyed()) {
            i = n.end;
            continue;
        }
        const bool root = n.parent == kNoParent;
        const Look& lk = looks_[i] = look(n, root ? nullptr : &looks_[n.parent]);
        mats_[i] = (root ? Mat{} : mats_[n.parent]) * Mat::trs(g);
        if (hidden(lk.alpha)) {  // nothing below can show
            i = n.end;
            continue;
        }
        draw(g, lk, mats_[i], vp);
        ++i;
    }
}

void Renderer::draw(const GameObject& g, const Look& lk, const Mat& m, const Viewport& vp) {
    eng::Image* image = lk.image;
    eng::Text* label = lk.label;
    const float alpha = lk.alpha;
    float hw = g.size.x / 2, hh = g.size.y / 2;
    if (image && g.size.x != 0 && g.size.y != 0) {
        eng::Color c = image->color;
        // Dimming darkens the colour and roughly halves the opacity; it is done before the group's
        // alpha is multiplied in.
        if (lk.dimmed) c = {c.r * 200 / 255.f, c.g * 200 / 255.f, c.b * 200 / 255.f, c.a * 128 / 255.f};
        float a = c.a * alpha;
        if (a > 0.001f) {
            bool opaque = false;
            // Null does not end the drawing: addQuad then fills the rectangle with the image's
            // colour.
            SDL_Texture* tex = texture(image->sprite, &opaque);
            float x0 = -hw, x1 = hw, y0 = -hh, y1 = hh;
            if (tex && image->preserveAspect) {
                // Shrinks the longer side around the centre. A 200 x 100 picture in a 100 x 100
                // object has pa 2 against ra 1, so y1 becomes 50 / 2 = 25 and the picture shows at
                // 100 x 50.
                float pa = static_cast<float>(image->sprite->width()) / image->sprite->height();
                float ra = g.size.x / g.size.y;
                if (pa > ra) {
                    y1 = hw / pa;
                    y0 = -y1;
                } else {
                    x1 = hh * pa;
                    x0 = -x1;
                }
            }
            // Must come after the call to texture, which has made or renewed the entry this serial
            // is read from.
            uint64_t key = tex ? textures_[image->sprite.get()].serial : 0;
            int tw = tex ? image->sprite->width() : 0, th = tex ? image->sprite->height() : 0;
            const SDL_Color col{to8(c.r), to8(c.g), to8(c.b), to8(a)};
            if (tex && image->sprite->slice.any())
                addSliced(tex, key, *image->sprite, m, vp, x0, y0, x1, y1, col);
            else
                addQuad(tex, key, opaque, tex ? &image->sprite : nullptr, tw, th, m, vp, x0, y0, x1, y1, col);
        }
    }
    if (label && !label->text.empty() && label->fontSize > 0) {
        float a = label->color.a * alpha;
        // Rasterise at the on-screen size; the object's own scale is quantised
        // so that a scaling animation does not render a new texture per frame.
        float s = m.axisScale();
        if (a > 0.001f && s > 0.01f) {
            // Rounded to quarters: a scale of 1.1 gives 1, and 1.2 gives 1.25. Between two steps
            // the same texture is stretched a little by the quad's own matrix.
            float q = std::clamp(std::round(s * 4) / 4, 0.25f, 8.f);
            float pxPerUnit = vp.scale * q;
            // A label that must fit its width may be drawn smaller or cut short.
            eng::TextMetrics::Fitted fitted;
            if (label->minFontSize > 0) fitted = eng::TextMetrics::fit(*label, g.size.x);
            const std::string& shown = label->minFontSize > 0 ? fitted.text : label->text;
            const int size = label->minFontSize > 0 ? fitted.fontSize : label->fontSize;
            // A text that fit has altered is drawn plain, even if the label asks for rich text.
            const bool rich = label->richText && (label->minFontSize <= 0 || shown == label->text);
            int px = std::max(1, roundToInt(size * pxPerUnit));
            int wrapPx = label->wrap ? std::max(1, roundToInt(g.size.x * pxPerUnit)) : 0;
            eng::Color tc = label->color;
            // Drawn at full opacity, with the real alpha put in the quad's tint further down, so a
            // fading label keeps using one cached texture.
            TextTexture t = text_.get(shown, label->font, px, {to8(tc.r), to8(tc.g), to8(tc.b), 255}, wrapPx,
                                      label->align, rich);
            if (t.texture) {
                // Back to design units by the same factor the text was rasterised with; the matrix
                // then applies the exact scale, not the rounded one.
                float w = t.w / pxPerUnit, h = t.h / pxPerUnit;
                float x0 = label->align == eng::TextAlign::Left    ? -hw
                           : label->align == eng::TextAlign::Right ? hw - w
                                                                   : -w / 2;
                addQuad(t.texture, t.serial, false, nullptr, t.w, t.h, m, vp, x0, -h / 2, x0 + w, h / 2,
                        {255, 255, 255, to8(a)});
            }
        }
    }
}

// Must cover each pixel a command may touch: drawFrame erases and redraws only inside such
// rectangles, and one that is too small would leave old pixels behind.
SDL_Rect Renderer::bounds(const DrawCmd& c) {
    float x0, y0, x1, y1;
    if (c.kind == DrawCmd::Geometry) {
        x0 = x1 = c.v[0].position.x;
        y0 = y1 = c.v[0].position.y;
        for (const auto& v : c.v) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
    } else if (c.angle != 0) {
        float cx = c.dst.x + c.dst.w / 2, cy = c.dst.y + c.dst.h / 2;
        // Half the diagonal is the farthest a corner can get from the centre, so this square holds
        // the rectangle at any angle.
        float r = length(c.dst.w, c.dst.h) / 2;
        x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
    } else {
        x0 = c.dst.x, y0 = c.dst.y, x1 = c.dst.x + c.dst.w, y1 = c.dst.y + c.dst.h;
    }
    // Two spare pixels on each side allow for rounding and filtering. A span from 10.3 to 20.6
    // becomes 8 to 23.
    int ix = static_cast<int>(std::floor(x0)) - 2, iy = static_cast<int>(std::floor(y0)) - 2;
    return {ix, iy, static_cast<int>(std::ceil(x1)) + 2 - ix, static_cast<int>(std::ceil(y1)) + 2 - iy};
}

// Compares the two lists position by position and returns one rectangle around all differences.
// Two small changes in opposite corners therefore cost nearly the whole area. Lists of different
// length no longer pair up, so they ask for a whole redraw.
Renderer::Region Renderer::changedRegion(const std::vector<DrawCmd>& before, const std::vector<DrawCmd>& now,
                                         const SDL_Rect& area) {
    Region out;
    if (before.size() != now.size()) return out;  // Whole
    SDL_Rect acc{};
    bool any = false;
    auto unite = [&](const SDL_Rect& r) {
        if (!any) {
            acc = r;
            any = true;
        } else {
            SDL_UnionRect(&acc, &r, &acc);
        }
    };
    for (size_t i = 0; i < now.size(); ++i)
        if (!(now[i] == before[i])) {
            // Both places count: the new one has to be painted, and the old one has to be cleared
            // of what was there.
            unite(bounds(now[i]));
            unite(bounds(before[i]));
        }
    SDL_Rect clipped{};
    if (!any || !SDL_IntersectRect(&acc, &area, &clipped)) {
        out.kind = Region::Nothing;
        return out;
    }
    out.kind = Region::Part;
    out.rect = clipped;
    return out;
}

// Cuts r to the output in place. When nothing is left, r becomes all zeros and the result is
// false; a negative output size counts as zero.
bool clipToOutput(SDL_Rect& r, int w, int h) {
    const SDL_Rect out{0, 0, std::max(w, 0), std::max(h, 0)};
    SDL_Rect clipped{};
    if (r.w <= 0 || r.h <= 0 || !SDL_IntersectRect(&r, &out, &clipped)) {
        r = {0, 0, 0, 0};
        return false;
    }
    r = clipped;
    return true;
}

namespace {

// Compares floats by their exact bits. 0 and -0 then count as different, which at worst costs a
// needless pass, while a NaN equals itself and does not force one each frame.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Marks of the signature: with the shape of the tree unchanged, two equal
// signatures describe the same objects showing the same things.
enum Mark : uint32_t { Skipped, Shown, NoImage, WithImage, NoLabel, WithLabel, NoPicture, WithPicture };

}  // namespace

// Each shown picture takes the next slot in pictures and alive, compared with what the slot held
// last time. The weak pointer tells when a new picture has taken a dead one's address, without
// keeping any picture alive.
void Renderer::signPicture(const eng::Sprite& sprite) {
    auto& w = sig_.words;
    if (!sprite) {
        w.push_back(NoPicture);
        return;
    }
    w.push_back(WithPicture);
    const size_t k = sig_.pictureCount++;
    if (k == sig_.pictures.size()) {
        sig_.pictures.push_back(sprite.get());
        sig_.alive.emplace_back(sprite);
        sig_.changed = true;
    } else if (sig_.pictures[k] != sprite.get() || sig_.alive[k].expired()) {
        sig_.pictures[k] = sprite.get();
        sig_.alive[k] = sprite;
        sig_.changed = true;
    }
    const uint64_t v = sprite->version();
    w.push_back(static_cast<uint32_t>(v));
    w.push_back(static_cast<uint32_t>(v >> 32));
    // A picture still to be drawn is not drawn here: it is the next pass
    // that draws it, and then its size is known.
    if (sprite->pending()) {
        // This word turns from 1 to 0 once the picture has been drawn, so the signature changes
        // then.
        w.push_back(1);
        return;
    }
    w.push_back(0);
    const eng::Slice& s = sprite->slice;
    for (int x : {sprite->width(), sprite->height(), s.left, s.top, s.right, s.bottom})
        w.push_back(static_cast<uint32_t>(x));
}

// Strings stay outside the words and are copied only when they differ, so a frame with unchanged
// texts copies none.
void Renderer::signText(const std::string& text) {
    const size_t k = sig_.textCount++;
    if (k == sig_.texts.size()) {
        sig_.texts.push_back(text);
        sig_.changed = true;
    } else if (sig_.texts[k] != text) {
        sig_.texts[k] = text;
        sig_.changed = true;
    }
}

// Writes down everything draw reads, with the same skip tests as collect. A property that draw
// uses but this leaves out could change without the screen following, so the two must be kept in
// step.
void Renderer::sign() {
    // Between two frames the objects leave the caches: asking for the
    // objects a few nodes ahead lets their loads overlap instead of
    // waiting for each in turn.
    constexpr uint32_t kAhead = 6;
    auto fetchAhead = [this](uint32_t i) {
        if (i >= nodes_.size()) return;
        const Node& n = nodes_[i];
        __builtin_prefetch(&n.g->localPosition);
        __builtin_prefetch(&n.g->size + 2);
        for (uint32_t k = n.firstPart; k < n.firstPart + n.partCount; ++k) {
            __builtin_prefetch(parts_[k].c);
            __builtin_prefetch(reinterpret_cast<const char*>(parts_[k].c) + 64);
        }
    };
    for (uint32_t k = 0; k < kAhead; ++k) fetchAhead(k);
    auto& w = sig_.words;
    for (uint32_t i = 0; i < nodes_.size();) {
        // Jumping over a subtree can leave the next few nodes unfetched. That costs time only,
        // since a prefetch is just a hint.
        fetchAhead(i + kAhead);
        const Node& n = nodes_[i];
        const GameObject& g = *n.g;
        if (!g.activeSelf() || g.destroyed()) {
            w.push_back(Skipped);
            i = n.end;
            continue;
        }
        w.push_back(Shown);
        const eng::Vec3 &p = g.localPosition, &s = g.localScale;
        const eng::Quat& q = g.localRotation;
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z, g.size.x, g.size.y}) w.push_back(bits(f));
        // Stored as well as signed, because the children further on take their opacity and
        // blocking from it.
        const Look& lk = looks_[i] = look(n, n.parent == kNoParent ? nullptr : &looks_[n.parent]);
        // Written before the hidden test, so an object that fades back in changes the signature.
        w.push_back(bits(lk.alpha));
        if (hidden(lk.alpha)) {
            i = n.end;
            continue;
        }
        if (const eng::Image* im = lk.image; im && g.size.x != 0 && g.size.y != 0) {
            w.push_back(WithImage);
            for (float f : {im->color.r, im->color.g, im->color.b, im->color.a}) w.push_back(bits(f));
            w.push_back((lk.dimmed ? 1u : 0u) | (im->preserveAspect ? 2u : 0u));
            signPicture(im->sprite);
        } else {
            w.push_back(NoImage);
        }
        if (const eng::Text* t = lk.label) {
            w.push_back(WithLabel);
            w.push_back(static_cast<uint32_t>(t->font));
            w.push_back(static_cast<uint32_t>(t->fontSize));
            w.push_back(static_cast<uint32_t>(t->minFontSize));
            w.push_back(static_cast<uint32_t>(t->align) | (t->richText ? 16u : 0u) | (t->wrap ? 32u : 0u));
            for (float f : {t->color.r, t->color.g, t->color.b, t->color.a}) w.push_back(bits(f));
            signText(t->text);
        } else {
            w.push_back(NoLabel);
        }
        ++i;
    }
}

// Compares with the signature of the previous call, whether or not that one led to drawing, and
// then stores the new one. It must run once per frame.
bool Renderer::signatureChanged() {
    sig_.words.clear();
    sig_.textCount = sig_.pictureCount = 0;
    // Cleared before index and sign run, as either may set it.
    sig_.changed = false;
    index();  // a new shape of the tree counts as a change
    sign();
    // Texts or pictures fewer than last time show in the words as well.
    sig_.texts.resize(sig_.textCount);
    sig_.pictures.resize(sig_.pictureCount);
    sig_.alive.resize(sig_.pictureCount);
    const bool changed = sig_.changed || sig_.words != sig_.last;
    // The new words become the ones to compare with next time, and the old buffer is reused
    // without a fresh allocation.
    std::swap(sig_.words, sig_.last);
    return changed;
}

// Returns whether anything was painted. Given changed, it may repaint just a part and reports the
// rectangle there; without it the caller cannot learn of a part, so a redraw covers the whole
// output. force skips every shortcut.
bool Renderer::drawFrame(const Viewport& vp, bool force, SDL_Rect* changed) {
    // Moved on before anything is collected, so that scaled copies used now carry a newer stamp
    // than those of earlier frames.
    ++frame_;
    if (++framesSinceSweep_ >= 60) {
        // Only pictures that no longer exist go, so nothing drawn does.
        framesSinceSweep_ = 0;
        sweep();
    }
    // False until the first frame is drawn. The signature stands first in the test below, so it is
    // renewed on forced frames and after a change of view too.
    bool sameView = haveDrawn_ && vp.outW == drawnVp_.outW && vp.outH == drawnVp_.outH && vp.scale == drawnVp_.scale &&
                    vp.offsetX == drawnVp_.offsetX && vp.offsetY == drawnVp_.offsetY;
    // Nothing the draw list is made of changed: the list would be the same.
    if (!signatureChanged() && !force && sameView) return false;
    cmds_.clear();
    text_.beginFrame();
    collect(vp);
    // A changed signature can still give the same commands: a colour going from 0.5 to 0.501 is
    // 128 both times.
    if (!force && sameView && cmds_ == drawn_) return false;

    SDL_Rect area{vp.areaX(), vp.areaY(), vp.areaW(), vp.areaH()};
    SDL_Rect region{0, 0, vp.outW, vp.outH};
    bool partial = false;
    if (changed && !force && sameView) {
        // Redraw only where the changed commands were and are.
        Region r = changedRegion(drawn_, cmds_, area);
        // The new list still becomes the drawn one, so the next comparison starts from the present
        // positions.
        if (r.kind == Region::Nothing) {
            // Every change lies outside the picture (something flying off
            // screen): the pixels on screen are still right.
            std::swap(drawn_, cmds_);
            return false;
        }
        if (r.kind == Region::Part) {
            region = r.rect;
            partial = true;
        }
    }
    // Without blending, the black replaces what was there, alpha included.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (partial) {
        // Stays in force for the commands below, so an object that reaches beyond the region is
        // repainted only inside it.
        SDL_RenderSetClipRect(renderer_, &region);
        SDL_RenderFillRect(renderer_, &region);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        // Blackens the whole output, with any bands around the area; only then is the clip set
        // that keeps objects out of those bands.
        SDL_RenderClear(renderer_);
        SDL_RenderSetClipRect(renderer_, &area);
    }
    SDL_Rect clip = partial ? region : area;
    for (const DrawCmd& c : cmds_) {
        SDL_Rect b = bounds(c);
        // Every command that touches the clip is played in order, not just the changed ones, as
        // the black fill has erased all of them there.
        if (SDL_HasIntersection(&b, &clip)) submit(c, clip);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (changed) *changed = region;
    std::swap(drawn_, cmds_);
    drawnVp_ = vp;
    haveDrawn_ = true;
    return true;
}

struct Offscreen::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sw = nullptr;
    std::unique_ptr<Renderer> renderer;
    ~Impl() {
        // Textures go before the SDL renderer that made them, and that goes before the surface it
        // draws into.
        renderer.reset();
        if (sw) SDL_DestroyRenderer(sw);
        if (surface) SDL_FreeSurface(surface);
    }
};

// Sizes below 1 are raised to 1. A failure is logged and leaves renderer null, after which the
// other methods do nothing or return null or zero.
Offscreen::Offscreen(int w, int h) : impl_(std::make_unique<Impl>()), w_(std::max(w, 1)), h_(std::max(h, 1)) {
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!impl_->surface) {
        eng::Log::error(std::string("Picture for drawing could not be made: ") + SDL_GetError());
        return;
    }
    impl_->sw = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->sw) {
        eng::Log::error(std::string("Software renderer could not start: ") + SDL_GetError());
        return;
    }
    impl_->renderer = std::make_unique<Renderer>(impl_->sw);
}

// Defined here because Impl is a complete type only in this place, which its unique_ptr needs to
// delete it.
Offscreen::~Offscreen() = default;

// The renderer is made last, so having it means the surface and the SDL renderer exist too.
bool Offscreen::ok() const { return impl_->renderer != nullptr; }

void Offscreen::draw() {
    if (!ok()) return;
    impl_->renderer->drawFrame(fitDesign(w_, h_));
    // SDL may queue commands; the flush makes sure the pixels are in the surface before picture
    // reads them.
    SDL_RenderFlush(impl_->sw);
}

std::shared_ptr<eng::Picture> Offscreen::picture() const {
    if (!ok()) return nullptr;
    auto pic = std::make_shared<eng::Picture>(w_, h_);
    pic->name = "screenshot";
    SDL_Surface* s = impl_->surface;
    SDL_LockSurface(s);
    for (int y = 0; y < h_; ++y) {
        // Rows are found by the surface's pitch, which may be larger than four bytes per pixel
        // times the width.
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w_; ++x) {
            const Uint8* p = row + x * 4;
            // RGBA32 stores red, green, blue and alpha in this byte order on any machine. Alpha is
            // set to 255, so the picture is opaque whatever blending left there.
            pic->at(x, y) = {p[0], p[1], p[2], 255};
        }
    }
    SDL_UnlockSurface(s);
    return pic;
}

size_t Offscreen::textureCount() const { return ok() ? impl_->renderer->textureCount() : 0; }
size_t Offscreen::textCacheSize() const { return ok() ? impl_->renderer->text().size() : 0; }
void Offscreen::clearTextCache() {
    if (ok()) impl_->renderer->text().clear();
}

// Sets up surface, renderer and caches for one picture and frees them on return; for several
// pictures, one Offscreen kept by the caller can reuse its textures.
std::shared_ptr<eng::Picture> renderToPicture(int w, int h) {
    Offscreen off(w, h);
    if (!off.ok()) return nullptr;
    off.draw();
    return off.picture();
}

// False when the picture could not be drawn, in which case nothing is written, or when saving it
// failed.
bool saveScreenshot(const std::string& path, int w, int h) {
    auto pic = renderToPicture(w, h);
    return pic && eng::savePng(*pic, path);
}

}  // namespace render
