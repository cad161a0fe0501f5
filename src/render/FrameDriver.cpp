/*
 * Blocks its caller, running frames back to back; any waiting happens inside frame().
 */
#include "render/FrameDriver.h"

namespace render {

int driveFrames(const std::function<bool()>& frame, const std::function<int()>& finish) {
    while (frame()) {
    }
    return finish();
}

bool framesPacedByHost() { return false; }

}  // namespace render
