/*
 * Forwards the menu's hook calls to the shell's managers and the platform. Hooks that work through
 * a live instance test it first: without one, scene loading falls back to the engine's loader, and
 * the background, interstitial and coin hooks do nothing.
 */
#include "ui/MenuHooks.h"

#include <utility>

#include <utility>

#include "engine/Scene.h"
#include "platform/Toast.h"
#include "rewards/MenuBehavior.h"
#include "shell/AdManager.h"
#include "shell/SceneController.h"
#include "ui/SoundManager.h"

namespace menuhooks {

void loadScene(const std::string& name, std::any argument) {
    if (SceneController::instance) {
        SceneController::instance->LoadScene(name, std::move(argument));
        return;
    }
    // Without a controller the scene changes with no loading screen and no wait.
    eng::SceneManager::loadScene(name, std::move(argument));
}

bool internetAvailable() { return AdManager::isInternetAvailabel(); }

void toast(const std::string& text) { platform::showToast(text); }

void playSound(Enums::Sound sound) { SoundManager::PlayEffect(sound); }

void repaintBackground() {
    if (SceneController::instance) SceneController::instance->ChangeBackground();
}

void showInterstitial() {
    if (AdManager::instance) AdManager::instance->ShowInterstitialAd(Enums::InterstitialAd::AdMob);
}

void showCoinExplosion() {
    if (MenuBehavior::instance) MenuBehavior::instance->ShowCoinExplosion();
}

bool lastProbeAnswer() { return AdManager::isNetAvialable; }

bool probeDue() { return AdManager::probeDue(); }

void probe(std::function<void(bool)> done) {
    AdManager::probe([done = std::move(done)](bool ok) {
        // Stored before done runs, so a callback that asks lastProbeAnswer() already gets this
        // answer.
        AdManager::isNetAvialable = ok;
        if (done) done(ok);
    });
}

}  // namespace menuhooks
