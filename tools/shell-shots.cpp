// Screenshots of the app shell's screens in the three languages, for looking
// at the layout: shell-shots OUT_DIR
//
// Runs headless with the engine's fixed step in a fresh data folder under
// OUT_DIR: the loading screen, the table's settings panel and exit question,
// the rules pages, the house adverts (interstitial, rewarded video, banner),
// a toast and the picture path entry.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/Version.h"
#include "human/User.h"
#include "platform/GalleryPicker.h"
#include "platform/HouseAdverts.h"
#include "platform/Settings.h"
#include "platform/Toast.h"
#include "scenes/Scenes.h"
#include "shell/AdManager.h"
#include "shell/GameSettings.h"
#include "shell/HowToPlay.h"
#include "shell/SceneController.h"
#include "shell/TableShell.h"
#include "table/BoardManager.h"

namespace render {
bool saveScreenshot(const std::string& path, int w, int h);  // render/Offscreen.h (needs SDL's headers)
}

namespace fs = std::filesystem;
using eng::GameObject;

namespace {

// Set once in main before the first picture is taken, since shot() builds each path from it.
fs::path g_out;

// Saves the current frame as a 1280 by 720 PNG. A failed save is only reported on stderr: the run
// goes on to the next picture and the exit status does not change.
void shot(const std::string& name) {
    const fs::path p = g_out / (name + ".png");
    if (!render::saveScreenshot(p.string(), 1280, 720))
        std::fprintf(stderr, "shell-shots: could not save %s\n", p.c_str());
    else
        std::printf("%s\n", p.c_str());
}

void run(double seconds) { eng::Engine::runSeconds(seconds); }

GameSettings* tableSettings() { return GameObject::findObjectOfType<GameSettings>(); }

void loadGame() {
    eng::SceneManager::loadSceneNow("Game");
    // The table shell is built only when the loaded scene has no GameSettings yet, so a scene that
    // already has its panel does not get a second one.
    if (!tableSettings())
        if (GameObject* canvas = GameObject::find("Canvas")) shell::buildTableShell(canvas);
    run(0.5);
}

// The language is set before the scene loads, so the screens are built with it already in place.
// It also ends each file name: "Hindi" gives loading-Hindi.png.
void languageShots(const std::string& lang) {
    UserPrefs::Language(lang);
    loadGame();
    const std::string tag = "-" + lang;

    // The loading screen on its own.
    if (auto* sc = SceneController::instance) {
        sc->loadingScreen->setActive(true);
        sc->fontsChanged();
        // Switched on again so that the picture does not depend on the state fontsChanged() leaves
        // the screen in.
        sc->loadingScreen->setActive(true);
        run(0.2);
        shot("loading" + tag);
        sc->loadingScreen->setActive(false);
    }

    GameSettings* gs = tableSettings();
    if (!gs) {
        std::fprintf(stderr, "shell-shots: the Game scene has no settings panel\n");
        return;
    }
    // The first Toggle opens the panel and the second closes it; each gets 0.6 s of game time to
    // finish before the next step.
    gs->Toggle();
    run(0.6);
    shot("table-settings" + tag);
    gs->Toggle();
    run(0.6);

    // The exit question is given fixed figures, 37 points in an undeclared hand at stake 10,
    // without playing a round.
    if (User* u = User::instance) {
        u->points = 37;
        u->declared = false;
    }
    if (BoardManager* bm = BoardManager::instance) bm->table.stake = 10;
    gs->exit->setActive(true);
    gs->OnExitClick();
    run(0.2);
    shot("exit-cost" + tag);
    gs->exit->setActive(false);
    gs->DoConfirmQuitNo();

    if (HowToPlay* h = GameObject::findObjectOfType<HowToPlay>()) {
        (void)h;
    }
    GameObject* canvas = GameObject::find("Canvas");
    HowToPlay* rules = nullptr;
    for (auto* c : canvas->getComponentsInChildren<HowToPlay>(true)) rules = c;
    if (rules) {
        rules->go().setActive(true);
        // Pages count from 0 but file names from 1, so page 0 in English is saved as
        // rules1-English.png.
        for (int i = 0; i < rules->pageCount(); ++i) {
            rules->ShowPage(i);
            run(0.1);
            shot("rules" + std::to_string(i + 1) + tag);
        }
        rules->Close();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (eng::printVersionIfAsked(argc, argv, "shell-shots")) return 0;
    if (argc != 2) {
        std::fprintf(stderr, "usage: shell-shots OUT_DIR\n");
        return 2;
    }
    g_out = argv[1];
    std::error_code ec;
    fs::create_directories(g_out, ec);
    // The data folder and the preference store come first, before any setting, wallet amount or
    // user name is written.
    eng::Paths::setDataDir(g_out / "data");
    eng::Prefs::open(g_out / "data" / "prefs.sqlite");
    eng::Log::setEnabled(false);
    platform::setSetting("probe_url", "http://127.0.0.1:9/");
    registerScenes();
    Wallet::set(10000, Wallet::Reason::Set);
    UserPrefs::UserName("Guest");

    for (const char* lang : {"English", "Hindi", "Gujarati"}) languageShots(lang);

    // The platform's own panels.
    UserPrefs::Language("English");
    // The loop above ended in Gujarati, so the scene is loaded again for the English panels.
    loadGame();
    auto* house = platform::houseAdverts();
    // Shorter than the 0.3 s run below, so both adverts have had time to load before they are
    // shown.
    house->setLoadDelay(0.1);
    house->loadInterstitial(platform::AdNetworkId::AdMob);
    house->loadRewarded(platform::AdNetworkId::AdMob, platform::AdPlacement::Default);
    house->showBanner(platform::BannerPosition::TopRight, platform::BannerSize::Standard);
    run(0.3);
    shot("banner");
    house->showInterstitial(platform::AdNetworkId::AdMob);
    run(1.2);
    shot("house-interstitial");
    house->pressClose();
    house->showRewarded(platform::AdNetworkId::AdMob, platform::AdPlacement::Default);
    run(1.2);
    shot("house-rewarded");
    // Runs the full show time on top of the 1.2 s already passed, so the picture shows the advert
    // after its end.
    run(platform::adShowSeconds());
    shot("house-rewarded-earned");
    house->pressClose();
    platform::showToast("Congratulation You've Got Free 500 Coins");
    run(0.3);
    shot("toast");
    run(2.5);
    // Chosen before pickImage(), which then opens the path entry; the callback ignores the result
    // because only the picture matters.
    platform::setSetting("picker", "ingame");
    platform::galleryPicker().pickImage("Select Your Photo From Gallery", "image/*", 512, [](auto) {});
    run(0.2);
    shot("path-entry");

    eng::Engine::shutdown();
    eng::Prefs::close();
    return 0;
}
