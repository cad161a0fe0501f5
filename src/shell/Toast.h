#pragma once
// A short message shown as an overlay inside the game's own screen, near the
// top or the bottom edge, for one, two or three seconds of game time. Each
// call shows a copy of the "Message" template of its own.
#include <memory>
#include <string>

#include "engine/Object.h"

class Toast {
public:
    enum class POSITION { TOP = 0, BOTTOM = 1 };
    enum class LENGTH { LONG = 0, MEDIUM = 1, SHORT = 2 };

    // Returns the copy shown (it removes itself after its time).
    static eng::GameObject* ShowToast(const std::string& msg, POSITION position, LENGTH length);

    // 1 s for SHORT, 2 s for MEDIUM, 3 s for LONG and anything else.
    static double seconds(LENGTH length);
    // The overlay template: a root named "Message" whose first child is the
    // strip holding the text label.
    static std::shared_ptr<eng::GameObject> messageTemplate();
};
