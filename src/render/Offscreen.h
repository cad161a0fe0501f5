#pragma once
// Drawing the scene without a window: SDL's software renderer into a picture
// in memory. Needs no display and no video driver (headless runs, tests,
// screenshots). This header does not include SDL.
#include <memory>
#include <string>

#include "engine/Picture.h"

namespace render {

class Offscreen {
public:
    explicit Offscreen(int w = 1280, int h = 720);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    bool ok() const;  // false (with a log line) when the renderer could not start
    int width() const { return w_; }
    int height() const { return h_; }

    // Draws the current scene (design space fitted and letterboxed).
    void draw();
    // The last drawing as opaque RGBA pixels.
    std::shared_ptr<eng::Picture> picture() const;

    size_t textureCount() const;
    size_t textCacheSize() const;
    void clearTextCache();  // benchmarks: measure text rendering itself

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int w_, h_;
};

// Draws the current scene once into a new w x h picture (null on failure).
std::shared_ptr<eng::Picture> renderToPicture(int w = 1280, int h = 720);
// The same, saved as a PNG file. Returns false (with a log line) on failure.
bool saveScreenshot(const std::string& path, int w = 1280, int h = 720);

}  // namespace render
