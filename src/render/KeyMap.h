#pragma once
// The desktop keyboard's keys for the game (eng::Input's key numbers): F1,
// Ctrl+Q, the arrows, Space, Tab (Shift+Tab) and the letters pressed alone. Escape, Enter and
// Backspace are the front end's own. Other keys, and a letter pressed with
// Ctrl, Alt or the system key, mean nothing to the game (0).
#include <SDL.h>

namespace render {

int gameKey(SDL_Keycode key, Uint16 modifiers);

// A key is released as what it was pressed as: Ctrl+Q goes down as the quit
// key and comes up as the quit key, whatever modifiers are held by then (the
// window system may report Ctrl released before the Q, as a quick chord
// typed by xdotool does).
class KeyPairing {
public:
    // The game key a press or release stands for (0: none).
    int key(SDL_Keycode key, Uint16 modifiers, bool down);

private:
    static constexpr int kHeld = 8;
    struct Held {
        SDL_Keycode key = 0;
        int gameKey = 0;
    };
    Held held_[kHeld];
};

// Held down, the key repeats (an arrow walks on); the others count once.
bool gameKeyRepeats(int gameKey);

}  // namespace render
