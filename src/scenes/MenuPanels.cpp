/*
 * Assembles localized labels, buttons and modal panels from the kit's widgets. Captions are filled
 * from the string key when created, and the key is attached as well so that a language change can
 * fetch the text again. A modal is returned hidden, as a full-screen root with its panel inside:
 * content goes on the panel, while showing and hiding goes through the root, which takes the
 * dimming layer with it.
 */
#include "scenes/MenuPanels.h"

#include "scenes/MenuText.h"
#include "shell/LocalizedText.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using kit::Palette;

Color modalColor() { return Color::rgba8(26, 38, 58, 255); }

GameObject* text(GameObject* parent, const std::string& name, const std::string& key, eng::Vec2 size, eng::Vec3 pos,
                 int fontSize, Color color, eng::TextAlign align) {
    GameObject* g = kit::label(parent, name, menutext::get(key), size, pos, fontSize, color, align);
    LocalizedText::attach(g, key);
    return g;
}

eng::Button* textButton(GameObject* parent, const std::string& name, const std::string& key, eng::Vec2 size,
                        eng::Vec3 pos, Color fill, int fontSize) {
    eng::Button* b = kit::button(parent, name, menutext::get(key), size, pos, fill, fontSize);
    LocalizedText::attach(&b->go(), key);
    return b;
}

std::pair<GameObject*, GameObject*> modal(GameObject* canvas, const std::string& name, eng::Vec2 size,
                                          const std::string& titleKey) {
    GameObject* root = kit::node(canvas, name, {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(root, "Dim");
    GameObject* panel = kit::panel(root, "Panel", size, {}, modalColor(), Color::rgba8(255, 255, 255, 80), 22);
    // An empty titleKey leaves the title out; the panel keeps its size.
    if (!titleKey.empty())
        text(panel, "Title", titleKey, {size.x - 160, 56}, {0, size.y / 2 - 42, 0}, 34, Palette::gold());
    root->setActive(false);
    return {root, panel};
}

eng::Button* closeButton(GameObject* panel) {
    return kit::button(panel, "Close", "X", {56, 56}, {panel->size.x / 2 - 40, panel->size.y / 2 - 40, 0},
                       Palette::red(), 26);
}

void onClick(eng::Button* b, std::function<void()> fn) { b->onClick.addListener(std::move(fn)); }

}  // namespace scenes
