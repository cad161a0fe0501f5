#pragma once
// The world: everything the engine runs, in one object instead of file
// statics. It owns
//  - the scene tree: the object roots, the objects kept across scene loads,
//    the destroys due at the end of a frame (or after a delay), the
//    activations and first updates waiting to run (Object.cpp);
//  - the routines the frame loop resumes (Coroutine.cpp);
//  - the clock: frame time, game and real time, the time scale (Time.h);
//  - the scene state: the active scene and a requested load (Scene.h);
//  - the input queue, the pointer and the focus (Input.cpp);
//  - the frame loop's cached lists and its switches (Engine.cpp);
//  - the records of the game, one of each type (get<T>()): the table's
//    settings, for instance, which outlive a scene but not the world.
// A program runs one world. Tests start every case in a fresh one
// (Engine::reset), so nothing one case leaves behind, a record included,
// can reach the next.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    static World& current() { return current_ ? *current_ : first(); }
    // Drops the current world (whatever it still holds) and starts an empty
    // one. Engine::reset() first ends the current world's scene and routines.
    static void replace();

    // The world's record of type T, made (value-initialised) on first use.
    template <class T>
    T& get() {
        const size_t id = slot<T>();
        if (id >= parts_.size()) parts_.resize(id + 1);
        std::shared_ptr<void>& p = parts_[id];
        if (!p) p = std::make_shared<T>();
        return *static_cast<T*>(p.get());
    }

    struct Clock {
        double delta = 0;     // real seconds of this frame
        double time = 0;      // game time (scaled)
        double realtime = 0;  // real time
        float timeScale = 1;
        long frame = 0;
    };
    Clock clock;

private:
    template <class T>
    static size_t slot() {
        static const size_t id = nextSlot();
        return id;
    }
    static size_t nextSlot();
    static World& first();
    static inline World* current_ = nullptr;
    std::vector<std::shared_ptr<void>> parts_;
};

// A name for one field of a world record: it reads and writes that field of
// the current world's record, so that a name code has always used (a static
// like Dealer::dealerPlyayerId) stays while its value lives in the world.
template <class Record, class T, T Record::*Field>
class RecordField {
public:
    T& get() const { return World::current().get<Record>().*Field; }
    operator T&() const { return get(); }
    T* operator->() const { return &get(); }
    const RecordField& operator=(T v) const {
        get() = std::move(v);
        return *this;
    }
    // a = b between two names of the same field (a name holds no value).
    const RecordField& operator=(const RecordField& o) const {
        get() = o.get();
        return *this;
    }
    // Tests a hook (a function) for being set.
    explicit operator bool() const
        requires(!std::is_same_v<T, bool>)
    {
        return static_cast<bool>(get());
    }
    template <class... A>
    decltype(auto) operator()(A&&... a) const {
        return get()(std::forward<A>(a)...);
    }
};

}  // namespace eng
