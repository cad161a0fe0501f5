#include "engine/Scene.h"

#include <algorithm>
#include <map>

#include "engine/Coroutine.h"
#include "engine/Log.h"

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
std::vector<Ref<GameObject>> g_kept;
}  // namespace

void SceneManager::registerScene(const std::string& name, Builder builder) { registry()[name] = std::move(builder); }
bool SceneManager::hasScene(const std::string& name) { return registry().count(name) > 0; }
std::vector<std::string> SceneManager::sceneNames() {
    std::vector<std::string> out;
    for (auto& [k, v] : registry()) out.push_back(k);
    return out;
}

void SceneManager::loadScene(const std::string& name) { pending_ = name; }

void SceneManager::loadSceneNow(const std::string& name) {
    auto it = registry().find(name);
    if (it == registry().end()) {
        Log::error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    detail::destroyAllRoots(true, [](const GameObject& g) { return isKept(&g); });
    detail::processPendingDestroys();
    active_ = name;
    {
        LifecycleBatch batch;
        it->second();
    }
    sceneLoaded.raise(name);
}

void SceneManager::processPendingLoad() {
    if (pending_.empty()) return;
    std::string name = std::move(pending_);
    pending_.clear();
    loadSceneNow(name);
}

void SceneManager::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    if (obj->parent()) obj->setParent(nullptr, true);
    if (!isKept(obj)) g_kept.emplace_back(obj);
}

bool SceneManager::isKept(const GameObject* obj) {
    g_kept.erase(std::remove_if(g_kept.begin(), g_kept.end(), [](const Ref<GameObject>& r) { return !r; }),
                 g_kept.end());
    for (auto& r : g_kept)
        if (r.get() == obj) return true;
    return false;
}

void SceneManager::unloadAll() {
    detail::destroyAllRoots(false, {});
    detail::processPendingDestroys();
    g_kept.clear();
    active_.clear();
    pending_.clear();
}

}  // namespace eng
