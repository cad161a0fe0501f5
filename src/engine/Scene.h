#pragma once
// Scenes by name: a registry of builders (the program's). The active scene,
// a requested load and the objects kept across loads are the world's. Loading a scene replaces every root
// object except those kept across loads; the request is carried out at the
// end of the current frame, then the scene-loaded notification is raised.
//
// A load may hand the scene an argument (what a table is set up with, say):
// the builder reads it with loadArgument(), and it stays the active scene's
// until the next load. A load without one leaves it empty.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace eng {

class SceneManager {
public:
    using Builder = std::function<void()>;
    static void registerScene(const std::string& name, Builder builder);
    static bool hasScene(const std::string& name);
    static std::vector<std::string> sceneNames();

    static void loadScene(const std::string& name, std::any argument = {});     // at the end of this frame
    static void loadSceneNow(const std::string& name, std::any argument = {});  // immediately (start-up, tests)
    // The argument the active scene (or the one being built) was loaded with.
    static const std::any& loadArgument();
    static const std::string& activeSceneName();
    static bool loadPending();

    // Raised after the new scene's objects are awake and enabled, before
    // their start(). The world's.
    static Event<const std::string&>& sceneLoaded();

    static void dontDestroyOnLoad(GameObject* obj);
    static bool isKept(const GameObject* obj);

    static void processPendingLoad();  // engine, end of frame
    static void unloadAll();           // shutdown and tests: everything, kept objects too
};

}  // namespace eng
