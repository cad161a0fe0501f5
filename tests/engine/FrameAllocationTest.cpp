// A frame in which nothing changes allocates nothing: updates, layouts,
// waiting routines of every kind and the draw order are stepped from kept
// lists. Counted by replacing the global allocation function in this test
// program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/Ui.h"

namespace {
std::atomic<long> g_allocations{0};
}

// g++ 12 inlines these replacements into their callers and then takes the
// free() in a delete for a release of memory that new did not hand out; the
// forms below pair new with malloc and delete with free throughout.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Every plain form, so that allocation and release always pair (the
// sanitizer build checks that they do).
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace eng;

namespace {

class Ticker : public ComponentOf<Ticker> {
public:
    int ticks = 0;
    void update() override { ++ticks; }
};

class Waits : public ComponentOf<Waits> {
public:
    bool flag = false;
    void start() override {
        startCoroutine(seconds());
        startCoroutine(until());
        startCoroutine(endOfFrame());
    }
    Co seconds() {
        for (;;) co_await WaitForSeconds(100);
    }
    Co until() {
        WaitUntil never([this] { return flag; });
        co_await never;
    }
    Co endOfFrame() {
        for (;;) co_await WaitForEndOfFrame{};
    }
};

TEST(FrameAllocation, AFrameWhereNothingChangesAllocatesNothing) {
    Engine::reset();
    for (int r = 0; r < 3; ++r) {
        GameObject* root = GameObject::create("Root" + std::to_string(r));
        root->sortOrder = 3 - r;
        root->addComponent<HorizontalLayout>();
        for (int i = 0; i < 20; ++i) {
            GameObject* g = GameObject::create("Item", root);
            g->addComponent<Image>();
            if (i % 4 == 0) g->addComponent<Ticker>();
            if (i % 7 == 0) g->addComponent<Waits>();
            if (i == 5) g->setActive(false);
        }
    }
    Engine::runFrames(5);  // starts, first lists
    const long before = g_allocations.load();
    Engine::runFrames(50);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GE(Scheduler::activeCount(), 9u);
    Engine::reset();
}

}  // namespace
