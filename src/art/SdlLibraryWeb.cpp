// The browser build links SDL, SDL_ttf and SDL_image into the program: the
// tables point at the linked functions (the desktop loads the libraries at
// run time, SdlLibrary.cpp), so every table is always there.
#include "art/SdlLibrary.h"

namespace art::sdl {

const Core* core() {
    static const Core table = [] {
        Core t;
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
        return t;
    }();
    return &table;
}

const Ttf* ttf() {
    static const Ttf table = [] {
        Ttf t;
        t.Init = &TTF_Init;
        t.OpenFont = &TTF_OpenFont;
        t.OpenFontIndex = &TTF_OpenFontIndex;
        t.CloseFont = &TTF_CloseFont;
        t.SetFontHinting = &TTF_SetFontHinting;
        t.RenderUTF8_Blended = &TTF_RenderUTF8_Blended;
        return t;
    }();
    return &table;
}

const Image* image() {
    static const Image table = [] {
        Image t;
        t.Init = &IMG_Init;
        t.LoadTyped_RW = &IMG_LoadTyped_RW;
        t.SavePNG_RW = &IMG_SavePNG_RW;
        return t;
    }();
    return &table;
}

}  // namespace art::sdl
