#pragma once
// The desktop keyboard's keys for the game (eng::Input's key numbers): F1,
// Ctrl+Q, the arrows, Space and the letters pressed alone. Escape, Enter and
// Backspace are the front end's own. Other keys, and a letter pressed with
// Ctrl, Alt or the system key, mean nothing to the game (0).
#include <SDL.h>

namespace render {

int gameKey(SDL_Keycode key, Uint16 modifiers);

// Held down, the key repeats (an arrow walks on); the others count once.
bool gameKeyRepeats(int gameKey);

}  // namespace render
