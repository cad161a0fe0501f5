/*
 * Walks the current world's object tree from its roots, lets each live component list its required
 * references, and returns one line of text per unset one.
 */
#include "engine/Required.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace eng {

std::string componentTypeName(const Component& c) {
    const char* raw = typeid(c).name();
    int status = 0;
    char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : raw;
    // __cxa_demangle allocates its result with malloc, so it is freed here; on failure it is null,
    // which free() accepts, and the raw name is returned.
    std::free(name);
    return out;
}

namespace {

std::string pathOf(const GameObject& g) {
    return g.parent() ? pathOf(*g.parent()) + "/" + g.name : g.name;
}

void walk(const GameObject& g, std::vector<std::string>& out) {
    // A destroyed object ends the walk for its whole subtree.
    if (g.destroyed()) return;
    for (const auto& c : g.components()) {
        if (!c || c->destroyed()) continue;
        RequiredRefs refs;
        c->requiredReferences(refs);
        for (const auto& field : refs.missing())
            out.push_back(componentTypeName(*c) + "." + field + " on " + pathOf(g));
    }
    for (const auto& ch : g.children()) walk(*ch, out);
}

}  // namespace

std::vector<std::string> missingReferences() {
    std::vector<std::string> out;
    const auto roots = detail::worldRoots();
    for (const auto& r : roots) walk(*r, out);
    return out;
}

}  // namespace eng
