#include "engine/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>

#include "engine/Log.h"

namespace eng {
namespace {

void initCodecs() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        const int got = IMG_Init(wanted);
        // Missing codecs show up as decode failures later; say why once.
        if ((got & wanted) != wanted)
            Log::warning(std::string("Image codecs not fully available: ") + IMG_GetError());
    });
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

}  // namespace

std::shared_ptr<Picture> decodeImage(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        Log::warning("Could not decode picture: no data");
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        Log::warning("Could not decode picture: data too large");
        return nullptr;
    }
    initCodecs();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        Log::warning(std::string("Could not decode picture: ") + SDL_GetError());
        return nullptr;
    }
    // Only the two formats pictures come in; other decoders stay out of reach.
    const char* type = IMG_isPNG(rw) ? "PNG" : IMG_isJPG(rw) ? "JPG" : nullptr;
    if (!type) {
        SDL_RWclose(rw);
        Log::warning("Could not decode picture: data is neither PNG nor JPEG (" + std::to_string(bytes.size()) +
                     " bytes)");
        return nullptr;
    }
    SurfacePtr loaded(IMG_LoadTyped_RW(rw, /*freesrc=*/1, type));
    if (!loaded) {
        Log::warning(std::string("Could not decode ") + type + " picture: " + IMG_GetError());
        return nullptr;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::warning(std::string("Could not convert picture: ") + SDL_GetError());
        return nullptr;
    }
    const int w = rgba->w, h = rgba->h;
    if (w <= 0 || h <= 0) {
        Log::warning("Could not decode picture: empty image");
        return nullptr;
    }
    auto pic = std::make_shared<Picture>(w, h);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    auto* dst = reinterpret_cast<uint8_t*>(pic->data());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(dst + row * y, src + static_cast<size_t>(rgba->pitch) * y, row);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return pic;
}

std::shared_ptr<Picture> loadImageFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::warning("Picture file not found: " + path.string());
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("Could not open picture file: " + path.string());
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::warning("Could not read picture file: " + path.string());
        return nullptr;
    }
    auto pic = decodeImage(bytes);
    if (!pic) {
        Log::warning("Picture file could not be decoded: " + path.string());
        return nullptr;
    }
    pic->name = path.filename().string();
    return pic;
}

std::vector<uint8_t> encodePng(const Picture& picture) {
    std::vector<uint8_t> out;
    if (picture.empty()) {
        Log::warning("Could not encode PNG: empty picture");
        return out;
    }
    initCodecs();
    // SDL only reads the pixels here; the surface borrows the picture's memory.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(picture.data()), picture.width(),
                                                          picture.height(), 32, picture.width() * 4,
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        Log::warning(std::string("Could not encode PNG: ") + SDL_GetError());
        return out;
    }
    ByteSink sink{&out};
    SDL_RWops* rw = openSink(&sink);
    if (!rw) {
        Log::warning(std::string("Could not encode PNG: ") + SDL_GetError());
        return out;
    }
    if (IMG_SavePNG_RW(surface.get(), rw, /*freedst=*/1) != 0) {
        Log::warning(std::string("Could not encode PNG: ") + IMG_GetError());
        out.clear();
    }
    return out;
}

bool savePng(const Picture& picture, const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = encodePng(picture);
    if (bytes.empty()) return false;
    std::filesystem::path tmp = path;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignore;
            std::filesystem::remove(tmp, ignore);
            Log::warning("Could not write PNG file: " + path.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignore;
        std::filesystem::remove(tmp, ignore);
        Log::warning("Could not write PNG file: " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace eng
