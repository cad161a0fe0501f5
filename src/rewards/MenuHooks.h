#pragma once
// The few shell services the menu's components call, in one place: scene
// loading through the scene loader, the connectivity flag, the short toast,
// sounds, the background repaint and the interstitial advert.
#include <any>
#include <string>

#include "core/Enums.h"

namespace menuhooks {

// Loads a scene behind the loading screen (SceneController), or directly
// when the scene has no loader; `argument` goes to the scene's builder (a
// table's rules::TableConfig).
void loadScene(const std::string& name, std::any argument = {});
// The connectivity probe's last answer (AdManager::isInternetAvailabel).
bool internetAvailable();
// A short native toast.
void toast(const std::string& text);
// A sound effect through the scene's SoundManager (nothing without one).
void playSound(Enums::Sound sound);
// Repaints the scene's background pictures from the saved choice.
void repaintBackground();
// An interstitial advert, AdMob first (nothing without an AdManager).
void showInterstitial();

}  // namespace menuhooks
