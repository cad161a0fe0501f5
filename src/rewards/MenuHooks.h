#pragma once
// The few shell services the menu's components call, in one place: scene
// loading through the scene loader, the connectivity flag, the short toast.
#include <string>

namespace menuhooks {

// Loads a scene behind the loading screen (SceneController), or directly
// when the scene has no loader.
void loadScene(const std::string& name);
// The connectivity probe's last answer (AdManager::isInternetAvailabel).
bool internetAvailable();
// A short native toast.
void toast(const std::string& text);

}  // namespace menuhooks
