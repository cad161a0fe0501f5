/*
 * Fits the design space into an output of another shape with one scale for both axes, so nothing
 * is stretched, and converts mouse positions back through that same fit.
 */
#include "render/Viewport.h"

#include <algorithm>
#include <cmath>

namespace render {

Viewport fitDesign(int outW, int outH) {
    Viewport vp;
    vp.outW = std::max(outW, 1);
    vp.outH = std::max(outH, 1);
    // The tighter axis decides: 1920x1200 gives min(1.5, 1.67) = 1.5, leaving bars of 60 pixels
    // above and below.
    vp.scale = std::min(vp.outW / eng::kDesignWidth, vp.outH / eng::kDesignHeight);
    vp.offsetX = std::floor((vp.outW - eng::kDesignWidth * vp.scale) / 2);
    vp.offsetY = std::floor((vp.outH - eng::kDesignHeight * vp.scale) / 2);
    return vp;
}

int Viewport::areaX() const { return static_cast<int>(std::lround(offsetX)); }
int Viewport::areaY() const { return static_cast<int>(std::lround(offsetY)); }
int Viewport::areaW() const {
    // Offset and size are rounded separately, so their sum is capped at the output edge.
    return std::min(outW - areaX(), static_cast<int>(std::lround(eng::kDesignWidth * scale)));
}
int Viewport::areaH() const {
    return std::min(outH - areaY(), static_cast<int>(std::lround(eng::kDesignHeight * scale)));
}

eng::Vec2 windowToDesign(const Viewport& vp, eng::Vec2 p, int windowW, int windowH) {
    float sx = windowW > 0 ? static_cast<float>(vp.outW) / windowW : 1.f;
    float sy = windowH > 0 ? static_cast<float>(vp.outH) / windowH : 1.f;
    return vp.toDesign({p.x * sx, p.y * sy});
}

}  // namespace render
