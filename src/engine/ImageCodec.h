#pragma once
// PNG and JPEG pictures to and from bytes and files. Works without a display.
// Call from the main thread.
//
// Every picture decoded here comes from outside (the gallery, downloads), so
// it is held to two limits before any pixel is decoded: at most
// kMaxPictureBytes of data, and at most kMaxPicturePixels pixels as its
// header states them. Larger ones are refused, with a reason.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Picture.h"

namespace eng {

inline constexpr size_t kMaxPictureBytes = size_t{32} << 20;
inline constexpr uint64_t kMaxPicturePixels = 50'000'000;  // e.g. 8660 x 5773, a 50-megapixel photo

// Tighter limits for pictures that are only ever shown small (icons): the
// defaults are the ones above.
struct PictureLimits {
    size_t maxBytes = kMaxPictureBytes;
    uint64_t maxPixels = kMaxPicturePixels;
};

struct PictureHeader {
    const char* format;  // "PNG" or "JPG"
    uint32_t width = 0, height = 0;
};

// The format and size a PNG or JPEG states in its header, read without
// decoding; nothing for other data or a header that ends too soon.
std::optional<PictureHeader> readPictureHeader(const uint8_t* data, size_t size);

// Decodes PNG or JPEG bytes into straight-alpha RGBA8 with the image's own
// width and height. Anything else, a damaged image or one beyond the limits
// (the defaults, or tighter ones) gives nullptr, a log line and, when `why` is given, the reason in it.
std::shared_ptr<Picture> decodeImage(const std::vector<uint8_t>& bytes, std::string* why = nullptr,
                                     const PictureLimits& limits = {});

// Reads and decodes a picture file, reading no more of it than the byte limit
// allows (and only its first bytes when they are not a PNG or JPEG). A
// missing, unreadable or refused file gives nullptr and a log line naming
// the path, and the reason in `why` when given.
std::shared_ptr<Picture> loadImageFile(const std::filesystem::path& path, std::string* why = nullptr,
                                       const PictureLimits& limits = {});

// The pixel work behind decodeImage and encodePng, which check the data and
// the limits first. A program's front end installs one (render's, with
// SDL_image); without one, every picture is refused with that reason.
class PixelCodec {
public:
    virtual ~PixelCodec() = default;
    // Pixels of data whose header (already checked) says `header`; nullptr
    // and the reason in `why` when it cannot be decoded.
    virtual std::shared_ptr<Picture> decode(const std::vector<uint8_t>& bytes, const PictureHeader& header,
                                            std::string& why) = 0;
    // PNG bytes of a non-empty picture; empty and the reason in `why` on failure.
    virtual std::vector<uint8_t> encodePng(const Picture& picture, std::string& why) = 0;
};
void setPixelCodec(PixelCodec* codec);  // nullptr: none
bool hasPixelCodec();

// PNG bytes of a picture (alpha kept); empty, with a log line, on failure.
std::vector<uint8_t> encodePng(const Picture& picture);

// Writes the picture as a PNG file into an existing folder, through
// writeFileAtomically: a failed save leaves an existing file untouched, and
// only a regular file (or nothing) at path is replaced.
bool savePng(const Picture& picture, const std::filesystem::path& path);

}  // namespace eng
