#pragma once
// A small scene that exercises the engine visibly until the game's own
// scenes exist: a card flying, turning and growing under a routine, text in
// English, Hindi and Gujarati, and a button that counts its clicks.
namespace scenes {

void registerDemoScene();  // as "Demo"
void buildDemoScene();

}  // namespace scenes
