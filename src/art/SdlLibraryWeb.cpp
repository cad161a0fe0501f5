// The browser build links SDL, SDL_ttf and SDL_image into the program: the
// tables point at the linked functions (the desktop loads the libraries at
// run time, SdlLibrary.cpp).
#include "art/SdlLibrary.h"

#include <mutex>

namespace art::sdl {

const Core* core() {
    static Core t;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = true;
        t.GetError = &SDL_GetError;
        t.SetError = &SDL_SetError;
        t.ConvertSurfaceFormat = &SDL_ConvertSurfaceFormat;
        t.CreateRGBSurfaceWithFormatFrom = &SDL_CreateRGBSurfaceWithFormatFrom;
        t.FreeSurface = &SDL_FreeSurface;
        t.LockSurface = &SDL_LockSurface;
        t.UnlockSurface = &SDL_UnlockSurface;
        t.RWFromConstMem = &SDL_RWFromConstMem;
        t.AllocRW = &SDL_AllocRW;
        t.FreeRW = &SDL_FreeRW;
    });
    return ok ? &t : nullptr;
}

const Ttf* ttf() {
    static Ttf t;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = core() != nullptr;
        t.Init = &TTF_Init;
        t.OpenFont = &TTF_OpenFont;
        t.OpenFontIndex = &TTF_OpenFontIndex;
        t.CloseFont = &TTF_CloseFont;
        t.SetFontHinting = &TTF_SetFontHinting;
        t.RenderUTF8_Blended = &TTF_RenderUTF8_Blended;
    });
    return ok ? &t : nullptr;
}

const Image* image() {
    static Image t;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = core() != nullptr;
        t.Init = &IMG_Init;
        t.LoadTyped_RW = &IMG_LoadTyped_RW;
        t.SavePNG_RW = &IMG_SavePNG_RW;
    });
    return ok ? &t : nullptr;
}

}  // namespace art::sdl
