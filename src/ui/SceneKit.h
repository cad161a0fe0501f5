#pragma once
// Small building blocks for scene data: panels, labels, buttons, toggles and
// text fields laid out in the 1280x720 design space (origin at the centre,
// y up). Scene builders compose them; nothing here holds game logic.
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"

namespace kit {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// Palette shared by the scenes.
struct Palette {
    static Color panel() { return Color::rgba8(28, 40, 58, 235); }
    static Color panelLight() { return Color::rgba8(245, 240, 228); }
    static Color gold() { return Color::rgba8(240, 190, 60); }
    static Color green() { return Color::rgba8(46, 160, 90); }
    static Color red() { return Color::rgba8(200, 60, 60); }
    static Color blue() { return Color::rgba8(52, 110, 200); }
    static Color text() { return Color::rgba8(250, 250, 250); }
    static Color darkText() { return Color::rgba8(30, 30, 30); }
    static Color dim() { return Color::rgba8(0, 0, 0, 170); }
};

// An empty object at a local position with a rectangle size.
GameObject* node(GameObject* parent, const std::string& name, Vec2 size = {100, 100}, Vec3 pos = {});

// An object with an Image (a plain rectangle when sprite is null).
GameObject* picture(GameObject* parent, const std::string& name, eng::Sprite sprite, Vec2 size, Vec3 pos = {},
                    Color tint = Color::white(), bool hits = true);

// A rounded panel picture.
GameObject* panel(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, Color fill,
                  Color border = Color::rgba8(255, 255, 255, 60), int radius = 18);

// The picture kit::panel draws (white, to be tinted), for a panel resized later.
eng::Sprite panelSprite(Vec2 size, Color border = Color::rgba8(255, 255, 255, 60), int radius = 18);

// A full-screen dimming layer that swallows clicks under it.
GameObject* blocker(GameObject* parent, const std::string& name, Color color = Palette::dim());

// A text label.
GameObject* label(GameObject* parent, const std::string& name, const std::string& text, Vec2 size, Vec3 pos,
                  int fontSize = 24, Color color = Palette::text(), eng::TextAlign align = eng::TextAlign::Center);
eng::Text* textOf(GameObject* g);  // the label's Text (on g or its first child with one)
void setText(GameObject* g, const std::string& text);

// A button: a rounded picture with a centred caption child named "Text".
eng::Button* button(GameObject* parent, const std::string& name, const std::string& caption, Vec2 size, Vec3 pos,
                    Color fill = Palette::blue(), int fontSize = 24);
// A picture button (an icon, no caption).
eng::Button* iconButton(GameObject* parent, const std::string& name, eng::Sprite icon, Vec2 size, Vec3 pos);

// A toggle: a box with a check mark child, and a caption to its right.
eng::Toggle* toggle(GameObject* parent, const std::string& name, const std::string& caption, Vec3 pos, bool on);

// A single-line text field with its caret.
eng::InputField* inputField(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, int fontSize = 26);

// A horizontal row that lays out its children.
eng::HorizontalLayout* row(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, float spacing);

}  // namespace kit
