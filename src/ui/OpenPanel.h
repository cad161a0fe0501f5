#pragma once
// The topmost open panel of the scene: a panel is open when the middle of the
// screen is covered by a dimming layer (a full-screen picture that takes the
// pointer) of it, the topmost object under the middle or one of its parents
// carrying the layer.
#include "engine/Object.h"

namespace ui {

struct OpenPanel {
    eng::GameObject* panel = nullptr;   // none when no panel is open
    eng::GameObject* dimmer = nullptr;  // its dimming layer
};

OpenPanel topmostOpenPanel();

}  // namespace ui
