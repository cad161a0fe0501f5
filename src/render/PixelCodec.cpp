// The pixels of PNG and JPEG pictures, by SDL_image: the decoder and encoder
// behind eng::decodeImage and eng::encodePng (which check sizes and formats
// first). Part of every program that links the front end: it installs itself
// when the program starts. SDL_image is loaded when the first picture is
// decoded or encoded: a run that handles none never maps it and the codec
// libraries it brings.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "render/Libraries.h"

namespace render {
namespace {

using eng::Log;
using eng::Picture;
using eng::Rgba;

struct ImageLibrary {
    void* handle = nullptr;
    decltype(&IMG_Init) Init = nullptr;
    decltype(&IMG_LoadTyped_RW) LoadTyped_RW = nullptr;
    decltype(&IMG_SavePNG_RW) SavePNG_RW = nullptr;

    bool load() {
        handle = openLibrary("libSDL2_image-2.0.so.0");
        if (!handle) return false;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(librarySymbol(handle, name));
            all = all && fn;
        };
        get(Init, "IMG_Init");
        get(LoadTyped_RW, "IMG_LoadTyped_RW");
        get(SavePNG_RW, "IMG_SavePNG_RW");
        return all;
    }
    // Stays loaded to the end of the process (as the sound library does).
};

// The loaded library with its codecs started, or null (said once in the log)
// when it cannot be loaded.
const ImageLibrary* codecs() {
    static ImageLibrary lib;
    static bool usable = false;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!lib.load()) {
            Log::warning(std::string("Image codecs not available: ") + SDL_GetError());
            return;
        }
        usable = true;
        const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        const int got = lib.Init(wanted);
        // Missing codecs show up as decode failures later; say why once.
        if ((got & wanted) != wanted)
            Log::warning(std::string("Image codecs not fully available: ") + IMG_GetError());
    });
    return usable ? &lib : nullptr;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An SDL stream that appends to a byte vector (for encoding to memory).
struct ByteSink {
    std::vector<uint8_t>* out;
    size_t pos = 0;
};

ByteSink* sinkOf(SDL_RWops* rw) { return static_cast<ByteSink*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL sinkSize(SDL_RWops* rw) { return static_cast<Sint64>(sinkOf(rw)->out->size()); }

Sint64 SDLCALL sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    ByteSink* s = sinkOf(rw);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(s->pos);
    else if (whence == RW_SEEK_END) base = static_cast<Sint64>(s->out->size());
    else if (whence != RW_SEEK_SET) return SDL_SetError("bad seek");
    const Sint64 target = base + offset;
    if (target < 0) return SDL_SetError("seek before start");
    s->pos = static_cast<size_t>(target);
    return target;
}

size_t SDLCALL sinkRead(SDL_RWops* rw, void* ptr, size_t size, size_t maxnum) {
    ByteSink* s = sinkOf(rw);
    if (size == 0 || s->pos >= s->out->size()) return 0;
    const size_t avail = (s->out->size() - s->pos) / size;
    const size_t n = std::min(avail, maxnum);
    std::memcpy(ptr, s->out->data() + s->pos, n * size);
    s->pos += n * size;
    return n;
}

size_t SDLCALL sinkWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
    ByteSink* s = sinkOf(rw);
    if (size == 0 || num == 0) return 0;
    if (num > std::numeric_limits<size_t>::max() / size) return 0;
    const size_t len = size * num;
    if (s->pos + len > s->out->size()) s->out->resize(s->pos + len);
    std::memcpy(s->out->data() + s->pos, ptr, len);
    s->pos += len;
    return num;
}

int SDLCALL sinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops* openSink(ByteSink* sink) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = sink;
    rw->hidden.unknown.data2 = nullptr;
    return rw;
}

std::shared_ptr<Picture> decodePixels(const std::vector<uint8_t>& bytes, const eng::PictureHeader& header,
                                      std::string& why) {
    auto fail = [&why](const std::string& reason) -> std::shared_ptr<Picture> {
        why = reason;
        return nullptr;
    };
    const ImageLibrary* img = codecs();
    if (!img) return fail("image codecs not available");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    SurfacePtr loaded(img->LoadTyped_RW(rw, /*freesrc=*/1, header.format));
    if (!loaded) return fail(std::string(header.format) + ": " + IMG_GetError());
    if (loaded->w != static_cast<int>(header.width) || loaded->h != static_cast<int>(header.height))
        return fail(std::string(header.format) + " decoded at another size than its header states");
    SurfacePtr rgba(loaded->format->format == SDL_PIXELFORMAT_RGBA32
                        ? loaded.release()
                        : SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    loaded.reset();  // at most two copies of the pixels at a time
    if (!rgba) return fail(std::string("could not convert: ") + SDL_GetError());
    const int w = rgba->w, h = rgba->h;
    auto pic = std::make_shared<Picture>(w, h);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    auto* dst = reinterpret_cast<uint8_t*>(pic->data());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(dst + row * y, src + static_cast<size_t>(rgba->pitch) * y, row);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return pic;
}

std::vector<uint8_t> encodePixels(const Picture& picture, std::string& why) {
    std::vector<uint8_t> out;
    const ImageLibrary* img = codecs();
    if (!img) {
        why = "image codecs not available";
        return out;
    }
    // SDL only reads the pixels here; the surface borrows the picture's memory.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(picture.data()), picture.width(),
                                                          picture.height(), 32, picture.width() * 4,
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        why = SDL_GetError();
        return out;
    }
    ByteSink sink{&out};
    SDL_RWops* rw = openSink(&sink);
    if (!rw) {
        why = SDL_GetError();
        return out;
    }
    if (img->SavePNG_RW(surface.get(), rw, /*freedst=*/1) != 0) {
        why = IMG_GetError();
        out.clear();
    }
    return out;
}

class SdlPixelCodec final : public eng::PixelCodec {
public:
    std::shared_ptr<Picture> decode(const std::vector<uint8_t>& bytes, const eng::PictureHeader& header,
                                    std::string& why) override {
        return decodePixels(bytes, header, why);
    }
    std::vector<uint8_t> encodePng(const Picture& picture, std::string& why) override {
        return encodePixels(picture, why);
    }
};

SdlPixelCodec g_codec;
const bool g_installed = [] {
    eng::setPixelCodec(&g_codec);
    return true;
}();

}  // namespace
}  // namespace render
