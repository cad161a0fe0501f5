#pragma once
// Mapping between the 1280x720 design space (origin at the centre, y up) and
// the pixels of a window (origin at the top left, y down). The design space
// is scaled to fit the window and centred; the rest is letterbox.
#include "engine/Math.h"

namespace render {

struct Viewport {
    int outW = 1280, outH = 720;     // output size in pixels
    float scale = 1;                 // pixels per design unit
    float offsetX = 0, offsetY = 0;  // top left corner of the design area in pixels

    // The design area in pixels (whole pixels, for clipping).
    int areaX() const;
    int areaY() const;
    int areaW() const;
    int areaH() const;

    eng::Vec2 toPixels(eng::Vec2 design) const {
        return {offsetX + (design.x + eng::kDesignWidth / 2) * scale,
                offsetY + (eng::kDesignHeight / 2 - design.y) * scale};
    }
    eng::Vec2 toDesign(eng::Vec2 pixel) const {
        float s = scale > 0 ? scale : 1;
        return {(pixel.x - offsetX) / s - eng::kDesignWidth / 2, eng::kDesignHeight / 2 - (pixel.y - offsetY) / s};
    }
};

// The largest design area that fits outW x outH pixels, centred.
Viewport fitDesign(int outW, int outH);

// A mouse position in window coordinates (points, which differ from pixels on
// high-density screens) to design coordinates.
eng::Vec2 windowToDesign(const Viewport& vp, eng::Vec2 windowPoint, int windowW, int windowH);

}  // namespace render
