#pragma once
// The statistics panel of the main menu, opened from the profile.
#include "engine/Object.h"

namespace scenes {

// Builds the panel (hidden) into the menu's canvas with its StatisticsPanel;
// returns the panel's root.
eng::GameObject* buildStatisticsPanel(eng::GameObject* canvas);

}  // namespace scenes
