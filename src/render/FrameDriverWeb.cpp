// The browser calls one frame per animation frame. The call never returns,
// and the program's stack is not kept for it: the frames own copies of what
// they use (see driveFrames' contract).
#include <emscripten.h>

#include "render/FrameDriver.h"

namespace render {
namespace {

// Frames run so far, for the page's figures (frames per second).
unsigned long g_framesRun = 0;

struct Run {
    std::function<bool()> frame;
    std::function<int()> finish;
};

void oneFrame(void* arg) {
    auto* run = static_cast<Run*>(arg);
    if (run->frame()) {
        ++g_framesRun;
        return;
    }
    emscripten_cancel_main_loop();
    const int status = run->finish();
    // The page hears of the end (its onExit) and says so.
    emscripten_force_exit(status);
}

}  // namespace

int driveFrames(const std::function<bool()>& frame, const std::function<int()>& finish) {
    static Run run;
    run.frame = frame;
    run.finish = finish;
    // 0: at the browser's own pace; 1: never comes back here.
    emscripten_set_main_loop_arg(&oneFrame, &run, 0, 1);
    return 0;
}

bool framesPacedByHost() { return true; }

}  // namespace render

extern "C" EMSCRIPTEN_KEEPALIVE double rummy_frames_run() { return static_cast<double>(render::g_framesRun); }
