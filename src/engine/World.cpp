#include "engine/World.h"

namespace eng {

World::~World() {
    // Records go last made first; one made while another goes is dropped too.
    while (!parts_.empty()) {
        std::shared_ptr<void> p = std::move(parts_.back());
        parts_.pop_back();
        p.reset();
    }
}

size_t World::nextSlot() {
    static size_t next = 0;
    return next++;
}

World& World::first() {
    current_ = new World;
    return *current_;
}

void World::replace() {
    World* old = current_;
    // The old world stays current while it goes, for whatever its records
    // do as they are dropped.
    delete old;
    current_ = new World;
}

}  // namespace eng
