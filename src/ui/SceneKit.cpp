/*
 * Builds scene objects from layered helpers. Each builder starts from node, which creates the
 * object under its parent and sets its size and position; picture adds an Image to that, and
 * panels, blockers, buttons and text fields are built on picture. The builders keep no state, so
 * the returned pointer is the caller's handle for further wiring.
 */
#include "ui/SceneKit.h"

#include <algorithm>

#include "art/TableArt.h"

namespace kit {

namespace {
eng::Rgba toRgba(Color c) {
    // Clamps first, because a channel outside 0 to 1 would not fit a byte, then adds 0.5 so the
    // cast rounds: 0.5 gives 127.5 + 0.5 = 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
}  // namespace

GameObject* node(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos) {
    GameObject* g = GameObject::create(name, parent);
    g->size = size;
    g->localPosition = pos;
    return g;
}

GameObject* picture(GameObject* parent, const std::string& name, eng::Sprite sprite, Vec2 size, Vec3 pos, Color tint,
                    bool hits) {
    GameObject* g = node(parent, name, size, pos);
    auto* img = g->addComponent<eng::Image>();
    // A null sprite falls back to the white pixel, so the tint shows as a plain rectangle.
    img->sprite = sprite ? std::move(sprite) : art::whitePixel();
    img->color = tint;
    img->raycastTarget = hits;
    return g;
}

GameObject* panel(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, Color fill, Color border,
                  int radius) {
    return picture(parent, name, panelSprite(size, border, radius), size, pos, fill, true);
}

eng::Sprite panelSprite(Vec2 size, Color border, int radius) {
    // Drawn white and tinted, so one picture serves every colour.
    return art::roundedPanel(static_cast<int>(size.x), static_cast<int>(size.y), {255, 255, 255, 255}, toRgba(border),
                             radius);
}

GameObject* blocker(GameObject* parent, const std::string& name, Color color) {
    // At 2560 by 1440, centred on its parent, the layer still covers the 1280 by 720 screen when
    // an unscaled parent sits up to 640 by 360 off centre.
    return picture(parent, name, art::whitePixel(), {eng::kDesignWidth * 2, eng::kDesignHeight * 2}, {}, color, true);
}

GameObject* label(GameObject* parent, const std::string& name, const std::string& text, Vec2 size, Vec3 pos,
                  int fontSize, Color color, eng::TextAlign align) {
    GameObject* g = node(parent, name, size, pos);
    auto* t = g->addComponent<eng::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->align = align;
    return g;
}

eng::Text* textOf(GameObject* g) {
    if (!g) return nullptr;
    // The object's own Text wins over one in a child, so this serves both labels and captioned
    // buttons.
    if (auto* t = g->getComponent<eng::Text>()) return t;
    return g->getComponentInChildren<eng::Text>(true);
}

void setText(GameObject* g, const std::string& text) {
    if (auto* t = textOf(g)) t->text = text;
}

eng::Button* button(GameObject* parent, const std::string& name, const std::string& caption, Vec2 size, Vec3 pos,
                    Color fill, int fontSize) {
    GameObject* g = panel(parent, name, size, pos, fill, Color::rgba8(255, 255, 255, 90), 16);
    auto* b = g->addComponent<eng::Button>();
    // Without a caption no text child is made, so a later setText on the button finds nothing to
    // change.
    if (!caption.empty()) {
        label(g, "Text", caption, {size.x - 12, size.y}, {}, fontSize, Palette::text());
    }
    return b;
}

eng::Button* iconButton(GameObject* parent, const std::string& name, eng::Sprite icon, Vec2 size, Vec3 pos) {
    GameObject* g = picture(parent, name, std::move(icon), size, pos);
    return g->addComponent<eng::Button>();
}

eng::Toggle* toggle(GameObject* parent, const std::string& name, const std::string& caption, Vec3 pos, bool on) {
    GameObject* g = node(parent, name, {260, 56}, pos);
    // In the 260-wide object the box spans -130 to -82 and the caption -70 to 130, which leaves a
    // gap of 12.
    auto* box = panel(g, "Box", {48, 48}, {-106, 0, 0}, Palette::panelLight(), Color::rgba8(0, 0, 0, 120), 10);
    GameObject* check = picture(box, "Checkmark", art::checkMark(), {40, 40}, {}, Palette::green(), false);
    label(g, "Label", caption, {200, 50}, {30, 0, 0}, 24, Palette::text(), eng::TextAlign::Left);
    auto* t = g->addComponent<eng::Toggle>();
    t->checkmark = check;
    t->isOn = on;
    // The mark is shown or hidden here so that the first picture agrees with isOn.
    check->setActive(on);
    return t;
}

eng::InputField* inputField(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, int fontSize) {
    GameObject* g = panel(parent, name, size, pos, Palette::panelLight(), Color::rgba8(0, 0, 0, 140), 10);
    GameObject* l = label(g, "Text", "", {size.x - 20, size.y}, {}, fontSize, Palette::darkText(), eng::TextAlign::Left);
    auto* f = g->addComponent<eng::InputField>();
    f->textComponent = l->getComponent<eng::Text>();
    // The caret scales with the font, 28.6 high at size 26, and is no pointer target, so it does
    // not cover the field.
    GameObject* caret = picture(g, "Caret", art::whitePixel(), {3, fontSize * 1.1f}, {}, Palette::darkText(), false);
    caret->setActive(false);
    f->caret = caret;
    return f;
}

eng::HorizontalLayout* row(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, float spacing) {
    GameObject* g = node(parent, name, size, pos);
    auto* l = g->addComponent<eng::HorizontalLayout>();
    l->spacing = spacing;
    return l;
}

}  // namespace kit
