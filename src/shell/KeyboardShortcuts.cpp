#include "shell/KeyboardShortcuts.h"

#include <cmath>
#include <string_view>

#include "engine/Input.h"
#include "engine/Ui.h"
#include "shell/GameSettings.h"
#include "shell/HowToPlay.h"

using eng::GameObject;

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

struct OpenPanel {
    GameObject* panel = nullptr;
    GameObject* dimmer = nullptr;
};

OpenPanel findTopmost() {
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

bool isCloseName(std::string_view name) {
    for (const char* n : KeyboardShortcuts::kCloseNames)
        if (name == n) return true;
    return false;
}

}  // namespace

GameObject* KeyboardShortcuts::topmostPanel() { return findTopmost().panel; }

bool KeyboardShortcuts::closeTopmostPanel() {
    const OpenPanel open = findTopmost();
    if (!open.panel) return false;
    if (auto* b = open.dimmer->getComponent<eng::Button>(); b && b->isActiveAndEnabled()) return b->press();
    for (eng::Button* b : open.panel->getComponentsInChildren<eng::Button>(false))
        if (isCloseName(b->go().name) && b->press()) return true;
    return false;
}

bool KeyboardShortcuts::openHowToPlay() {
    GameObject* canvas = gameObject();
    HowToPlay* h = canvas ? canvas->getComponentInChildren<HowToPlay>(true) : nullptr;
    if (!h) return false;
    h->go().setActive(true);
    h->go().setAsLastSibling();
    return true;
}

void KeyboardShortcuts::onEnable() {
    eng::Input::claimBackKeyIf(this, [] { return closeTopmostPanel(); });
}

void KeyboardShortcuts::onDisable() { eng::Input::releaseBackKey(this); }

void KeyboardShortcuts::update() {
    if (eng::Input::GetKeyDown(eng::Input::KeyHelp)) openHowToPlay();
    // The quit key is a back press no panel takes: the table's exit question
    // opens with it (GameSettings), and its yes then ends the program.
    if (eng::Input::GetKeyDown(eng::Input::KeyQuit))
        if (auto* gs = go().getComponentInChildren<GameSettings>(true)) gs->closingProgram = true;
}

KeyboardShortcuts* KeyboardShortcuts::attachTo(GameObject* canvas) {
    return canvas ? canvas->addComponent<KeyboardShortcuts>() : nullptr;
}
