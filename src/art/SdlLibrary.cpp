/*
 * Opens SDL, its font library and its picture library with dlopen and copies the addresses of the
 * needed functions into one static table each. core(), ttf() and image() work alike: the first
 * call runs load under a once_flag and later calls return the stored outcome, so a failed load is
 * not tried again. The font and picture tables ask core() first and stay null without it. A table
 * is handed out only when each of its entries was found.
 */
#include "art/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/Log.h"

namespace art::sdl {
namespace {

void say(const char* file, const char* why, const char* name = "") {
    char line[512];
    std::snprintf(line, sizeof line, "Cannot load %s: %s%s", file, why, name);
    eng::Log::warning(line);
}

// Opens the library and fills every entry named in `fill`; false (said in
// the log) when the library or an entry is missing.
template <class Fill>
bool load(const char* file, Fill fill) {
    // RTLD_NOW resolves the library's undefined functions here, so a broken dependency fails this
    // call and not a later drawing call. RTLD_LOCAL keeps its names out of the symbol lookup of
    // other libraries.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        say(file, why ? why : "not found");
        return false;
    }
    // A missing entry clears this but does not stop the filling, so one run logs all the missing
    // names.
    bool all = true;
    auto get = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        if (!fn) {
            say(file, "it lacks ", name);
            all = false;
        }
    };
    fill(get);
    return all;  // the handle stays open to the end of the process
}

}  // namespace

const Core* core() {
    static Core t;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = load("libSDL2-2.0.so.0", [](auto get) {
            get(t.GetError, "SDL_GetError");
            get(t.SetError, "SDL_SetError");
            get(t.ConvertSurfaceFormat, "SDL_ConvertSurfaceFormat");
            get(t.CreateRGBSurfaceWithFormatFrom, "SDL_CreateRGBSurfaceWithFormatFrom");
            get(t.FreeSurface, "SDL_FreeSurface");
            get(t.LockSurface, "SDL_LockSurface");
            get(t.UnlockSurface, "SDL_UnlockSurface");
            get(t.RWFromConstMem, "SDL_RWFromConstMem");
            get(t.AllocRW, "SDL_AllocRW");
            get(t.FreeRW, "SDL_FreeRW");
        });
    });
    return ok ? &t : nullptr;
}

const Ttf* ttf() {
    static Ttf t;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // A null core() ends the && here, and the font library is not even opened.
        ok = core() && load("libSDL2_ttf-2.0.so.0", [](auto get) {
                 get(t.Init, "TTF_Init");
                 get(t.OpenFont, "TTF_OpenFont");
                 get(t.OpenFontIndex, "TTF_OpenFontIndex");
                 get(t.CloseFont, "TTF_CloseFont");
                 get(t.SetFontHinting, "TTF_SetFontHinting");
                 get(t.RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
             });
    });
    return ok ? &t : nullptr;
}

const Image* image() {
    static Image t;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        ok = core() && load("libSDL2_image-2.0.so.0", [](auto get) {
                 get(t.Init, "IMG_Init");
                 get(t.LoadTyped_RW, "IMG_LoadTyped_RW");
                 get(t.SavePNG_RW, "IMG_SavePNG_RW");
             });
    });
    return ok ? &t : nullptr;
}

}  // namespace art::sdl
