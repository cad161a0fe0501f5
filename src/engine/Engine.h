#pragma once
// The frame loop. One frame, in this fixed order:
//   1. time advances (fixed step in headless mode and tests)
//   2. input: web answers (Http::pump) and other main-thread callbacks are delivered,
//      queued pointer and key input is dispatched
//   3. start() of components that have not run yet
//   4. update() of every active, enabled component (tree order)
//   5. routines resume: game/real-time waits, next-frame waits, conditions,
//      ended routines
//   6. lateUpdate() of every active, enabled component (tree order)
//   7. layouts are rebuilt, children's first (the only time a frame lays a row
//      out by itself)
//   8. rendering (the front end's hook; nothing in headless runs)
//   9. end-of-frame routines resume
//  10. deferred destruction, then a requested scene load
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Engine {
public:
    // Ends the world's scene tree and routines and starts a fresh world
    // (World::replace): time, input, scene state and every record of the
    // game start anew. Tests call it in SetUp and TearDown.
    static void reset();
    static void frame(double deltaSeconds);
    static void runFrames(int n, double deltaSeconds = kDefaultStep);
    static void runSeconds(double seconds, double deltaSeconds = kDefaultStep);
    // Runs frames until pred() holds or maxSeconds of game time pass; returns pred().
    static bool runUntil(const std::function<bool()>& pred, double maxSeconds, double deltaSeconds = kDefaultStep);

    static constexpr double kDefaultStep = 1.0 / 15.0;

    // Frames that change nothing. After a frame in which no routine ran,
    // nothing started, no input or web answer came and no object or
    // component came or went, the frames that follow change nothing but the
    // clocks while nothing waits (input, a web answer, a start, a
    // destruction, a scene load), every active component with frame work is
    // settled (Component::frameWorkIdle) and no routine is due.
    //
    // quietFor(): how long that lasts, in seconds of real time from now: up
    // to the first timed wait's end (infinity when nothing is due at all),
    // 0 when the coming frame may change something. A front end may sleep
    // that long (its input wakes it sooner). Code that changes the scene
    // between frames runs a frame before the answer holds again.
    static double quietFor();
    // Fixed-step runs: leaves the coming frame of dt out when it would
    // change nothing, advancing only the clocks exactly as frame(dt) would,
    // and returns true; returns false, having done nothing, when the frame
    // must run (see quietFor). The same rule: whoever changed the scene
    // since the last frame calls frame() next.
    static bool skipQuietFrame(double dt);

    // Called at step 2 of every frame, after the web answers (platform callbacks).
    static void addMainThreadPump(std::function<void()> pump);
    static void setRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }

    // The world's switches.
    static void setTargetFrameRate(int fps);
    static int targetFrameRate();
    static void setKeepScreenAwake(bool on);
    static bool keepScreenAwake();
    static void setMultiTouch(bool on);

    static void quit();
    static bool quitRequested();
    // The window's close button: the close handler, when one is set, may
    // take the request (true: it asks the player first and quits, or not,
    // when answered); otherwise, or when it declines, the program quits.
    static void requestClose();
    static void setCloseHandler(std::function<bool()> handler);

    static void shutdown();

private:
    // The program's wiring (the front end's drawing, the platform's
    // callbacks), set once: not the world's.
    static inline std::function<void()> renderHook_;
    static inline std::vector<std::function<void()>> pumps_;
};

}  // namespace eng
