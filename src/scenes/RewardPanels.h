#pragma once
// The main menu's coin sources and the shop, as scene data: the fortune
// wheel, the magic chest and the theme shop with their panels, the menu's
// buttons that open them, the coins video button, and the "earn coins"
// video button of the too-few-coins notice.
#include "engine/Object.h"

namespace scenes {

struct RewardPanels {
    eng::GameObject* buttons = nullptr;  // the menu's buttons (drawn under every panel)
    eng::GameObject* wheel = nullptr;    // "WheelPanel"
    eng::GameObject* chest = nullptr;    // "ChestPanel"
    eng::GameObject* shop = nullptr;     // "ShopPanel"
};

// Builds everything into the menu's canvas; notice is the too-few-coins
// notice, which gains a watch-video button.
RewardPanels buildRewardPanels(eng::GameObject* canvas, eng::GameObject* notice);

}  // namespace scenes
