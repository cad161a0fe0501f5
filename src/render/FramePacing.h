#pragma once
// The pace of the windowed frame loop. While something moves on screen (two
// frames running drew a changed picture: a card flying, a panel sliding, a
// card dragged along; or a drag is under way) and for kMotionHoldSeconds after,
// frames come at the display's rate, at most kMaxMotionFps a second, so that
// motion is smooth, short pauses within it included. While nothing
// changes they come at the engine's target rate (the game asks for 15), and
// an unchanged picture is not drawn at all (FrontEnd::render), so a game
// left alone costs what it always did. Headless runs take none of this:
// their step is fixed.
#include <SDL.h>

namespace render {

constexpr int kMaxMotionFps = 60;
constexpr double kMotionHoldSeconds = 0.25;

// Seconds until the next frame. targetFps is the engine's target rate;
// displayHz the display's refresh rate (0 or less when unknown: taken as
// kMaxMotionFps). Never faster than the display, nor than kMaxMotionFps.
double framePeriod(int targetFps, int displayHz, bool moving);

// The refresh rate of the display showing the window; 0 when SDL cannot tell.
int displayRefreshRate(SDL_Window* window);

}  // namespace render
