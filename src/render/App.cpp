#include "render/App.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <variant>

#include "engine/Audio.h"
#include "engine/DataLock.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Options.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/Version.h"
#include "platform/Settings.h"
#include "render/FrameDriver.h"
#include "render/FramePacing.h"
#include "render/FrontEnd.h"
#include "render/MixerAudio.h"
#include "render/Renderer.h"
#include "render/TextRenderer.h"
#include "scenes/NoticeScene.h"
#include "scenes/Scenes.h"

namespace app {

namespace {

constexpr double kMaxFrameDelta = 0.25;

// SIGTERM, SIGINT or SIGHUP arrived: the run ends after the frame, in order
// (the open round charged, the store closed).
volatile sig_atomic_t g_stopSignal = 0;

void onStopSignal(int sig) { g_stopSignal = sig; }

void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the wait between frames ends at once
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// Ends the run when a stop signal came.
bool stopSignalled() {
    if (g_stopSignal == 0) return false;
    if (!eng::Engine::quitRequested())
        eng::Log::info(std::string("Stopping on signal ") + std::to_string(static_cast<int>(g_stopSignal)));
    eng::Engine::quit();
    return true;
}

// True once the run time or frame count asked for has been reached.
bool limitReached(const AppOptions& o, long frames) {
    if (o.frames && frames >= *o.frames) return true;
    if (o.seconds && eng::Time::realtimeSinceStartup() + 1e-6 >= *o.seconds) return true;
    return false;
}

double now() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }

// Replays the input script, if any, for the frame about to run dt seconds.
void replay(eng::InputScriptPlayer* script, double dt) {
    if (script) script->step(eng::Time::realtimeSinceStartup() + dt);
}

// Headless frames take no real time, so a web answer would land after a
// number of frames that depends on the machine and the network. Each frame
// first takes in the answers still on their way (at most kWebWaitSeconds of
// waiting a frame), so a run with the same seed and input plays the same.
constexpr double kWebWaitSeconds = 10;

void awaitWebAnswers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWebWaitSeconds);
    while (eng::Http::pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        if (eng::Http::pump() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void runHeadless(const AppOptions& o, eng::InputScriptPlayer* script) {
    long frames = 0;
    while (!stopSignalled() && !eng::Engine::quitRequested() && !limitReached(o, frames)) {
        awaitWebAnswers();
        replay(script, eng::Engine::kDefaultStep);
        eng::Engine::frame(eng::Engine::kDefaultStep);
        ++frames;
    }
}

// Runs the window's frames, then `then` with the window's status (0, or 1
// when no window opened); returns what `then` returns. In the browser the
// call never returns: the frames and `then` run from the page's frames.
// What a window's run keeps from frame to frame. It lives on the heap: in
// the browser the frames run after the call that set them up has gone.
struct WindowRun {
    render::FrontEnd window;
    render::MixerAudio audio;
    long frames = 0;
    double last = 0;
    double due = 0;
    // Frames at the display's rate while something moves, at the engine's
    // target rate while nothing changes (FramePacing.h). The display's rate
    // is asked again each time motion starts (the window may have moved to
    // another display).
    bool moving = false, drewBefore = false;
    double movedAt = -1e9;
    int displayHz = 0;
};

// remember: the window keeps its size and place for the next run (not the
// notice of a second copy, which would write over the first copy's).
int runWindowed(const AppOptions& o, eng::InputScriptPlayer* script, std::function<int(int)> then,
                bool remember = true) {
    // The first scene's large pictures are drawn while the window opens.
    eng::drawShownPicturesAhead();
    auto run = std::make_shared<WindowRun>();
    if (remember) run->window.rememberIn(render::WindowSettings::defaultFile());
    if (!run->window.open()) {
        if (run->window.noDisplay())
            std::fprintf(stderr, "rummy: no display was found; run 'rummy --headless' to play without a window\n");
        else
            std::fprintf(stderr, "rummy: no window could be opened on this display; try --headless\n");
        return then(1);
    }
    if (run->audio.open()) eng::Audio::setBackend(&run->audio);  // otherwise one warning line, and silence
    eng::Engine::setRenderHook([w = &run->window] { w->render(); });

    run->last = now();
    run->due = run->last;
    const bool paced = render::framesPacedByHost();
    auto frame = [run, o, script, paced]() -> bool {
        if (stopSignalled() || eng::Engine::quitRequested() || limitReached(o, run->frames)) return false;
        render::FrontEnd& window = run->window;
        // Sleep until the next frame is due. Input meanwhile waits in the
        // window system's queue: the frame is where it is taken in anyway,
        // so waking for each event would only cost the machine.
        window.waitAndPump(paced ? 0 : run->due - now());
        if (stopSignalled() || eng::Engine::quitRequested()) return false;
        if (window.windowGone()) {
            eng::Log::warning("The window was destroyed under the game; the game ends");
            return false;
        }
        double t = now();
        double dt = std::clamp(t - run->last, 0.0, kMaxFrameDelta) * o.speed;
        run->last = t;
        const long drawnBefore = window.framesDrawn();
        replay(script, dt);
        eng::Engine::frame(dt);
        // Motion is a picture that changed in two frames running (a label
        // that changes once, as the chest's countdown does each second, is
        // drawn at the idle pace), or a drag.
        const bool drew = window.framesDrawn() != drawnBefore;
        if ((drew && run->drewBefore) || eng::Input::dragging()) {
            if (!run->moving) run->displayHz = render::displayRefreshRate(window.window());
            run->movedAt = t;
        }
        run->drewBefore = drew;
        run->moving = t - run->movedAt < render::kMotionHoldSeconds;
        const double period = render::framePeriod(eng::Engine::targetFrameRate(), run->displayHz, run->moving);
        run->due += period;
        if (run->due < t) run->due = t + period;  // fell behind: no burst of catch-up frames
        if (window.windowGone()) {
            eng::Log::warning("The window was destroyed under the game; the game ends");
            return false;
        }
        window.afterFrame();
        run->audio.idle(t);
        ++run->frames;
        return true;
    };
    auto finish = [run, then]() -> int {
        eng::Log::info("Frames run: " + std::to_string(run->frames) + ", drawn: " +
                       std::to_string(run->window.framesDrawn()));
        eng::Engine::setRenderHook(nullptr);
        eng::Audio::setBackend(nullptr);
        run->audio.close();
        run->window.close();
        return then(0);
    };
    return render::driveFrames(frame, finish);
}

// Saves the last frame when a screenshot was asked for; false when it could not be saved.
bool saveAskedScreenshot(const AppOptions& o) {
    if (o.screenshot.empty() || render::saveScreenshot(o.screenshot)) return true;
    std::fprintf(stderr, "rummy: the screenshot '%s' could not be saved\n", o.screenshot.c_str());
    return false;
}

void shutdownAll() {
    eng::Http::shutdown();
    eng::Engine::shutdown();
    eng::Prefs::close();
    eng::Log::setFile({});
    SDL_Quit();
}

// Another copy of the game has the data folder: say so (in a window, too,
// unless headless) and end with status 1, leaving the folder alone.
int alreadyRunning(const AppOptions& o, const std::filesystem::path& dir) {
    std::fprintf(stderr, "rummy: the game is already running with the data folder %s\n", dir.c_str());
    if (!o.headless) {
        eng::SceneManager::loadSceneNow(scenes::kAlreadyRunningScene);
        return runWindowed(
            o, nullptr,
            [o](int) {
                saveAskedScreenshot(o);
                shutdownAll();
                return 1;
            },
            false);
    }
    shutdownAll();
    return 1;
}

// Reads and checks the input script named by --input-script; nullptr with a
// message on stderr when it cannot be used.
std::unique_ptr<eng::InputScriptPlayer> loadInputScript(const std::string& path) {
    constexpr std::size_t kMaxBytes = 1 << 20;
    std::string why;
    const auto text = eng::readWholeFile(path, &why, kMaxBytes);
    if (!text) {
        std::fprintf(stderr, "rummy: the input script cannot be used: %s\n", why.c_str());
        return nullptr;
    }
    auto parsed = eng::parseInputScript(*text);
    if (auto* err = std::get_if<eng::ScriptError>(&parsed)) {
        std::fprintf(stderr, "rummy: %s line %d: %s\n", path.c_str(), err->line, err->message.c_str());
        return nullptr;
    }
    auto steps = std::get<std::vector<eng::ScriptStep>>(std::move(parsed));
    // Every picture must be one that can be written, before anything runs.
    for (const auto& step : steps)
        if (step.kind == eng::ScriptStep::Kind::Shot)
            if (std::string why = outputFileProblem(step.text); !why.empty()) {
                std::fprintf(stderr, "rummy: %s line %d: shot %s: %s\n", path.c_str(), step.line, step.text.c_str(),
                             why.c_str());
                return nullptr;
            }
    auto player = std::make_unique<eng::InputScriptPlayer>(
        std::move(steps),
        [](const std::string& file) { return render::saveScreenshot(file); });
    player->onReport = [path](const std::string& line) {
        std::fprintf(stderr, "rummy: %s %s\n", path.c_str(), line.c_str());
    };
    return player;
}

}  // namespace

int runApp(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return runApp(args);
}

int runApp(const std::vector<std::string>& args) {
    registerScenes();
    platform::registerSettingOptions();
    auto parsed = parseOptions(args, registeredOptions());
    if (auto* err = std::get_if<OptionError>(&parsed)) {
        std::fprintf(stderr, "rummy: %s\nTry 'rummy --help' for the options.\n", err->message.c_str());
        return 2;
    }
    AppOptions opts = std::get<AppOptions>(parsed);
    if (opts.help) {
        std::fputs(usage(registeredOptions(), registeredUsageSections()).c_str(), stdout);
        return 0;
    }
    if (opts.version) {
        std::printf("rummy %s\n", eng::kVersion);
        return 0;
    }
    if (!eng::SceneManager::hasScene(opts.scene)) {
        std::string known;
        for (const auto& n : eng::SceneManager::sceneNames()) known += (known.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "rummy: there is no scene '%s' (scenes: %s)\n", opts.scene.c_str(), known.c_str());
        return 2;
    }
    std::shared_ptr<eng::InputScriptPlayer> script;
    if (!opts.inputScript.empty()) {
        script = loadInputScript(opts.inputScript);
        if (!script) return 2;
    }
    if (opts.seed) eng::Random::seed(*opts.seed);
    if (!opts.dataDir.empty()) eng::Paths::setDataDir(opts.dataDir);

    // One copy of the game per data folder; the lock lasts for the run.
    const std::filesystem::path dataDir = eng::Paths::dataDir();
    auto lock = std::make_shared<eng::DataDirLock>();
    const auto locked = lock->acquire(dataDir);
    if (locked == eng::DataDirLock::Result::HeldElsewhere) return alreadyRunning(opts, dataDir);
    eng::Log::setFile(eng::Paths::stateDir() / "rummy.log");
    if (locked == eng::DataDirLock::Result::Unavailable)
        eng::Log::warning("The data folder " + dataDir.string() +
                          " cannot be locked; another copy of the game could use it too");
    eng::Prefs::open(eng::Prefs::defaultFile());
    catchStopSignals();
    const int64_t chargedAtStart = scenes::chargeRoundLeftOpen();

    // Labels sized to their text measure with the real fonts.
    // Shared by the copies of finishRun below, which ends it.
    auto measurer = std::make_shared<std::unique_ptr<render::TextMeasurer>>(std::make_unique<render::TextMeasurer>());
    eng::SceneManager::loadSceneNow(opts.scene, opts.sceneArgument);
    scenes::tellRoundLeftOpen(chargedAtStart);

    // What follows the frames: with a window it runs after the last one. It
    // owns what the run keeps to its end (in the browser runApp has returned
    // by then).
    auto finishRun = [opts, script, measurer = std::move(measurer), lock = std::move(lock)](int status) mutable {
        if (status == 0 && script && script->failedShots() > 0) {
            std::fprintf(stderr, "rummy: %d picture(s) of the input script could not be saved\n", script->failedShots());
            status = 1;
        }
        if (status == 0 && script && script->failedWaits() > 0) {
            std::fprintf(stderr, "rummy: %d wait(s) of the input script ran out before the object showed\n",
                         script->failedWaits());
            status = 1;
        }

        if (status == 0 && !saveAskedScreenshot(opts)) status = 1;
        scenes::chargeRoundAtExit();
        measurer->reset();
        shutdownAll();
        return status;
    };
    if (!opts.headless) return runWindowed(opts, script.get(), finishRun);
    runHeadless(opts, script.get());
    return finishRun(0);
}

}  // namespace app
