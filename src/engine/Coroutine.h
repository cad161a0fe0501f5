#pragma once
// Resumable routines as C++20 coroutines.
//
//   Co Dealer::dealCards() {
//       co_await WaitForSeconds(1.5);
//       co_await showAnimation(seat);            // run another Co to its end
//       auto r = startCoroutine(other());        // a separate routine
//       co_await r;                              // wait for it to end
//   }
//   startCoroutine(dealCards());                 // on a component
//
// A routine belongs to the component that started it and is stopped when that
// component's object is destroyed or deactivated (not when the component is
// merely disabled). A routine runs synchronously up to its first wait.
//
// Waits: WaitForSeconds (game time), WaitForSecondsRealtime (real time),
// WaitForEndOfFrame (after rendering), NextFrame (after the next frame's
// updates), WaitUntil (tested once a frame; passes at once if already true),
// and another routine (co_await a Routine).
//
// Compiler note (g++ 12): a temporary with a non-trivial destructor inside a
// co_await expression can be destroyed twice. Name such values first:
//   auto move = mover->TranslateTo2(card, target, 0.3f, MoveType::Time);
//   co_await std::move(move);
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace eng {

struct RoutineState;

class [[nodiscard]] Co {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        Co get_return_object() { return Co{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(Co&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    ~Co() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

    // co_await on a Co runs it inside the awaiting routine, to its end.
    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return !h || h.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            h.promise().continuation = parent;
            return h;
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

private:
    Handle h_;
};

// A started routine. Copies refer to the same routine.
class Routine {
public:
    Routine() = default;
    explicit Routine(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
    bool done() const;  // finished, stopped, or never started
    bool valid() const { return static_cast<bool>(s_); }
    void stop();

    struct Awaiter {
        std::shared_ptr<RoutineState> s;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{s_}; }

private:
    std::shared_ptr<RoutineState> s_;
};

enum class WaitKind { None, GameSeconds, RealSeconds, EndOfFrame, NextFrame, Until, Routine };

struct RoutineState {
    Ref<Component> owner;
    const Component* ownerKey = nullptr;
    Co top;
    std::coroutine_handle<> resumeAt;
    WaitKind kind = WaitKind::None;
    double until = 0;
    long frameQueued = 0;
    std::function<bool()> pred;
    std::shared_ptr<RoutineState> waitOn;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

namespace detail {
void suspendCurrent(std::coroutine_handle<> h, WaitKind kind, double until = 0, std::function<bool()> pred = {},
                    std::shared_ptr<RoutineState> waitOn = {});
}

struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::suspendCurrent(h, WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::suspendCurrent(h, WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return pred(); }
    void await_suspend(std::coroutine_handle<> h) const { detail::suspendCurrent(h, WaitKind::Until, 0, pred); }
    void await_resume() const noexcept {}
};

// Steps the routines; driven by the engine's frame loop.
class Scheduler {
public:
    static Routine start(Component& owner, Co co);
    static void stop(const std::shared_ptr<RoutineState>& s);
    static void stopAll(const Component& owner);
    // After the frame's updates: game-time, real-time, next-frame, condition
    // and routine waits. After rendering: end-of-frame waits.
    static void resumeAfterUpdate();
    static void resumeEndOfFrame();
    static size_t activeCount();
    static void clearAll();  // engine shutdown

    // Routines resumed in this world so far (either pass): a frame that
    // leaves it unchanged ran none.
    static uint64_t resumeCount();
    // When the next routine is due, if nothing but time moves: the game time
    // and the real time at which a timed wait ends (infinity for none).
    // False when some routine must be looked at in the very next frame (it
    // waits for a frame, for the end of one, for a condition, for a routine
    // that already ended, or its component is gone).
    struct Due {
        double gameTime, realTime;
    };
    static bool nextDue(Due& due);
    // The margin within which a timed wait counts as over: a wait ends in
    // the first frame whose clock is at least its end less kDueMargin.
    static constexpr double kDueMargin = 1e-6;
};

}  // namespace eng
