#include "engine/Coroutine.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace eng {

namespace {
// The world's routines, in the order they were started.
struct Routines {
    std::vector<std::shared_ptr<RoutineState>> list;
    uint64_t resumes = 0;
};
// The list object stays where it is while its world lives (running routines
// may grow it, so loops index it afresh); a world is only replaced between
// frames, never while its routines run.
std::vector<std::shared_ptr<RoutineState>>& routines() { return World::current().get<Routines>().list; }
RoutineState* t_current = nullptr;
constexpr double kEps = Scheduler::kDueMargin;

void finishRoutine(const std::shared_ptr<RoutineState>& s);

// Runs the routine until its next wait (or its end).
void resumeRoutine(const std::shared_ptr<RoutineState>& s) {
    if (s->finished || s->stopped || s->running || !s->resumeAt) return;
    RoutineState* prev = t_current;
    t_current = s.get();
    s->running = true;
    ++World::current().get<Routines>().resumes;
    s->kind = WaitKind::None;
    auto h = s->resumeAt;
    s->resumeAt = {};
    h.resume();
    s->running = false;
    t_current = prev;
    if (s->stopped) {
        // Stopped while it ran: its frames go now that it is suspended.
        s->top.reset();
        return;
    }
    if (s->top.done()) finishRoutine(s);
}

// The routines that exist when it begins, by index (see resumeAfterUpdate).
void wakeWaiters(const RoutineState* ended) {
    auto& list = routines();
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        RoutineState& w = *list[i];
        if (w.kind == WaitKind::Routine && w.waitOn.get() == ended && !w.running) {
            const std::shared_ptr<RoutineState> keep = list[i];
            w.waitOn.reset();
            resumeRoutine(keep);
        }
    }
}

void finishRoutine(const std::shared_ptr<RoutineState>& s) {
    s->finished = true;
    s->top.reset();
    s->pred = nullptr;
    wakeWaiters(s.get());
}

void prune() {
    auto& list = routines();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& s) { return s->finished || s->stopped; }),
               list.end());
}

bool ready(const RoutineState& s) {
    switch (s.kind) {
        case WaitKind::GameSeconds:
            return Time::frameCount() > s.frameQueued && Time::time() + kEps >= s.until;
        case WaitKind::RealSeconds:
            return Time::frameCount() > s.frameQueued && Time::realtimeSinceStartup() + kEps >= s.until;
        case WaitKind::NextFrame:
            return Time::frameCount() > s.frameQueued;
        case WaitKind::Until:
            return Time::frameCount() > s.frameQueued && s.pred && s.pred();
        case WaitKind::Routine:
            return !s.waitOn || s.waitOn->finished || s.waitOn->stopped;
        default:
            return false;
    }
}
}  // namespace

void Co::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::error("Routine failed with an unknown exception");
    }
}

namespace detail {
void suspendCurrent(std::coroutine_handle<> h, WaitKind kind, double until, std::function<bool()> pred,
                    std::shared_ptr<RoutineState> waitOn) {
    RoutineState* s = t_current;
    if (!s) {
        Log::error("A wait was reached outside a running routine; it will never resume");
        return;
    }
    s->resumeAt = h;
    s->kind = kind;
    s->until = until;
    s->frameQueued = Time::frameCount();
    s->pred = std::move(pred);
    s->waitOn = std::move(waitOn);
}
}  // namespace detail

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
    detail::suspendCurrent(h, WaitKind::GameSeconds, Time::time() + seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
    detail::suspendCurrent(h, WaitKind::RealSeconds, Time::realtimeSinceStartup() + seconds);
}

bool Routine::done() const { return !s_ || s_->finished || s_->stopped; }
void Routine::stop() {
    if (s_) Scheduler::stop(s_);
}

bool Routine::Awaiter::await_ready() const noexcept { return !s || s->finished || s->stopped; }
void Routine::Awaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    detail::suspendCurrent(h, WaitKind::Routine, 0, {}, s);
}

