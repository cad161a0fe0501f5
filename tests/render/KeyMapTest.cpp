// The desktop keys the game hears, and a chord released as it was pressed.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "render/KeyMap.h"

using eng::Input;
using render::gameKey;
using render::KeyPairing;

TEST(KeyMap, KeysAndModifiers) {
    const struct {
        SDL_Keycode key;
        Uint16 mods;
        int expected;
    } cases[] = {
        {SDLK_q, KMOD_LCTRL, Input::KeyQuit},
        {SDLK_q, KMOD_RCTRL | KMOD_SHIFT, Input::KeyQuit},
        {SDLK_q, KMOD_LCTRL | KMOD_LALT, 0},
        {SDLK_q, KMOD_NONE, Input::keyLetter('q')},
        {SDLK_h, KMOD_LCTRL, 0},
        {SDLK_d, KMOD_LGUI, 0},
        {SDLK_F1, KMOD_NONE, Input::KeyHelp},
        {SDLK_LEFT, KMOD_NONE, Input::KeyLeft},
        {SDLK_SPACE, KMOD_NONE, Input::KeySpace},
        {SDLK_F5, KMOD_NONE, 0},
        {SDLK_TAB, KMOD_NONE, Input::KeyTab},
        {SDLK_TAB, KMOD_LSHIFT, Input::KeyBackTab},
        {SDLK_TAB, KMOD_LALT, 0},  // the window manager's switcher
    };
    for (const auto& c : cases) EXPECT_EQ(gameKey(c.key, c.mods), c.expected) << SDL_GetKeyName(c.key) << " " << c.mods;
}

TEST(KeyMap, AChordIsReleasedAsItWasPressed) {
    KeyPairing keys;
    // Ctrl+Q typed quickly: the window system reports Ctrl up before the Q.
    EXPECT_EQ(keys.key(SDLK_q, KMOD_LCTRL, true), Input::KeyQuit);
    EXPECT_EQ(keys.key(SDLK_q, KMOD_NONE, false), Input::KeyQuit);
    // Afterwards Q alone is a letter again, down and up.
    EXPECT_EQ(keys.key(SDLK_q, KMOD_NONE, true), Input::keyLetter('q'));
    EXPECT_EQ(keys.key(SDLK_q, KMOD_NONE, false), Input::keyLetter('q'));
    // A release never reported (the focus went elsewhere) keeps no meaning:
    // the next press is read afresh.
    EXPECT_EQ(keys.key(SDLK_q, KMOD_LCTRL, true), Input::KeyQuit);
    EXPECT_EQ(keys.key(SDLK_q, KMOD_NONE, true), Input::keyLetter('q'));
    EXPECT_EQ(keys.key(SDLK_q, KMOD_LCTRL, false), Input::keyLetter('q'));
    // A key that means nothing holds no place.
    EXPECT_EQ(keys.key(SDLK_F5, KMOD_NONE, true), 0);
    EXPECT_EQ(keys.key(SDLK_F5, KMOD_NONE, false), 0);
}
