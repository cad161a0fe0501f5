#pragma once
// SDL2, SDL2_ttf and SDL2_image by their names, loaded when first used: the
// art's text and the picture codec call SDL through these tables, so a
// program that draws no text and codes no picture (the service until its
// first icon, a round of the simulator) never maps SDL or what it brings
// (the window system's and the sound server's libraries). In a program
// that links SDL itself (the window), loading finds the same libraries
// already mapped. Each table stays loaded to the end of the process.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace art::sdl {

// Surfaces and streams.
struct Core {
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_SetError) SetError = nullptr;
    decltype(&SDL_ConvertSurfaceFormat) ConvertSurfaceFormat = nullptr;
    decltype(&SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom = nullptr;
    decltype(&SDL_FreeSurface) FreeSurface = nullptr;
    decltype(&SDL_LockSurface) LockSurface = nullptr;
    decltype(&SDL_UnlockSurface) UnlockSurface = nullptr;
    decltype(&SDL_RWFromConstMem) RWFromConstMem = nullptr;
    decltype(&SDL_AllocRW) AllocRW = nullptr;
    decltype(&SDL_FreeRW) FreeRW = nullptr;
};

// Fonts (their errors come from Core::GetError).
struct Ttf {
    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_OpenFont) OpenFont = nullptr;
    decltype(&TTF_OpenFontIndex) OpenFontIndex = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_SetFontHinting) SetFontHinting = nullptr;
    decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
};

// PNG and JPEG (their errors come from Core::GetError).
struct Image {
    decltype(&IMG_Init) Init = nullptr;
    decltype(&IMG_LoadTyped_RW) LoadTyped_RW = nullptr;
    decltype(&IMG_SavePNG_RW) SavePNG_RW = nullptr;
};

// The loaded table, or null when its library (or one of its functions)
// cannot be found: said once in the log, with the loader's reason. The font
// and picture tables need the core one. Safe from any thread.
const Core* core();
const Ttf* ttf();
const Image* image();

}  // namespace art::sdl
