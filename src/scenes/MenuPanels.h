#pragma once
// Building blocks of the main menu's panels: labels and buttons whose texts
// follow the player's language, modal panels and their close buttons.
#include <functional>
#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "scenes/SceneKit.h"

namespace scenes {

eng::Color modalColor();

// A label whose text follows the player's language.
eng::GameObject* text(eng::GameObject* parent, const std::string& name, const std::string& key, eng::Vec2 size,
                      eng::Vec3 pos, int fontSize, eng::Color color = kit::Palette::text(),
                      eng::TextAlign align = eng::TextAlign::Center);

// A button whose caption follows the player's language.
eng::Button* textButton(eng::GameObject* parent, const std::string& name, const std::string& key, eng::Vec2 size,
                        eng::Vec3 pos, eng::Color fill, int fontSize = 24);

// A modal panel: a dimming layer that swallows clicks and a panel on it.
// Returns the root (hidden) and the panel.
std::pair<eng::GameObject*, eng::GameObject*> modal(eng::GameObject* canvas, const std::string& name, eng::Vec2 size,
                                                    const std::string& titleKey);

// A round close button at the panel's top right.
eng::Button* closeButton(eng::GameObject* panel);

void onClick(eng::Button* b, std::function<void()> fn);

}  // namespace scenes