Routine Scheduler::start(Component& owner, Co co) {
    auto s = std::make_shared<RoutineState>();
    if (!co.valid()) {
        s->finished = true;
        return Routine(s);
    }
    GameObject* g = owner.gameObject();
    if (!g || !g->isLive() || g->destroyed() || !g->activeInHierarchy()) {
        Log::warning("Coroutine couldn't be started because the game object is inactive");
        s->finished = true;
        return Routine(s);
    }
    s->owner = Ref<Component>(&owner);
    s->ownerKey = &owner;
    owner.ranRoutines_ = true;
    s->resumeAt = co.handle();
    s->top = std::move(co);
    routines().push_back(s);
    resumeRoutine(s);
    return Routine(s);
}

void Scheduler::stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->finished || s->stopped) return;
    s->stopped = true;
    s->pred = nullptr;
    if (!s->running) s->top.reset();
    wakeWaiters(s.get());
}

void Scheduler::stopAll(const Component& owner) {
    // Most components never start a routine; deactivating or destroying
    // them need not look through the world's routines.
    if (!owner.ranRoutines_) return;
    auto& list = routines();
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i)
        if (list[i]->ownerKey == &owner) {
            const std::shared_ptr<RoutineState> keep = list[i];
            stop(keep);
        }
}

// Both passes visit the routines that exist when they begin, by index: the
// list only grows while they run (routines started meanwhile go at its end
// and wait for the next pass), and prune() alone shortens it. A routine's
// handle is copied only when it is about to run, since running may start
// routines and move the list.
void Scheduler::resumeAfterUpdate() {
    auto& list = routines();
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        RoutineState& s = *list[i];
        if (s.finished || s.stopped || s.running) continue;
        if (!s.owner) {  // owner destroyed without stopping (component freed)
            const std::shared_ptr<RoutineState> keep = list[i];
            stop(keep);
            continue;
        }
        if (s.kind != WaitKind::EndOfFrame && ready(s)) {
            const std::shared_ptr<RoutineState> keep = list[i];
            resumeRoutine(keep);
        }
    }
    prune();
}

void Scheduler::resumeEndOfFrame() {
    auto& list = routines();
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        RoutineState& s = *list[i];
        if (!s.finished && !s.stopped && s.kind == WaitKind::EndOfFrame) {
            const std::shared_ptr<RoutineState> keep = list[i];
            resumeRoutine(keep);
        }
    }
    prune();
}

size_t Scheduler::activeCount() {
    size_t n = 0;
    for (auto& s : routines())
        if (!s->finished && !s->stopped) ++n;
    return n;
}

uint64_t Scheduler::resumeCount() { return World::current().get<Routines>().resumes; }

bool Scheduler::nextDue(Due& due) {
    due.gameTime = due.realTime = std::numeric_limits<double>::infinity();
    for (const auto& p : routines()) {
        const RoutineState& s = *p;
        if (s.finished || s.stopped || s.running) continue;
        if (!s.owner) return false;  // stopped in the next pass
        switch (s.kind) {
            case WaitKind::GameSeconds:
                due.gameTime = std::min(due.gameTime, s.until);
                break;
            case WaitKind::RealSeconds:
                due.realTime = std::min(due.realTime, s.until);
                break;
            case WaitKind::Routine:
                // Woken when the other one ends, which takes a resume.
                if (!s.waitOn || s.waitOn->finished || s.waitOn->stopped) return false;
                break;
            case WaitKind::None:
                break;  // started elsewhere and never suspended: nothing resumes it
            default:
                return false;
        }
    }
    return true;
}

void Scheduler::clearAll() {
    auto all = std::move(routines());
    routines().clear();
    for (auto& s : all) {
        s->stopped = true;
        s->top.reset();
    }
}

// Component's routine helpers live here so that Object.h stays light.
Routine Component::startCoroutine(Co co) { return Scheduler::start(*this, std::move(co)); }
void Component::stopAllCoroutines() { Scheduler::stopAll(*this); }
void Component::stopCoroutine(Routine& r) { r.stop(); }

}  // namespace eng
