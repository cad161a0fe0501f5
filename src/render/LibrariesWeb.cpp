// The browser build's libraries are linked in: a library is a table of the
// functions the callers look up. A library not linked (the sound system's,
// for one) is not there, as on a desktop without it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstring>

#include "render/Libraries.h"

namespace render {
namespace {

struct Symbol {
    const char* name;
    void* fn;
};

struct Linked {
    const char* file;
    const Symbol* symbols;
};

#define RUMMY_SYMBOL(f) Symbol{#f, reinterpret_cast<void*>(&f)}

const Symbol kImage[] = {
    RUMMY_SYMBOL(IMG_Init),
    RUMMY_SYMBOL(IMG_LoadTyped_RW),
    RUMMY_SYMBOL(IMG_SavePNG_RW),
    {nullptr, nullptr},
};

const Symbol kMixer[] = {
    RUMMY_SYMBOL(Mix_OpenAudio),   RUMMY_SYMBOL(Mix_CloseAudio),   RUMMY_SYMBOL(Mix_QuerySpec),
    RUMMY_SYMBOL(Mix_AllocateChannels), RUMMY_SYMBOL(Mix_QuickLoad_RAW), RUMMY_SYMBOL(Mix_FreeChunk),
    RUMMY_SYMBOL(Mix_Playing),     RUMMY_SYMBOL(Mix_GetChunk),     RUMMY_SYMBOL(Mix_HaltChannel),
    RUMMY_SYMBOL(Mix_GroupOldest), RUMMY_SYMBOL(Mix_Volume),       RUMMY_SYMBOL(Mix_PlayChannelTimed),
    {nullptr, nullptr},
};

#undef RUMMY_SYMBOL

const Linked kLinked[] = {
    {"libSDL2_image-2.0.so.0", kImage},
    {"libSDL2_mixer-2.0.so.0", kMixer},
};

}  // namespace

void* openLibrary(const char* file) {
    for (const Linked& lib : kLinked)
        if (std::strcmp(lib.file, file) == 0) return const_cast<Linked*>(&lib);
    SDL_SetError("%s is not part of this build", file);
    return nullptr;
}

void* librarySymbol(void* lib, const char* name) {
    if (!lib) return nullptr;
    for (const Symbol* s = static_cast<const Linked*>(lib)->symbols; s->name; ++s)
        if (std::strcmp(s->name, name) == 0) return s->fn;
    return nullptr;
}

void closeLibrary(void*) {}

}  // namespace render
