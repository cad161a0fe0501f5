/*
 * Loads, checks, decodes, encodes and saves pictures, while one installed codec does the pixel
 * work. A file goes through loadImageFile, which reads it within the byte limit, then decodeImage,
 * which tests the data size and the pixel count stated in the header before the codec sees
 * anything. Saving runs the other way, from encodePng to an atomic file write. The codec pointer
 * is the only state kept between calls.
 */
#include "engine/ImageCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"

namespace eng {
namespace {

// Not owned: nothing here deletes the codec, so whoever installs one keeps it alive while it is
// set.
PixelCodec*& codec() {
    static PixelCodec* c = nullptr;
    return c;
}

}  // namespace

void setPixelCodec(PixelCodec* c) { codec() = c; }
bool hasPixelCodec() { return codec() != nullptr; }

std::optional<PictureHeader> readPictureHeader(const uint8_t* d, size_t n) {
    // Neither reader checks bounds, so n is tested before each use. The bytes 0x04 0x38 give
    // 0x0438, which is 1080.
    auto be16 = [d](size_t i) { return static_cast<uint32_t>(d[i]) << 8 | d[i + 1]; };
    auto be32 = [&](size_t i) { return be16(i) << 16 | be16(i + 2); };
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature (8 bytes), chunk length (4) and chunk type (4) come before the width at 16 and the
    // height at 20, hence 24 bytes at least.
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
        // C4, C8 and CC lie in the range of frame markers but start no frame, so their segments
        // are skipped like the others.
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // The two length bytes, one of sample precision, then height and width of two each
            // make 7; the height comes first.
            if (length < 7 || i + 7 > n) return std::nullopt;
            return PictureHeader{"JPG", be16(i + 5), be16(i + 3)};
        }
        // The length counts its own two bytes and i stands on them, so the sum is the next marker:
        // a length of 16 at i = 4 leads to 20. A length past the end stops the loop.
        i += length;
    }
    return std::nullopt;
}

std::shared_ptr<Picture> decodeImage(const std::vector<uint8_t>& bytes, std::string* why, const PictureLimits& limits) {
    auto refuse = [why](const std::string& reason) -> std::shared_ptr<Picture> {
        Log::warning("Could not decode picture: " + reason);
        if (why) *why = reason;
        return nullptr;
    };
    if (bytes.empty()) return refuse("no data");
    // The smaller wins, so a caller can tighten the limits but not lift them.
    const size_t maxBytes = std::min(limits.maxBytes, kMaxPictureBytes);
    const uint64_t maxPixels = std::min(limits.maxPixels, kMaxPicturePixels);
    if (bytes.size() > maxBytes)
        return refuse("data of " + std::to_string(bytes.size()) + " bytes, more than the " +
                      std::to_string(maxBytes) + " allowed");
    // Only the two formats pictures come in; other decoders stay out of reach.
    const auto header = readPictureHeader(bytes.data(), bytes.size());
    if (!header) return refuse("data is neither PNG nor JPEG (" + std::to_string(bytes.size()) + " bytes)");
    const std::string size = std::to_string(header->width) + " x " + std::to_string(header->height) + " pixels";
    if (header->width == 0 || header->height == 0) return refuse(std::string(header->format) + " of " + size);
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    if (uint64_t{header->width} * header->height > maxPixels)
        return refuse(std::string(header->format) + " of " + size + ", more than the " + std::to_string(maxPixels) +
                      " pixels allowed");
    if (!codec()) return refuse("no picture decoder in this program");
    std::string reason;
    auto pic = codec()->decode(bytes, *header, reason);
    if (!pic) return refuse(reason);
    return pic;
}

std::shared_ptr<Picture> loadImageFile(const std::filesystem::path& path, std::string* why,
                                       const PictureLimits& limits) {
    auto refuse = [&](const std::string& reason) -> std::shared_ptr<Picture> {
        Log::warning("Picture file " + path.string() + ": " + reason);
        if (why) *why = reason;
        return nullptr;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return refuse("not found");
    const size_t maxBytes = std::min(limits.maxBytes, kMaxPictureBytes);
    // A failure here is no refusal: the early size test and the reserve below are skipped, and the
    // limit on reading still holds.
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (!ec && fileSize > maxBytes)
        return refuse("file of " + std::to_string(fileSize) + " bytes, more than the " + std::to_string(maxBytes) +
                      " allowed");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("could not be opened");
    // Enough of the start to tell a picture, then the rest up to the limit
    // (the file may have grown since its size was looked at).
    std::vector<uint8_t> bytes;
    // Grows the buffer by at most 64 KiB a turn and cuts it back to what arrived. A file of 100000
    // bytes comes as 8, then 65536, then 34456, where the short read ends the loop.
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
    // One byte past the limit is enough to tell a file that is too large from one that just fits.
    readMore(maxBytes + 1);
    if (in.bad()) return refuse("could not be read");
    if (bytes.size() > maxBytes) return refuse("more than the " + std::to_string(maxBytes) + " bytes allowed");
    std::string reason;
    auto pic = decodeImage(bytes, &reason, limits);
    if (!pic) return refuse(reason);
    pic->name = path.filename().string();
    return pic;
}

std::vector<uint8_t> encodePng(const Picture& picture) {
    std::vector<uint8_t> out;
    std::string why = picture.empty() ? "empty picture" : !codec() ? "no picture encoder in this program" : "";
    if (why.empty()) out = codec()->encodePng(picture, why);
    if (out.empty()) Log::warning("Could not encode PNG: " + why);
    return out;
}

bool savePng(const Picture& picture, const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = encodePng(picture);
    if (bytes.empty()) return false;
    std::string why;
    std::error_code ec;
    // A bare name such as a.png has no parent path, and its folder is the current one.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, ec)) {
        Log::warning("Could not write PNG file: " + path.string() + ": the folder " + folder.string() +
                     " does not exist");
        return false;
    }
    if (!writeFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &why)) {
        Log::warning("Could not write PNG file: " + path.string() + ": " + why);
        return false;
    }
    return true;
}

}  // namespace eng
