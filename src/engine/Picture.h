#pragma once
// A picture: straight-alpha RGBA8 pixels in memory. Sprites shown by the UI
// are shared pictures; the renderer uploads each one once per version.
//
// A deferred picture (Picture::deferred) knows only its name until its size
// or pixels are first read: then its drawing runs, once. A run that never
// draws (headless, tests of the rules) never pays for its pictures. Pictures
// are read on the main thread.
//
// A picture may be scalable: its `slice` margins (in pixels) stay as they
// are while the middle stretches, so one small picture serves a panel of any
// size (see Renderer).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// Margins of a scalable picture, in pixels; all zero for an ordinary one.
struct Slice {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
    bool operator==(const Slice&) const = default;
};

class Picture {
public:
    Picture() = default;
    Picture(int w, int h, Rgba fill = {0, 0, 0, 0}) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}
    // A copy has the pixels (a deferred original is drawn first).
    Picture(const Picture& o) : name(o.name), slice(o.slice) {
        o.ensure();
        w_ = o.w_;
        h_ = o.h_;
        px_ = o.px_;
        version_ = o.version_;
    }
    Picture& operator=(const Picture& o) {
        if (this != &o) *this = Picture(o);
        return *this;
    }
    Picture(Picture&&) noexcept = default;
    Picture& operator=(Picture&&) noexcept = default;

    // A picture drawn by `draw` on the first read of its size or pixels.
    static std::shared_ptr<Picture> deferred(std::string name, std::function<Picture()> draw) {
        auto p = std::make_shared<Picture>();
        p->name = std::move(name);
        p->draw_ = std::move(draw);
        return p;
    }
    // True while a deferred picture has not been drawn yet.
    bool pending() const { return static_cast<bool>(draw_); }

    int width() const { return ensure().w_; }
    int height() const { return ensure().h_; }
    bool empty() const { return ensure().w_ <= 0 || h_ <= 0; }
    Rgba& at(int x, int y) { return ensure().px_[static_cast<size_t>(y) * w_ + x]; }
    const Rgba& at(int x, int y) const { return ensure().px_[static_cast<size_t>(y) * w_ + x]; }
    Rgba* data() { return ensure().px_.data(); }
    const Rgba* data() const { return ensure().px_.data(); }

    // Bumped by code that changes the pixels after the picture was first shown.
    uint64_t version() const { return version_; }
    void touch() { ++version_; }

    std::string name;  // for diagnostics and tests
    Slice slice;

private:
    Picture& ensure() const {
        auto* self = const_cast<Picture*>(this);
        if (draw_) {
            auto draw = std::move(self->draw_);
            self->draw_ = nullptr;
            Picture drawn = draw();
            self->w_ = drawn.w_;
            self->h_ = drawn.h_;
            self->px_ = std::move(drawn.px_);
            if (drawn.slice.any()) self->slice = drawn.slice;
        }
        return *self;
    }

    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
    uint64_t version_ = 0;
    std::function<Picture()> draw_;
};

using Sprite = std::shared_ptr<const Picture>;

}  // namespace eng
