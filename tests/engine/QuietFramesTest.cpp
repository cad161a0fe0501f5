// Frames that change nothing: what Engine::skipQuietFrame may leave out, and
// what keeps every frame running.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"

using namespace eng;

namespace {

constexpr double dt = 1.0 / 15.0;

class Sleeper : public ComponentOf<Sleeper> {
public:
    long doneAt = 0;  // frame in which the wait ended
    double doneTime = 0;
    bool updates() const override { return false; }
    bool lateUpdates() const override { return false; }
    Co game(double s) {
        co_await WaitForSeconds(s);
        mark();
    }
    Co real(double s) {
        co_await WaitForSecondsRealtime(s);
        mark();
    }
    Co until(std::function<bool()> p) {
        co_await WaitUntil(std::move(p));
        mark();
    }
    Co everyFrame() {
        for (;;) co_await NextFrame{};
    }
    void mark() {
        doneAt = Time::frameCount();
        doneTime = Time::time();
    }
};

// Has per-frame work and says nothing about it: never idle.
class Ticking : public ComponentOf<Ticking> {
public:
    void update() override {}
};

// Has per-frame work that is settled once `settled` holds.
class Settling : public ComponentOf<Settling> {
public:
    bool settled = false;
    void update() override {}
    bool frameWorkIdle() const override { return settled; }
};

struct Played {
    long frame = 0;
    double time = 0;
    int skipped = 0;
};

// Starts the world with `setup`, then runs (or, with skip, leaves out where
// it may) frames until `done` holds, at most 200.
Played play(const std::function<void()>& setup, const std::function<bool()>& done, bool skip) {
    Engine::reset();
    setup();
    Played r;
    for (int i = 0; i < 200 && !done(); ++i) {
        if (skip && Engine::skipQuietFrame(dt))
            ++r.skipped;
        else
            Engine::frame(dt);
    }
    r.frame = Time::frameCount();
    r.time = Time::time();
    Engine::reset();
    return r;
}

class QuietFramesTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
};

TEST_F(QuietFramesTest, TimedWaitsEndInTheSameFrameAtTheSameTimeWhetherTheQuietFramesRunOrNot) {
    Ref<Sleeper> s;
    Ref<GameObject> doomed;
    struct Case {
        const char* what;
        std::function<void()> start;
        std::function<bool()> done;
    };
    const std::vector<Case> cases = {
        {"a game-time wait", [&] { s->startCoroutine(s->game(1.0)); }, [&] { return s && s->doneAt > 0; }},
        {"a game-time wait at half speed",
         [&] {
             Time::setTimeScale(0.5f);
             s->startCoroutine(s->game(0.8));
         },
         [&] { return s && s->doneAt > 0; }},
        {"a real-time wait while the game is paused",
         [&] {
             Time::setTimeScale(0);
             s->startCoroutine(s->real(0.7));
         },
         [&] { return s && s->doneAt > 0; }},
        {"a delayed destruction", [&] { GameObject::destroy(doomed.get(), 0.9); }, [&] { return !doomed; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto setup = [&] {
            s = GameObject::create("S")->addComponent<Sleeper>();
            doomed = GameObject::create("Doomed");
            Engine::frame(dt);
            c.start();
        };
        const Played full = play(setup, c.done, false);
        const Played skipping = play(setup, c.done, true);
        EXPECT_EQ(skipping.frame, full.frame);
        EXPECT_EQ(skipping.time, full.time);  // the same sums, not merely close ones
        EXPECT_GT(skipping.skipped, 3);
    }
}

TEST_F(QuietFramesTest, WorkEveryFrameKeepsEveryFrameRunning) {
    bool flag = false;
    struct Case {
        const char* what;
        std::function<void(GameObject*)> start;
    };
    const std::vector<Case> cases = {
        {"a component with an update of its own", [](GameObject* g) { g->addComponent<Ticking>(); }},
        {"a component whose work is not settled", [](GameObject* g) { g->addComponent<Settling>(); }},
        {"a routine waiting for the next frame",
         [](GameObject* g) {
             auto* s = g->addComponent<Sleeper>();
             s->startCoroutine(s->everyFrame());
         }},
        {"a routine waiting for a condition",
         [&flag](GameObject* g) {
             auto* s = g->addComponent<Sleeper>();
             s->startCoroutine(s->until([&flag] { return flag; }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::reset();
        c.start(GameObject::create("G"));
        Engine::runFrames(3, dt);
        EXPECT_FALSE(Engine::skipQuietFrame(dt));
        EXPECT_EQ(Engine::quietFor(), 0.0);
    }

    // Settled work, then a press waiting in the queue.
    Engine::reset();
    auto* s = GameObject::create("G")->addComponent<Settling>();
    s->settled = true;
    Engine::runFrames(3, dt);
    EXPECT_TRUE(std::isinf(Engine::quietFor()));  // nothing is due at all
    EXPECT_TRUE(Engine::skipQuietFrame(dt));
    Input::pushKey(Input::KeyEnter, true);
    EXPECT_FALSE(Engine::skipQuietFrame(dt));
    // The frame that takes the press, and the next, in which it is over,
    // both run; then the frames are quiet again.
    for (int i = 0; i < 2; ++i) {
        Engine::frame(dt);
        EXPECT_FALSE(Engine::skipQuietFrame(dt));
    }
    Engine::frame(dt);
    EXPECT_TRUE(Engine::skipQuietFrame(dt));
}

TEST_F(QuietFramesTest, QuietForCountsTheRealSecondsToTheNextWait) {
    auto* s = GameObject::create("S")->addComponent<Sleeper>();
    Engine::frame(dt);
    s->startCoroutine(s->game(2.0));
    EXPECT_EQ(Engine::quietFor(), 0.0);  // the routine has just run
    Engine::frame(dt);
    Time::setTimeScale(2);  // game time runs twice as fast: half the real time to wait
    EXPECT_NEAR(Engine::quietFor(), (2.0 - dt) / 2, 1e-5);
}

}  // namespace
