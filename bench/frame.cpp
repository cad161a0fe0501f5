// One engine frame (fixed step, headless) of a scene of 500 objects: every
// object has a small component updated each frame, 100 of them run routines
// (moves with per-frame waits and timed pauses).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/Ui.h"

using namespace eng;

namespace {

class Spin : public ComponentOf<Spin> {
public:
    float speed = 30;
    void update() override {
        go().localRotation = go().localRotation * Quat::axisAngle({0, 0, 1}, speed * Time::deltaTime());
    }
};

// A looping routine: glide for half a second, pause, jump back to the starting point. Its waits
// alternate between per-frame and timed ones, so both kinds of resumption are in the measured
// frame.
class Wander : public ComponentOf<Wander> {
public:
    void start() override { startCoroutine(run()); }
    Co run() {
        for (;;) {
            Vec3 from = go().localPosition, to{from.x + 40, from.y - 20, 0};
            for (float t = 0; t < 0.5f;) {
                co_await NextFrame{};
                t += Time::deltaTime();
                // The last step usually overshoots 0.5 s; the clamp makes the glide end exactly on
                // the target.
                float k = std::min(t / 0.5f, 1.f);
                // Smoothstep easing: at t = 0.25, k is 0.5 and the factor 0.25 * 2 = 0.5, so the
                // object stands at +20, -10 from its start.
                go().localPosition = from + (to - from) * (k * k * (3 - 2 * k));
            }
            co_await WaitForSeconds(0.2);
            // Going back before the next pass reads localPosition keeps the path from drifting,
            // however many iterations run.
            go().localPosition = from;
        }
    }
};

void buildScene() {
    Engine::reset();
    for (int p = 0; p < 10; ++p) {
        GameObject* group = GameObject::create("Group" + std::to_string(p));
        for (int i = 0; i < 50; ++i) {
            GameObject* g = GameObject::create("Obj" + std::to_string(i), group);
            g->localPosition = {static_cast<float>(i * 20 - 500), static_cast<float>(p * 60 - 300), 0};
            g->addComponent<Image>();
            g->addComponent<Spin>()->speed = static_cast<float>(i);
            // The first 10 of 50 objects in each of 10 groups give the 100 routines.
            if (i < 10) g->addComponent<Wander>();
        }
    }
    Engine::frame(Engine::kDefaultStep);  // starts run
}

void BM_EngineFrame500(benchmark::State& state) {
    buildScene();
    for (auto _ : state) Engine::frame(Engine::kDefaultStep);
    state.counters["routines"] = static_cast<double>(Scheduler::activeCount());
    Engine::reset();
}
BENCHMARK(BM_EngineFrame500)->Unit(benchmark::kMicrosecond);

}  // namespace
