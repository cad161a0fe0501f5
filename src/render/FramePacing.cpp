/*
 * Computes the wait between frames; a failed display query gives 0, which selects the 60 fps cap.
 */
#include "render/FramePacing.h"

#include <algorithm>

namespace render {

double framePeriod(int targetFps, int displayHz, bool moving) {
    const int motion = displayHz > 0 ? std::min(displayHz, kMaxMotionFps) : kMaxMotionFps;
    // motion is at least 1, so clamp's bounds stay ordered; target 0 gives 1.0 s.
    const int idle = std::clamp(targetFps, 1, motion);
    return 1.0 / (moving ? motion : idle);
}

int displayRefreshRate(SDL_Window* window) {
    if (!window) return 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

}  // namespace render
