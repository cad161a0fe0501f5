#pragma once
// Shared set-up of the tests that run the real scenes: the menu fixture's
// fresh data folder and preference store, no network (the probe goes to a
// closed local port, so there are no adverts), the scenes registered, and a
// few helpers to find and tap what a player sees.
#include <string>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "online/MenuFixture.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "scenes/Scenes.h"
#include "shell/AdManager.h"
#include "shell/SceneController.h"

namespace scenetest {

class SceneFixture : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        platform::resetForTests();
        platform::setSetting("probe_url", "http://127.0.0.1:9/");
        SceneController::applyEngineSettings = false;
        AdManager::isNetAvialable = false;
        static bool registered = false;
        if (!registered) {
            registerScenes();
            registered = true;
        }
    }
    void TearDown() override {
        MenuFixture::TearDown();
        platform::clearSettingOverrides();
        platform::resetForTests();
        SceneController::applyEngineSettings = true;
    }

    // An object of the scene's canvas by name (deeper ones included).
    static eng::GameObject* inMenu(const std::string& name) {
        eng::GameObject* c = eng::GameObject::find("Canvas");
        return c ? c->findChild(name) : nullptr;
    }
    static std::string label(eng::GameObject* g) {
        if (!g) return "<none>";
        auto* t = g->getComponent<eng::Text>();
        if (!t) t = g->getComponentInChildren<eng::Text>(true);
        return t ? t->text : "<none>";
    }
    // A tap on the object where a player would tap it.
    static void tap(eng::GameObject* g) {
        ASSERT_NE(g, nullptr);
        const eng::Vec2 at = g->position().xy();
        ASSERT_EQ(eng::Input::raycast(at), g) << "something covers " << g->name;
        eng::Input::pushPointer(eng::PointerAction::Down, at);
        frames(1);
        eng::Input::pushPointer(eng::PointerAction::Up, at);
        frames(1);
    }
    static bool loaded(const std::string& scene) {
        return eng::SceneManager::activeSceneName() == scene && SceneController::instance &&
               !SceneController::instance->isLoading && !SceneController::instance->loadingScreen->activeSelf();
    }
};

}  // namespace scenetest
