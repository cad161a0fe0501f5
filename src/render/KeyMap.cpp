/*
 * Turns SDL key events into game key numbers: gameKey() is a stateless lookup, and
 * KeyPairing::key() remembers its answer at each press so that the release can return the same
 * one.
 */
#include "render/KeyMap.h"

#include <utility>

#include "engine/Input.h"

namespace render {

int gameKey(SDL_Keycode key, Uint16 modifiers) {
    using eng::Input;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool other = (modifiers & (KMOD_ALT | KMOD_GUI)) != 0;
    // Tested before the next line, which turns away every other Ctrl chord.
    if (key == SDLK_q && ctrl && !other) return Input::KeyQuit;
    if (ctrl || other) return 0;
    switch (key) {
        case SDLK_F1: return Input::KeyHelp;
        case SDLK_LEFT: return Input::KeyLeft;
        case SDLK_RIGHT: return Input::KeyRight;
        case SDLK_UP: return Input::KeyUp;
        case SDLK_DOWN: return Input::KeyDown;
        case SDLK_SPACE: return Input::KeySpace;
        case SDLK_TAB: return (modifiers & KMOD_SHIFT) != 0 ? Input::KeyBackTab : Input::KeyTab;
        default: break;
    }
    // SDL's letter keycodes are lowercase ASCII, so the cast keeps the value.
    if (key >= SDLK_a && key <= SDLK_z) return Input::keyLetter(static_cast<char>(key));
    return 0;
}

int KeyPairing::key(SDL_Keycode key, Uint16 modifiers, bool down) {
    Held* slot = nullptr;
    for (Held& h : held_)
        if (h.key == key && h.gameKey != 0) slot = &h;
    if (!down) {
        if (!slot) return gameKey(key, modifiers);
        return std::exchange(*slot, {}).gameKey;
    }
    // A press means what it means now (a release the window system never
    // sent cannot keep an old meaning alive).
    const int k = gameKey(key, modifiers);
    // With all eight slots taken the press still counts, but its release is looked up by the
    // modifiers of that moment.
    if (!slot)
        for (Held& h : held_)
            if (h.gameKey == 0) {
                slot = &h;
                break;
            }
    // A held letter repeating with Ctrl down gives 0, which empties its slot.
    if (slot) *slot = k != 0 ? Held{key, k} : Held{};
    return k;
}

bool gameKeyRepeats(int k) {
    using eng::Input;
    return k == Input::KeyLeft || k == Input::KeyRight || k == Input::KeyUp || k == Input::KeyDown ||
           k == Input::KeyTab || k == Input::KeyBackTab;
}

}  // namespace render
