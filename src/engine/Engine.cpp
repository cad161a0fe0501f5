#include "engine/Engine.h"

#include "engine/Coroutine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"

namespace eng {

namespace detail {
void processPendingDestroys();
}  // namespace detail

namespace {
void collectUpdates(GameObject& g, std::vector<Component*>& comps, std::vector<HorizontalLayout*>& layouts) {
    if (!g.activeSelf() || g.destroyed()) return;
    for (const auto& c : g.components()) {
        comps.push_back(c.get());
        if (auto* l = dynamic_cast<HorizontalLayout*>(c.get())) layouts.push_back(l);
    }
    for (size_t i = 0; i < g.children().size(); ++i) collectUpdates(*g.children()[i], comps, layouts);
}

std::vector<Component*> g_updateList;
std::vector<HorizontalLayout*> g_layoutList;
}  // namespace

void Engine::reset() {
    Scheduler::clearAll();
    SceneManager::unloadAll();
    Scheduler::clearAll();
    Input::reset();
    Time::reset();
    quit_ = false;
}

void Engine::addMainThreadPump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

void Engine::frame(double dt) {
    Time::advance(dt);
    for (auto& p : pumps_) p();
    Input::processFrame();
    Lifecycle::runPendingStarts();

    g_updateList.clear();
    g_layoutList.clear();
    for (GameObject* r : detail::rootsInDrawOrder()) collectUpdates(*r, g_updateList, g_layoutList);
    // Components are freed only at step 9, so the pointers stay valid here.
    for (Component* c : g_updateList)
        if (c->isActiveAndEnabled() && c->started_) c->update();

    Scheduler::resumeAfterUpdate();

    g_updateList.clear();
    g_layoutList.clear();
    for (GameObject* r : detail::rootsInDrawOrder()) collectUpdates(*r, g_updateList, g_layoutList);
    // Children first, so that a row whose children fit their width sees
    // their final sizes in the same frame.
    for (auto it = g_layoutList.rbegin(); it != g_layoutList.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) (*it)->rebuild();
    g_updateList.clear();
    g_layoutList.clear();

    if (renderHook_) renderHook_();
    Scheduler::resumeEndOfFrame();
    detail::processPendingDestroys();
    SceneManager::processPendingLoad();
}

void Engine::runFrames(int n, double dt) {
    for (int i = 0; i < n && !quit_; ++i) frame(dt);
}

void Engine::runSeconds(double seconds, double dt) {
    int n = static_cast<int>(seconds / dt + 0.5);
    runFrames(n, dt);
}

bool Engine::runUntil(const std::function<bool()>& pred, double maxSeconds, double dt) {
    double end = Time::realtimeSinceStartup() + maxSeconds;
    while (!pred()) {
        if (Time::realtimeSinceStartup() >= end || quit_) return pred();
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
