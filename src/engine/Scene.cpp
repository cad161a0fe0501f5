/*
 * Switches the current world from one scene to another. Builders are registered once for the whole
 * program, while the active name, the pending request, the load argument and the kept list belong
 * to the world. loadScene() only records a request; processPendingLoad() takes it and passes it to
 * loadSceneNow(), which clears the roots that are not kept, runs the builder and raises
 * sceneLoaded().
 */
#include "engine/Scene.h"

#include <algorithm>
#include <map>

#include "engine/Coroutine.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace eng {

namespace detail {
void processPendingDestroys();
void destroyAllRoots(bool keepKept, const std::function<bool(const GameObject&)>& kept);
}  // namespace detail

namespace {
std::map<std::string, SceneManager::Builder>& registry() {
    static std::map<std::string, SceneManager::Builder> r;
    return r;
}
// The world's scene state.
struct Scenes {
    std::string active;
    std::string pending;
    std::any pendingArgument, argument;
    std::vector<Ref<GameObject>> kept;
    Event<const std::string&> loaded;
};
Scenes& scenes() { return World::current().get<Scenes>(); }
}  // namespace

const std::string& SceneManager::activeSceneName() { return scenes().active; }
bool SceneManager::loadPending() { return !scenes().pending.empty(); }
Event<const std::string&>& SceneManager::sceneLoaded() { return scenes().loaded; }

void SceneManager::registerScene(const std::string& name, Builder builder) { registry()[name] = std::move(builder); }
bool SceneManager::hasScene(const std::string& name) { return registry().count(name) > 0; }
std::vector<std::string> SceneManager::sceneNames() {
    std::vector<std::string> out;
    for (auto& [k, v] : registry()) out.push_back(k);
    return out;
}

void SceneManager::loadScene(const std::string& name, std::any argument) {
    // A second request made before the first is carried out replaces it, argument included.
    scenes().pending = name;
    scenes().pendingArgument = std::move(argument);
}

const std::any& SceneManager::loadArgument() { return scenes().argument; }

void SceneManager::loadSceneNow(const std::string& name, std::any argument) {
    auto it = registry().find(name);
    if (it == registry().end()) {
        // An unknown name is refused before anything is destroyed, so the active scene stays as it
        // was.
        Log::error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    detail::destroyAllRoots(true, [](const GameObject& g) { return isKept(&g); });
    detail::processPendingDestroys();
    // Set before the builder runs, because the builder reads its argument through loadArgument().
    scenes().active = name;
    scenes().argument = std::move(argument);
    {
        LifecycleBatch batch;
        it->second();
    }
    sceneLoaded().raise(name);
}

void SceneManager::processPendingLoad() {
    if (scenes().pending.empty()) return;
    // The request is taken out and cleared first, so that a loadScene() made by the builder or a
    // listener stays pending instead of being wiped after the load.
    std::string name = std::move(scenes().pending);
    std::any argument = std::move(scenes().pendingArgument);
    scenes().pending.clear();
    scenes().pendingArgument.reset();
    loadSceneNow(name, std::move(argument));
}

void SceneManager::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Loading destroys by root object, so a kept object has to be a root or it would go with its
    // parent.
    if (obj->parent()) obj->setParent(nullptr, true);
    if (!isKept(obj)) scenes().kept.emplace_back(obj);
}

bool SceneManager::isKept(const GameObject* obj) {
    // Handles of destroyed objects are dropped first, so even this query changes the list.
    scenes().kept.erase(std::remove_if(scenes().kept.begin(), scenes().kept.end(), [](const Ref<GameObject>& r) { return !r; }),
                 scenes().kept.end());
    for (auto& r : scenes().kept)
        if (r.get() == obj) return true;
    return false;
}

void SceneManager::unloadAll() {
    detail::destroyAllRoots(false, {});
    detail::processPendingDestroys();
    scenes().kept.clear();
    scenes().active.clear();
    scenes().pending.clear();
    scenes().pendingArgument.reset();
    scenes().argument.reset();
}

}  // namespace eng
