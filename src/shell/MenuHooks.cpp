#include "ui/MenuHooks.h"

#include "engine/Scene.h"
#include "platform/Toast.h"
#include "shell/AdManager.h"
#include "shell/SceneController.h"
#include "ui/SoundManager.h"

namespace menuhooks {

void loadScene(const std::string& name) {
    if (SceneController::instance) {
        SceneController::instance->LoadScene(name);
        return;
    }
    eng::SceneManager::loadScene(name);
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
