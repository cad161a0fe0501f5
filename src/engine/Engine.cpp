#include "engine/Engine.h"

#include <algorithm>

#include "engine/Coroutine.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace eng {

namespace detail {
void processPendingDestroys();
}  // namespace detail

namespace {
// The components with an update() and the layouts of the live tree, in tree
// order (roots in draw order, then depth first), whether active or not: the
// lists are walked again only when the frame work's place in the tree or the
// draw order changes. Each frame takes the ones that are active at its start.
struct FrameLists {
    uint64_t workVersion = 0;
    uint64_t drawOrderVersion = 0;
    std::vector<Component*> updatable;
    std::vector<Component*> late;
    std::vector<HorizontalLayout*> layouts;
    std::vector<Component*> thisFrame;  // kept for its capacity
};

// The world's engine switches.
struct Switches {
    int targetFps = 60;
    bool keepAwake = false;
    bool multiTouch = true;
    bool quit = false;
    std::function<bool()> closeHandler;
};
Switches& switches() { return World::current().get<Switches>(); }

// Whether the last frame changed anything, and what quietFor() found after it.
struct Quiet {
    bool lastFrameQuiet = false;
    uint64_t frames = 0;        // frames run (skipped ones not counted)
    uint64_t checkedAt = 0;     // frames when the answer below was found, 0: never
    uint64_t treeVersion = 0;   // the tree then
    float timeScale = 1;        // and the time scale
    bool quiet = false;
    Scheduler::Due due{};
    double destroyAt = 0;       // game time of the next delayed destruction
};
Quiet& quietState() { return World::current().get<Quiet>(); }

void collect(GameObject& g, FrameLists& l) {
    if (g.destroyed() || g.frameWorkBelow() == 0) return;
    for (const auto& c : g.components()) {
        if (!c->attachedUpdates()) continue;
        if (c->attachedLaysOut()) {
            l.layouts.push_back(static_cast<HorizontalLayout*>(c.get()));
            continue;
        }
        l.updatable.push_back(c.get());
        if (c->attachedLateUpdates()) l.late.push_back(c.get());
    }
    for (const auto& ch : g.children()) collect(*ch, l);
}

// Components are freed only at the end of a frame, and every removal of a
// component with frame work, or of an object with one below it, moves the
// frame-work version, so the lists never hold a freed component.
FrameLists& frameLists() {
    FrameLists& l = World::current().get<FrameLists>();
    const uint64_t order = detail::drawOrderVersion();
    if (l.workVersion == detail::frameWorkVersion() && l.drawOrderVersion == order) return l;
    l.updatable.clear();
    l.late.clear();
    l.layouts.clear();
    for (GameObject* r : detail::rootsInDrawOrder()) collect(*r, l);
    l.workVersion = detail::frameWorkVersion();
    l.drawOrderVersion = order;
    return l;
}
}  // namespace

void Engine::reset() {
    // The world's scene and routines end as at shutdown (every onDestroy
    // runs), then a fresh world takes its place.
    Scheduler::clearAll();
    SceneManager::unloadAll();
    Scheduler::clearAll();
    World::replace();
}

void Engine::setTargetFrameRate(int fps) { switches().targetFps = fps > 0 ? fps : 60; }
int Engine::targetFrameRate() { return switches().targetFps; }
void Engine::setKeepScreenAwake(bool on) { switches().keepAwake = on; }
bool Engine::keepScreenAwake() { return switches().keepAwake; }
void Engine::setMultiTouch(bool on) { switches().multiTouch = on; }
void Engine::quit() { switches().quit = true; }
bool Engine::quitRequested() { return switches().quit; }
void Engine::setCloseHandler(std::function<bool()> handler) { switches().closeHandler = std::move(handler); }
void Engine::requestClose() {
    // A handler that takes the request answers later (quit() or nothing).
    if (auto& h = switches().closeHandler; h && h()) return;
    quit();
}

void Engine::addMainThreadPump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

