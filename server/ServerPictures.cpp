/*
 * Draws profile pictures and app icons, encodes them as PNG and keeps the bytes in a process-wide
 * map. Both kinds go through cached, which limits the size, looks under kind, name and size, and
 * calls the given drawing function only on a miss. The choice of avatar, colours and symbol rests
 * on nameHash, so a name does not change its look between requests.
 */
#include "ServerPictures.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "art/Avatars.h"
#include "art/CardArt.h"
#include "art/Raster.h"
#include "engine/ImageCodec.h"

namespace rserver {

namespace {

std::mutex& pictureMutex() {
    static std::mutex m;
    return m;
}

std::map<std::pair<std::string, int>, std::string>& pictureCache() {
    static std::map<std::pair<std::string, int>, std::string> c;
    return c;
}

std::string pngText(const eng::Picture& pic) {
    const std::vector<uint8_t> bytes = eng::encodePng(pic);
    return std::string(bytes.begin(), bytes.end());
}

// Looks the picture up, or draws it with draw(size) and keeps it.
template <class Draw>
std::string cached(const std::string& kind, const std::string& name, int size, Draw draw) {
    // Clamping comes before the key is made, so sizes 5 and 16 share one entry, and draw gets the
    // clamped value. The mutex stays locked while drawing: of two requests for the same new
    // picture, the second waits and finds it in the cache.
    size = std::clamp(size, 16, 512);
    std::lock_guard lock(pictureMutex());
    auto key = std::make_pair(kind + ":" + name, size);
    auto& cache = pictureCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string png = pngText(draw(size));
    cache.emplace(key, png);
    return png;
}

eng::Picture drawIcon(uint64_t h, int size) {
    // Drawn at 256 and scaled, so every size has the same shape.
    constexpr int kBase = 256;
    static const uint32_t palette[][2] = {{0x1e88e5, 0x0d47a1}, {0xe53935, 0x8e0000}, {0x43a047, 0x1b5e20},
                                          {0xfb8c00, 0xbf360c}, {0x8e24aa, 0x4a148c}, {0x00897b, 0x004d40},
                                          {0xfdd835, 0xf57f17}, {0x3949ab, 0x1a237e}};
    // Eight colour pairs use the lowest three bits of the hash; the symbol is taken from bit 8
    // upwards, so the colour does not fix the symbol.
    const auto& colours = palette[h % std::size(palette)];
    eng::Picture pic(kBase, kBase);
    art::fillRoundedRect(pic, 8, 8, kBase - 16, kBase - 16, 52,
                         art::Paint::linear({0, 0}, {0, kBase}, art::rgb(colours[0]), art::rgb(colours[1])));
    art::outlineRoundedRect(pic, 8, 8, kBase - 16, kBase - 16, 52, 6, art::rgb(0xffffff, 90));
    const art::Rgba white = art::rgb(0xffffff);
    // 0 to 3 become suits 1 to 4, 4 is the star and 5 the dots.
    const int symbol = static_cast<int>((h >> 8) % 6);
    const float c = kBase / 2.f;
    if (symbol < 4) {
        art::fill(pic, art::suitPath(symbol + 1, c, c, 140), white);
    } else if (symbol == 4) {
        art::fill(pic, art::Path().star(c, c + 6, 92, 40, 5), white);
    } else {
        // Four dots, as on a board game's die.
        for (int i = 0; i < 4; ++i) art::fillCircle(pic, c + (i % 2 ? 44 : -44), c + (i / 2 ? 44 : -44), 28, white);
    }
    return size == kBase ? pic : art::resized(pic, size, size);
}

}  // namespace

uint64_t nameHash(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    // unsigned char gives the same hash whether or not char is signed; the product wraps modulo
    // 2^64.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string profilePicturePng(const std::string& id, int size) {
    return cached("profile", id, size, [&](int px) {
        const auto pictures = art::avatars();
        // The bot pictures (after the player's own four) serve as friends' faces.
        const size_t first = pictures.size() > static_cast<size_t>(art::kPlayerAvatarCount)
                                 ? static_cast<size_t>(art::kPlayerAvatarCount)
                                 : 0;
        // With 10 pictures, 4 of them the player's own, a hash of 13 gives 4 + 13 % 6 = 5. first
        // is 0 when there are no others, which keeps the divisor above zero for a non-empty list.
        const size_t pick = first + nameHash(id) % (pictures.size() - first);
        const eng::Picture& src = *pictures[pick];
        return px == src.width() ? src : art::resized(src, px, px);
    });
}

std::string appIconPng(const std::string& name, int size) {
    return cached("icon", name, size, [&](int px) { return drawIcon(nameHash(name), px); });
}

}  // namespace rserver
