#pragma once
// The few shell services the menu's components call, in one place: scene
// loading through the scene loader, the connectivity flag and probe, the
// short toast, sounds, the background repaint, the interstitial advert and
// the menu's coin burst. Declared here, below the features that call them;
// the shell defines them (shell/MenuHooks.cpp).
#include <any>
#include <functional>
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
// The menu's coin burst after a reward (MenuBehavior::ShowCoinExplosion;
// nothing without a menu).
void showCoinExplosion();

// The connectivity probe itself, for a reader that paces its own probes:
// the last answer without a new probe (AdManager::isNetAvialable), whether
// the probe's back-off lets a read send one now (AdManager::probeDue), and
// one probe (AdManager::probe) whose answer lands in the last answer before
// done(answer) runs.
bool lastProbeAnswer();
bool probeDue();
void probe(std::function<void(bool)> done);

}  // namespace menuhooks
