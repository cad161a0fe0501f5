#pragma once
// The screen layer of the platform stand-ins: one root object kept across
// scene loads and drawn above every scene (house adverts, toasts, the path
// entry panel), and the per-frame tick that drives the services' timers.
//
// Everything here uses the engine only; the game's own scene kit sits in a
// layer above this one.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"

namespace platform {

// Display order of the overlay root among the scene roots.
constexpr int kOverlaySortOrder = 1000;

// The overlay root ("PlatformOverlay"), created on first use and again after
// it has been destroyed (a test's engine reset). Its host component runs the
// registered tickers once a frame.
eng::GameObject* overlayRoot();

// Per-frame callbacks of the services, run by the overlay root's host in the
// update step. addTicker also makes sure the overlay root exists. `idle`,
// when given, tells whether the tick would do nothing now and go on doing
// nothing while nothing else changes (Component::frameWorkIdle); a ticker
// without one keeps every frame running.
uint64_t addTicker(std::function<void()> tick, std::function<bool()> idle = {});
void removeTicker(uint64_t id);

// Texts shown by the stand-ins are looked up through this hook so that the
// game can show them in the player's language: (key, English text) ->
// (text, font). Without a hook the English text is shown as it is.
using Translator = std::function<std::pair<std::string, eng::FontFace>(const std::string& key, const std::string& english)>;
void setTranslator(Translator t);
std::pair<std::string, eng::FontFace> translate(const std::string& key, const std::string& english);

// Every platform service back to its initial state (tests).
void resetForTests();

namespace ui {
// The font that can draw the text: Devanagari or Gujarati when it holds
// letters of that script, else Latin.
eng::FontFace fontFor(const std::string& utf8);
eng::Sprite white();                          // 1 x 1 white
eng::Sprite rounded(int w, int h, int radius);  // white rounded rectangle, anti-aliased
eng::GameObject* rect(eng::GameObject* parent, const std::string& name, eng::Vec2 size, eng::Vec3 pos,
                      eng::Color color, bool hits = true, int radius = 0);
// A label; key/english go through translate().
eng::GameObject* text(eng::GameObject* parent, const std::string& name, const std::string& key,
                      const std::string& english, eng::Vec2 size, eng::Vec3 pos, int fontSize, eng::Color color);
eng::Button* button(eng::GameObject* parent, const std::string& name, const std::string& key,
                    const std::string& english, eng::Vec2 size, eng::Vec3 pos, eng::Color color);
}  // namespace ui

}  // namespace platform
