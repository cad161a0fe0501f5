#pragma once
// Static multicast events. Listeners subscribe with an owner token (usually
// the component's this) and unsubscribe with the same token; components
// subscribe in onEnable and unsubscribe in onDisable.
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    void add(const void* owner, std::function<void(Args...)> fn) { subs_.push_back({owner, std::move(fn), ++serial_}); }
    void remove(const void* owner) {
        for (auto it = subs_.begin(); it != subs_.end();)
            it = it->owner == owner ? subs_.erase(it) : it + 1;
    }
    // Every listener subscribed when the raise starts is called, unless it is
    // removed by an earlier listener of the same raise.
    void raise(Args... args) {
        if (subs_.empty()) return;
        std::vector<uint64_t> ids;
        ids.reserve(subs_.size());
        for (auto& s : subs_) ids.push_back(s.id);
        for (uint64_t id : ids) {
            for (auto& s : subs_) {
                if (s.id != id) continue;
                auto fn = s.fn;  // the listener may unsubscribe itself
                fn(args...);
                break;
            }
        }
    }
    size_t count() const { return subs_.size(); }
    void clear() { subs_.clear(); }

private:
    struct Sub {
        const void* owner;
        std::function<void(Args...)> fn;
        uint64_t id;
    };
    std::vector<Sub> subs_;
    uint64_t serial_ = 0;
};

}  // namespace eng
