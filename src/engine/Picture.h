#pragma once
// A picture: straight-alpha RGBA8 pixels in memory. Sprites shown by the UI
// are shared pictures; the renderer uploads each one once per version.
//
// A deferred picture (Picture::deferred) knows only its name until its size
// or pixels are first read: then its drawing runs, once. A run that never
// draws (headless, tests of the rules) never pays for its pictures. Pictures
// are read on the main thread; a deferred picture whose drawing touches
// nothing shared (made with drawsAlone) may be drawn ahead on a thread of
// its own (drawAhead), and its first read then waits for that drawing.
//
// A picture may be scalable: its `slice` margins (in pixels) stay as they
// are while the middle stretches, so one small picture serves a panel of any
// size (see Renderer).
#include <cstdint>
#include <functional>
#include <future>
#include <system_error>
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
    // With drawsAlone, the drawing is a function of its own arguments only
    // (no fonts, no shared state) and may run on another thread.
    static std::shared_ptr<Picture> deferred(std::string name, std::function<Picture()> draw,
                                             bool drawsAlone = false) {
        auto p = std::make_shared<Picture>();
        p->name = std::move(name);
        p->draw_ = std::move(draw);
        p->drawsAlone_ = drawsAlone;
        return p;
    }
    // True while a deferred picture has not been drawn yet.
    bool pending() const { return static_cast<bool>(draw_) || ahead_; }
    // Starts the drawing of a pending picture that draws alone on a thread
    // of its own; anything else is left as it is. Nothing is lost when no
    // thread can be had: the picture is then drawn at its first read.
    void drawAhead() const {
        if (!draw_ || !drawsAlone_ || ahead_) return;
        auto* self = const_cast<Picture*>(this);
        try {
            self->ahead_ = std::make_unique<std::future<Picture>>(std::async(std::launch::async, draw_));
            self->draw_ = nullptr;
        } catch (const std::system_error&) {
        }
    }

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
        if (draw_ || ahead_) {
            Picture drawn;
            if (ahead_) {
                drawn = self->ahead_->get();
                self->ahead_.reset();
            } else {
                auto draw = std::move(self->draw_);
                self->draw_ = nullptr;
                drawn = draw();
            }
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
    std::unique_ptr<std::future<Picture>> ahead_;  // a drawing under way on another thread
    bool drawsAlone_ = false;
};

using Sprite = std::shared_ptr<const Picture>;

}  // namespace eng
