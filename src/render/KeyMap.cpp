#include "render/KeyMap.h"

#include "engine/Input.h"

namespace render {

int gameKey(SDL_Keycode key, Uint16 modifiers) {
    using eng::Input;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool other = (modifiers & (KMOD_ALT | KMOD_GUI)) != 0;
    if (key == SDLK_q && ctrl && !other) return Input::KeyQuit;
    if (ctrl || other) return 0;
    switch (key) {
        case SDLK_F1: return Input::KeyHelp;
        case SDLK_LEFT: return Input::KeyLeft;
        case SDLK_RIGHT: return Input::KeyRight;
        case SDLK_UP: return Input::KeyUp;
        case SDLK_DOWN: return Input::KeyDown;
        case SDLK_SPACE: return Input::KeySpace;
        default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return Input::keyLetter(static_cast<char>(key));
    return 0;
}

bool gameKeyRepeats(int k) {
    using eng::Input;
    return k == Input::KeyLeft || k == Input::KeyRight || k == Input::KeyUp || k == Input::KeyDown;
}

}  // namespace render
