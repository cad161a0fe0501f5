// Screenshots of every screen of the main menu in the three languages, for
// looking at the layout: menu-shots OUT_DIR
//
// Runs headless with the engine's fixed step in a fresh data folder under
// OUT_DIR: the first-launch language chooser, then for each language the
// menu and each of its panels.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/Version.h"
#include "platform/Settings.h"
#include "rewards/CustomeTable.h"
#include "scenes/Scenes.h"
#include "shell/SceneController.h"
#include "shell/Settings.h"

namespace render {
bool saveScreenshot(const std::string& path, int w, int h);  // render/Renderer.h (needs SDL's headers)
}

namespace fs = std::filesystem;
using eng::GameObject;

namespace {

fs::path g_out;

void shot(const std::string& name) {
    const fs::path p = g_out / (name + ".png");
    if (!render::saveScreenshot(p.string(), 1280, 720)) std::fprintf(stderr, "menu-shots: could not save %s\n", p.c_str());
    else std::printf("%s\n", p.c_str());
}

GameObject* find(const std::string& name) {
    GameObject* canvas = GameObject::find("Canvas");
    return canvas ? canvas->findChild(name) : nullptr;
}

bool press(const std::string& path) {
    GameObject* g = find(path);
    auto* b = g ? g->getComponent<eng::Button>() : nullptr;
    if (!b || !b->press()) {
        std::fprintf(stderr, "menu-shots: could not press %s\n", path.c_str());
        return false;
    }
    return true;
}

void run(double seconds) { eng::Engine::runSeconds(seconds); }

void panel(const std::string& lang, const std::string& openButton, const std::string& root, const std::string& tag) {
    if (!press(openButton)) return;
    run(0.5);
    shot(lang + "-" + tag);
    if (GameObject* g = find(root)) g->setActive(false);
    run(0.2);
}

}  // namespace

int main(int argc, char** argv) {
    if (eng::printVersionIfAsked(argc, argv, "menu-shots")) return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: menu-shots OUT_DIR\n");
        return 2;
    }
    g_out = argv[1];
    fs::create_directories(g_out);
    const fs::path data = g_out / "data";
    fs::remove_all(data);
    eng::Paths::setDataDir(data);
    eng::Prefs::open(data / "prefs.sqlite");
    // Nothing leaves the machine: the probe goes to a closed local port.
    platform::setSetting("probe_url", "http://127.0.0.1:9/");
    registerScenes();

    eng::SceneManager::loadSceneNow("MainMenu");
    run(1.0);
    shot("chooser");

    const char* langs[] = {"English", "Hindi", "Gujarati"};
    const char* buttons[] = {"ChooseEnglish", "ChooseHindi", "ChooseGujarati"};
    for (int i = 0; i < 3; ++i) {
        const std::string lang = langs[i];
        // The first language through the chooser, the others as the settings panel does.
        if (i == 0)
            press(buttons[i]);
        else
            Settings::ApplyLanguage(i + 1);
        run(2.5);
        shot(lang + "-menu");
        panel(lang, "Avatar", "ProfilePanel", "profile");
        // The name editor open.
        if (press("Avatar") && press("EditName")) {
            run(0.3);
            shot(lang + "-profile-edit");
            press("SaveName");
            if (GameObject* g = find("ProfilePanel")) g->setActive(false);
            run(0.2);
        }
        panel(lang, "AchievementsButton", "AchievementsPanel", "achievements");
        panel(lang, "DailyQuestsButton", "DailyQuestsPanel", "quests");
        // Settings slide in.
        if (press("SettingsButton")) {
            run(0.8);
            shot(lang + "-settings");
            if (GameObject* s = find("SettingsPanel"))
                if (auto* c = s->getComponent<Settings>()) c->TogglePanel(false);
            run(0.8);
        }
        panel(lang, "HowToPlayButton", "HowToPlay", "howtoplay");
        // The notice: a stake the balance cannot cover.
        CustomeTable::fourPlayerPoints = 1000;
        if (GameObject* t = find("Table4"))
            if (GameObject* play = t->findChild("Play")) play->getComponent<eng::Button>()->press();
        run(0.3);
        shot(lang + "-notice");
        if (GameObject* n = find("Notice")) n->setActive(false);
        CustomeTable::fourPlayerPoints = 10;
        // The cross-promotion pop-up.
        if (GameObject* p = find("TryMoreAppsPopUp"))
            if (auto* g = p->getComponent<eng::CanvasGroup>()) g->alpha = 1;
        run(0.2);
        shot(lang + "-popup");
    }
    eng::Engine::shutdown();
    return 0;
}
