#pragma once
// Frame time. Game time is scaled by the time scale (0 = paused); real time
// is not. In fixed-step mode (tests, headless runs) both advance by exactly
// the step each frame, so every wait is deterministic.
namespace eng {

class Time {
public:
    static float deltaTime() { return static_cast<float>(delta_ * timeScale_); }
    static float unscaledDeltaTime() { return static_cast<float>(delta_); }
    static double time() { return time_; }                    // scaled, since start
    static double realtimeSinceStartup() { return realtime_; }  // unscaled
    static float timeScale() { return timeScale_; }
    static void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static long frameCount() { return frame_; }

    // Called by the engine at the start of every frame.
    static void advance(double realDelta) {
        delta_ = realDelta;
        time_ += realDelta * timeScale_;
        realtime_ += realDelta;
        ++frame_;
    }
    static void reset() {
        delta_ = 0;
        time_ = 0;
        realtime_ = 0;
        timeScale_ = 1;
        frame_ = 0;
    }

private:
    static inline double delta_ = 0;
    static inline double time_ = 0;
    static inline double realtime_ = 0;
    static inline float timeScale_ = 1;
    static inline long frame_ = 0;
};

}  // namespace eng