void Engine::frame(double dt) {
    const uint64_t resumes = Scheduler::resumeCount(), tree = detail::treeVersion();
    bool busy = !Input::idle() || Lifecycle::startsPending() || SceneManager::loadPending() || !pumps_.empty();
    Time::advance(dt);
    if (Http::pump() > 0) busy = true;
    for (auto& p : pumps_) p();
    Input::processFrame();
    Lifecycle::runPendingStarts();

    // A pass over the components active when it starts, as a walk of the
    // tree would find them; one that stops being active meanwhile is skipped.
    auto pass = [](std::vector<Component*> FrameLists::*list, void (Component::*step)()) {
        FrameLists& l = frameLists();
        l.thisFrame.clear();
        for (Component* c : l.*list)
            if (c->gameObject()->activeInHierarchy()) l.thisFrame.push_back(c);
        for (Component* c : l.thisFrame)
            if (c->isActiveAndEnabled() && c->started_) (c->*step)();
    };
    pass(&FrameLists::updatable, &Component::update);
    Scheduler::resumeAfterUpdate();
    pass(&FrameLists::late, &Component::lateUpdate);

    {
        // Children first, so that a row whose children fit their width sees
        // their final sizes in the same frame.
        FrameLists& l = frameLists();
        for (auto it = l.layouts.rbegin(); it != l.layouts.rend(); ++it)
            if ((*it)->isActiveAndEnabled()) (*it)->rebuild();
    }

    if (renderHook_) renderHook_();
    Scheduler::resumeEndOfFrame();
    detail::processPendingDestroys();
    if (SceneManager::loadPending()) busy = true;
    SceneManager::processPendingLoad();

    Quiet& q = quietState();
    ++q.frames;
    q.lastFrameQuiet = !busy && resumes == Scheduler::resumeCount() && tree == detail::treeVersion();
}

namespace {
// Finds whether the coming frames are quiet, and until when: what waits
// (input, web answers, starts, a scene load) every time it is asked, the
// components and routines once after each frame run (or after the tree or
// the time scale moved).
const Quiet& checkQuiet() {
    Quiet& q = quietState();
    static const Quiet busy{};
    if (!Input::idle() || Http::pending() > 0 || Lifecycle::startsPending() || SceneManager::loadPending())
        return busy;
    if (q.checkedAt == q.frames && q.frames != 0 && q.treeVersion == detail::treeVersion() &&
        q.timeScale == Time::timeScale())
        return q;
    q.checkedAt = q.frames;
    q.treeVersion = detail::treeVersion();
    q.timeScale = Time::timeScale();
    q.quiet = false;
    if (!q.lastFrameQuiet) return q;
    FrameLists& l = frameLists();
    for (const auto* list : {&l.updatable, &l.late})
        for (const Component* c : *list)
            if (c->gameObject()->activeInHierarchy() && c->isActiveAndEnabled() && !c->frameWorkIdle())
                return q;
    if (!Scheduler::nextDue(q.due) || !detail::nextDestroyDue(q.destroyAt)) return q;
    q.quiet = true;
    return q;
}
}  // namespace

double Engine::quietFor() {
    if (!pumps_.empty()) return 0;
    const Quiet& q = checkQuiet();
    if (!q.quiet) return 0;
    const double scale = Time::timeScale();
    double left = q.due.realTime - Scheduler::kDueMargin - Time::realtimeSinceStartup();
    if (scale > 0) {
        left = std::min(left, (q.due.gameTime - Scheduler::kDueMargin - Time::time()) / scale);
        left = std::min(left, (q.destroyAt - Time::time()) / scale);
    }
    return std::max(left, 0.0);
}

bool Engine::skipQuietFrame(double dt) {
    if (!pumps_.empty()) return false;
    const Quiet& q = checkQuiet();
    if (!q.quiet) return false;
    // The clocks as Time::advance(dt) will set them, and the tests by which
    // the routines and the delayed destructions would see them.
    const World::Clock& k = World::current().clock;
    const double time = k.time + dt * k.timeScale, real = k.realtime + dt;
    if (time + Scheduler::kDueMargin >= q.due.gameTime || real + Scheduler::kDueMargin >= q.due.realTime ||
        time + 1e-9 >= q.destroyAt)
        return false;
    Time::advance(dt);
    return true;
}

void Engine::runFrames(int n, double dt) {
    for (int i = 0; i < n && !switches().quit; ++i) frame(dt);
}

void Engine::runSeconds(double seconds, double dt) {
    int n = static_cast<int>(seconds / dt + 0.5);
    runFrames(n, dt);
}

bool Engine::runUntil(const std::function<bool()>& pred, double maxSeconds, double dt) {
    double end = Time::realtimeSinceStartup() + maxSeconds;
    while (!pred()) {
        if (Time::realtimeSinceStartup() >= end || switches().quit) return pred();
        frame(dt);
    }
    return true;
}

void Engine::shutdown() {
    Scheduler::clearAll();
    SceneManager::unloadAll();
    Scheduler::clearAll();
    renderHook_ = nullptr;
}

}  // namespace eng
