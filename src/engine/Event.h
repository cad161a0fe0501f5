#pragma once
// Multicast events: a button's click, a dealt hand, a changed language.
//
// A listener is bound to the component it calls, through a handle, and goes
// with that component: nothing has to be removed by hand. Three kinds:
//  - addListener(fn): bound to nothing; stays until removeAllListeners().
//  - addListener(target, method): scene wiring (a button calls its seat).
//    Called while the target lives, enabled or not. When the event is part
//    of a template that is copied (a button in a card template), a target in
//    the copied tree is replaced by its copy, as every handle is.
//  - subscribe(target, ...): made while the target is enabled, usually in
//    its onEnable. Called while the target stays enabled; a disable ends it,
//    and the next onEnable subscribes again (last in the order). Nothing to
//    undo in onDisable.
// Listeners are called in the order they were added. Every listener present
// when a raise starts is called, unless it is removed or has gone (its
// component destroyed or disabled) before its turn comes.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace eng {

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    void addListener(Fn fn) {
        add({}, false, [fn = std::move(fn)](Component*, Args... a) { fn(a...); });
    }
    template <class T>
    void addListener(T* target, void (T::*method)(Args...)) {
        add(Ref<Component>(target), false, [method](Component* c, Args... a) {
            if (auto* t = dynamic_cast<T*>(c)) (t->*method)(a...);
        });
    }
    template <class T>
    void addListener(T* target, std::function<void(T*, Args...)> fn) {
        add(Ref<Component>(target), false, [fn = std::move(fn)](Component* c, Args... a) {
            if (auto* t = dynamic_cast<T*>(c)) fn(t, a...);
        });
    }

    template <class T>
    void subscribe(T* target, void (T::*method)(Args...)) {
        if (!target) return;
        subscribeAs(target, [method](Component* c, Args... a) {
            if (auto* t = dynamic_cast<T*>(c)) (t->*method)(a...);
        });
    }
    // fn may capture the target: it is called only while the target is enabled.
    void subscribe(Component* target, Fn fn) {
        if (!target) return;
        subscribeAs(target, [fn = std::move(fn)](Component*, Args... a) { fn(a...); });
    }

    void raise(Args... args) {
        prune();
        if (subs_.empty()) return;
        // The listeners present as the raise starts, by id; a raise with
        // few of them (nearly every one) keeps the ids on the stack.
        constexpr size_t kOnStack = 16;
        uint64_t onStack[kOnStack];
        std::vector<uint64_t> onHeap;
        const size_t n = subs_.size();
        uint64_t* ids = onStack;
        if (n > kOnStack) {
            onHeap.resize(n);
            ids = onHeap.data();
        }
        for (size_t i = 0; i < n; ++i) ids[i] = subs_[i].id;
        for (size_t k = 0; k < n; ++k) {
            for (auto& s : subs_) {
                if (s.id != ids[k]) continue;
                if (gone(s)) break;
                Component* c = s.target.get();
                auto fn = s.call;  // shared: the listener may change the list
                (*fn)(c, args...);
                break;
            }
        }
    }

    void removeAllListeners() { subs_.clear(); }
    // Listeners that may still be called.
    size_t count() {
        prune();
        return subs_.size();
    }
    // Listeners stored, gone ones included (what the event holds on to).
    size_t held() const { return subs_.size(); }

private:
    struct Sub {
        uint64_t id;
        Ref<Component> target;
        bool bound;
        bool whileEnabled;
        uint64_t enable;  // subscriptions: the target's enable they belong to
        std::shared_ptr<const std::function<void(Component*, Args...)>> call;
    };
    void add(Ref<Component> target, bool whileEnabled, std::function<void(Component*, Args...)> call) {
        // Gone listeners leave before a new one comes: an event that lives
        // long and is seldom raised (a change of language, an advert's
        // answers) would otherwise keep every scene's listeners, and with
        // their handles their components' memory, for the whole run.
        prune();
        const bool bound = static_cast<bool>(target);
        const uint64_t enable = bound ? target->enableSerial() : 0;
        subs_.push_back({++serial_, std::move(target), bound, whileEnabled, enable,
                         std::make_shared<const std::function<void(Component*, Args...)>>(std::move(call))});
    }
    void subscribeAs(Component* target, std::function<void(Component*, Args...)> call) {
        // Outside onEnable there is no enable to belong to: such a
        // subscription would never be called.
        if (target->enableSerial() == 0) detail::subscribedWhileDisabled(*target);
        add(Ref<Component>(target), true, std::move(call));
    }
    // A listener that can never be called again.
    static bool gone(const Sub& s) {
        if (!s.bound) return false;
        const Component* c = s.target.get();
        return !c || (s.whileEnabled && (s.enable == 0 || c->enableSerial() != s.enable));
    }
    void prune() { std::erase_if(subs_, &Event::gone); }
    std::vector<Sub> subs_;
    uint64_t serial_ = 0;
};

}  // namespace eng
