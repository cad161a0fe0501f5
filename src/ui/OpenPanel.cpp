#include "ui/OpenPanel.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Ui.h"

using eng::GameObject;

namespace ui {

namespace {

// A picture over the whole screen that takes the pointer: what makes the
// panel it belongs to modal.
bool isDimmer(const GameObject& g) {
    if (!g.activeInHierarchy()) return false;
    const auto* img = g.getComponent<eng::Image>();
    if (!img || !img->enabled() || !img->raycastTarget) return false;
    const eng::Vec3 s = g.lossyScale();
    return g.size.x * std::fabs(s.x) >= eng::kDesignWidth && g.size.y * std::fabs(s.y) >= eng::kDesignHeight;
}

}  // namespace

OpenPanel topmostOpenPanel() {
    for (GameObject* g = eng::Input::raycast({0, 0}); g; g = g->parent()) {
        if (isDimmer(*g)) {
            // A dimming layer that closes its panel when clicked stands for
            // the panel; otherwise the panel is the layer's parent.
            const bool closes = g->getComponent<eng::Button>() != nullptr;
            return {closes || !g->parent() ? g : g->parent(), g};
        }
        for (const auto& c : g->children())
            if (isDimmer(*c)) return {g, c.get()};
    }
    return {};
}

}  // namespace ui
