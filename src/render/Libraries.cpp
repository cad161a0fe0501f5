/*
 * Loads shared libraries through SDL's loader; symbol lookup and closing both accept a null
 * handle.
 */
#include "render/Libraries.h"

#include <SDL.h>

namespace render {

void* openLibrary(const char* file) { return SDL_LoadObject(file); }

void* librarySymbol(void* lib, const char* name) { return lib ? SDL_LoadFunction(lib, name) : nullptr; }

void closeLibrary(void* lib) {
    if (lib) SDL_UnloadObject(lib);
}

}  // namespace render
