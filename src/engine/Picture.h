#pragma once
// A picture: straight-alpha RGBA8 pixels in memory. Sprites shown by the UI
// are shared pictures; the renderer uploads each one once per version.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

class Picture {
public:
    Picture() = default;
    Picture(int w, int h, Rgba fill = {0, 0, 0, 0}) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ <= 0 || h_ <= 0; }
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    Rgba* data() { return px_.data(); }
    const Rgba* data() const { return px_.data(); }

    // Bumped by code that changes the pixels after the picture was first shown.
    uint64_t version() const { return version_; }
    void touch() { ++version_; }

    std::string name;  // for diagnostics and tests

private:
    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
    uint64_t version_ = 0;
};

using Sprite = std::shared_ptr<const Picture>;

}  // namespace eng
