#pragma once
// Required references: the collaborators a component cannot work without,
// named by field. A component lists them in requiredReferences(); a scene's
// builder fills them; missingReferences() names every one left unset in the
// live tree, so a test that builds a scene catches a wire forgotten or
// removed (a handle never assigned, a button nobody listens to) instead of
// the component skipping it silently at run time. Collaborators that may be
// absent (adverts, a service) are simply not listed.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace eng {

class RequiredRefs {
public:
    template <class T>
    RequiredRefs& operator()(const char* field, const Ref<T>& r) {
        return check(field, r.get() != nullptr);
    }
    template <class T>
    RequiredRefs& operator()(const char* field, const std::shared_ptr<T>& p) {
        return check(field, p != nullptr);
    }
    template <class T>
    RequiredRefs& operator()(const char* field, const T* p) {
        return check(field, p != nullptr);
    }
    // A list of handles: not empty, none of them unset.
    template <class T>
    RequiredRefs& operator()(const char* field, const std::vector<Ref<T>>& v) {
        bool all = !v.empty();
        for (const auto& r : v) all = all && r.get() != nullptr;
        return check(field, all);
    }
    // An event someone must listen to (a button's click).
    template <class... A>
    RequiredRefs& operator()(const char* field, Event<A...>& e) {
        return check(field, e.count() > 0);
    }
    RequiredRefs& check(const char* field, bool set) {
        if (!set) missing_.emplace_back(field);
        return *this;
    }
    const std::vector<std::string>& missing() const { return missing_; }

private:
    std::vector<std::string> missing_;
};

// "Type.field on Path/To/Object" for every required reference left unset on
// the live components of the current world (those of inactive objects too:
// a hidden panel is wired when the scene is built).
std::vector<std::string> missingReferences();

// The class name of a component ("User", "eng::Button").
std::string componentTypeName(const Component& c);

}  // namespace eng
