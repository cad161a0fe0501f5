#pragma once
// PNG and JPEG pictures to and from bytes and files. Works without a display.
// Call from the main thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Picture.h"

namespace eng {

// Decodes PNG or JPEG bytes into straight-alpha RGBA8 with the image's own
// width and height. Anything else, or a damaged image, gives nullptr and a log line.
std::shared_ptr<Picture> decodeImage(const std::vector<uint8_t>& bytes);

// Reads and decodes a picture file. A missing or unreadable file gives nullptr
// and a log line naming the path.
std::shared_ptr<Picture> loadImageFile(const std::filesystem::path& path);

// PNG bytes of a picture (alpha kept); empty, with a log line, on failure.
std::vector<uint8_t> encodePng(const Picture& picture);

// Writes the picture as a PNG file. The file is written beside its final name
// and then renamed, so a failed save leaves an existing file untouched.
bool savePng(const Picture& picture, const std::filesystem::path& path);

}  // namespace eng
