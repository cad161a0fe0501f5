// The windowed frame pace: the display's rate (at most 60) while something
// moves, the engine's target rate while nothing changes, never faster than
// the display.
#include <gtest/gtest.h>

#include "render/FramePacing.h"

namespace {

TEST(FramePacingTest, MotionAtTheDisplaysRateCappedAtSixtyAndRestAtTheTargetRate) {
    struct Case {
        int target, display;
        bool moving;
        double fps;
    };
    const Case cases[] = {
        {15, 60, true, 60},  {15, 144, true, 60}, {15, 50, true, 50}, {15, 0, true, 60},
        {15, 60, false, 15}, {15, 0, false, 15},  {60, 30, false, 30}, {0, 60, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(render::framePeriod(c.target, c.display, c.moving), 1.0 / c.fps)
            << c.target << " fps asked, display " << c.display << (c.moving ? ", moving" : ", still");
}

}  // namespace
