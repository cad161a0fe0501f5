#include "engine/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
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

std::optional<PictureHeader> readPictureHeader(const uint8_t* d, size_t n) {
    auto be16 = [d](size_t i) { return static_cast<uint32_t>(d[i]) << 8 | d[i + 1]; };
    auto be32 = [&](size_t i) { return be16(i) << 16 | be16(i + 2); };
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 8 && std::memcmp(d, kPng, 8) == 0) {
        // The first chunk is IHDR: its width and height come first.
        if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return std::nullopt;
        return PictureHeader{"PNG", be32(16), be32(20)};
    }
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8) return std::nullopt;
    // JPEG: walk the marker segments up to the frame header (SOFn).
    size_t i = 2;
    while (i < n) {
        if (d[i] != 0xff) return std::nullopt;
        while (i < n && d[i] == 0xff) ++i;  // fill bytes
        if (i >= n) break;
        const uint8_t marker = d[i++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // no length
        if (marker == 0xd9 || marker == 0xda) break;  // the image ends or starts without a frame
        if (i + 2 > n) break;
        const uint32_t length = be16(i);
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7 || i + 7 > n) return std::nullopt;
            return PictureHeader{"JPG", be16(i + 5), be16(i + 3)};
        }
        i += length;
    }
    return std::nullopt;
}

std::shared_ptr<Picture> decodeImage(const std::vector<uint8_t>& bytes, std::string* why) {
    auto refuse = [why](const std::string& reason) -> std::shared_ptr<Picture> {
        Log::warning("Could not decode picture: " + reason);
        if (why) *why = reason;
        return nullptr;
    };
    if (bytes.empty()) return refuse("no data");
    if (bytes.size() > kMaxPictureBytes)
        return refuse("data of " + std::to_string(bytes.size()) + " bytes, more than the " +
                      std::to_string(kMaxPictureBytes) + " allowed");
    // Only the two formats pictures come in; other decoders stay out of reach.
    const auto header = readPictureHeader(bytes.data(), bytes.size());
    if (!header) return refuse("data is neither PNG nor JPEG (" + std::to_string(bytes.size()) + " bytes)");
    const std::string size = std::to_string(header->width) + " x " + std::to_string(header->height) + " pixels";
    if (header->width == 0 || header->height == 0) return refuse(std::string(header->format) + " of " + size);
    if (uint64_t{header->width} * header->height > kMaxPicturePixels)
        return refuse(std::string(header->format) + " of " + size + ", more than the " +
                      std::to_string(kMaxPicturePixels) + " pixels allowed");
    initCodecs();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return refuse(SDL_GetError());
    SurfacePtr loaded(IMG_LoadTyped_RW(rw, /*freesrc=*/1, header->format));
    if (!loaded) return refuse(std::string(header->format) + ": " + IMG_GetError());
    if (loaded->w != static_cast<int>(header->width) || loaded->h != static_cast<int>(header->height))
        return refuse(std::string(header->format) + " decoded at another size than its header states");
    SurfacePtr rgba(loaded->format->format == SDL_PIXELFORMAT_RGBA32
                        ? loaded.release()
                        : SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    loaded.reset();  // at most two copies of the pixels at a time
    if (!rgba) return refuse(std::string("could not convert: ") + SDL_GetError());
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

std::shared_ptr<Picture> loadImageFile(const std::filesystem::path& path, std::string* why) {
    auto refuse = [&](const std::string& reason) -> std::shared_ptr<Picture> {
        Log::warning("Picture file " + path.string() + ": " + reason);
        if (why) *why = reason;
        return nullptr;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return refuse("not found");
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (!ec && fileSize > kMaxPictureBytes)
        return refuse("file of " + std::to_string(fileSize) + " bytes, more than the " +
                      std::to_string(kMaxPictureBytes) + " allowed");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("could not be opened");
    // Enough of the start to tell a picture, then the rest up to the limit
    // (the file may have grown since its size was looked at).
    std::vector<uint8_t> bytes;
    auto readMore = [&](size_t upTo) {
        while (bytes.size() < upTo && in) {
            const size_t have = bytes.size();
            bytes.resize(std::min(upTo, have + (size_t{64} << 10)));
            in.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(bytes.size() - have));
            bytes.resize(have + static_cast<size_t>(in.gcount()));
        }
    };
    readMore(8);
    static constexpr uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    const bool png = bytes.size() >= 4 && std::memcmp(bytes.data(), kPng, 4) == 0;
    const bool jpeg = bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8;
    if (!png && !jpeg) return refuse(in.bad() ? "could not be read" : "not a PNG or JPEG picture");
    if (!ec) bytes.reserve(static_cast<size_t>(fileSize) + 1);
    readMore(kMaxPictureBytes + 1);
    if (in.bad()) return refuse("could not be read");
    if (bytes.size() > kMaxPictureBytes)
        return refuse("more than the " + std::to_string(kMaxPictureBytes) + " bytes allowed");
    std::string reason;
    auto pic = decodeImage(bytes, &reason);
    if (!pic) return refuse(reason);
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
