/*
 * Forwards the menu's requests to the scene, advert, sound and toast services, checking for a
 * missing scene controller or advert manager where it goes through their instances.
 */
#include "rewards/MenuHooks.h"

#include <utility>

#include "engine/Scene.h"
#include "platform/Toast.h"
#include "shell/AdManager.h"
#include "shell/SceneController.h"
#include "shell/SoundManager.h"

namespace menuhooks {

void loadScene(const std::string& name, std::any argument) {
    if (SceneController::instance) {
        // The argument is moved here, so the return is also what keeps the fallback below from
        // passing on an emptied value.
        SceneController::instance->LoadScene(name, std::move(argument));
        return;
    }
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

}  // namespace menuhooks
