#pragma once
// Frame time. Game time is scaled by the time scale (0 = paused); real time
// is not. In fixed-step mode (tests, headless runs) both advance by exactly
// the step each frame, so every wait is deterministic. The clock is the
// world's (World::clock).
#include "engine/World.h"

namespace eng {

class Time {
public:
    static float deltaTime() { return static_cast<float>(c().delta * c().timeScale); }
    static float unscaledDeltaTime() { return static_cast<float>(c().delta); }
    static double time() { return c().time; }                    // scaled, since start
    static double realtimeSinceStartup() { return c().realtime; }  // unscaled
    static float timeScale() { return c().timeScale; }
    static void setTimeScale(float s) { c().timeScale = s < 0 ? 0 : s; }
    static long frameCount() { return c().frame; }

    // Called by the engine at the start of every frame.
    static void advance(double realDelta) {
        World::Clock& k = c();
        k.delta = realDelta;
        k.time += realDelta * k.timeScale;
        k.realtime += realDelta;
        ++k.frame;
    }
    static void reset() { c() = {}; }

private:
    static World::Clock& c() { return World::current().clock; }
};

}  // namespace eng
