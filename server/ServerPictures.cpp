#include "ServerPictures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "art/Avatars.h"
#include "art/CardArt.h"
#include "art/Raster.h"
#include "engine/ImageCodec.h"

namespace rserver {

namespace {

std::string pngText(const eng::Picture& pic) {
    const std::vector<uint8_t> bytes = eng::encodePng(pic);
    return std::string(bytes.begin(), bytes.end());
}

// The pictures drawn lately, the least recently asked for going first when
// the cache would hold more than its count or its bytes. A picture being
// drawn is drawn once: whoever asks for it meanwhile waits for that drawing
// instead of starting another. The lock is held only to look up and to keep,
// never while drawing, so cached pictures are served during any amount of
// drawing.
class PictureCache {
public:
    using Png = std::shared_ptr<const std::string>;

    template <class Draw>
    Png get(const std::string& key, Draw draw) {
        std::shared_future<Png> pending;
        std::promise<Png> mine;
        {
            std::lock_guard lock(m_);
            if (auto it = index_.find(key); it != index_.end()) {
                order_.splice(order_.begin(), order_, it->second);
                return it->second->second;
            }
            if (auto it = drawing_.find(key); it != drawing_.end()) {
                pending = it->second;
            } else {
                drawing_.emplace(key, mine.get_future().share());
            }
        }
        if (pending.valid()) return pending.get();
        Png png;
        if (!slots_.take()) {
            // Too many pictures being drawn: nothing now, for everyone waiting.
            std::lock_guard lock(m_);
            drawing_.erase(key);
            mine.set_value(nullptr);
            return nullptr;
        }
        ++draws_;
        try {
            png = std::make_shared<const std::string>(draw());
        } catch (...) {
            slots_.give();
            std::lock_guard lock(m_);
            drawing_.erase(key);
            mine.set_exception(std::current_exception());
            throw;
        }
        slots_.give();
        {
            std::lock_guard lock(m_);
            drawing_.erase(key);
            keep(key, png);
        }
        mine.set_value(png);
        return png;
    }

    void setLimits(size_t count, size_t bytes) {
        std::lock_guard lock(m_);
        maxCount_ = count;
        maxBytes_ = bytes;
        trim();
    }

    PictureCacheStats stats() const {
        std::lock_guard lock(m_);
        return {order_.size(), bytes_, draws_.load()};
    }

private:
    // A few pictures are drawn at once (each drawing takes some megabytes
    // for a moment); a drawing waits a while for its turn, then gives up.
    class DrawSlots {
    public:
        bool take() {
            std::unique_lock lock(m_);
            if (!cv_.wait_for(lock, kPictureDrawWait, [this] { return free_ > 0; })) return false;
            --free_;
            return true;
        }
        void give() {
            {
                std::lock_guard lock(m_);
                ++free_;
            }
            cv_.notify_one();
        }

    private:
        std::mutex m_;
        std::condition_variable cv_;
        int free_ = kPictureDrawSlots;
    };

    void keep(const std::string& key, const Png& png) {
        if (index_.count(key) || png->size() > maxBytes_ || maxCount_ == 0) return;
        order_.emplace_front(key, png);
        index_.emplace(key, order_.begin());
        bytes_ += png->size() + key.size();
        trim();
    }

    void trim() {
        while (!order_.empty() && (order_.size() > maxCount_ || bytes_ > maxBytes_)) {
            auto& last = order_.back();
            bytes_ -= last.second->size() + last.first.size();
            index_.erase(last.first);
            order_.pop_back();
        }
    }

    mutable std::mutex m_;
    std::list<std::pair<std::string, Png>> order_;  // most recently asked for first
    std::unordered_map<std::string, std::list<std::pair<std::string, Png>>::iterator> index_;
    std::unordered_map<std::string, std::shared_future<Png>> drawing_;
    size_t bytes_ = 0;
    std::atomic<size_t> draws_{0};
    size_t maxCount_ = kPictureCacheCount;
    size_t maxBytes_ = kPictureCacheBytes;
    DrawSlots slots_;
};

PictureCache& pictureCache() {
    static PictureCache c;
    return c;
}

// Looks the picture up, or draws it with draw(size) and keeps it. The key
// names what the drawing depends on (so that many names sharing one look
// share one picture); "" when it could not be drawn now.
template <class Draw>
std::string cached(const std::string& kind, const std::string& variant, int size, Draw draw) {
    size = std::clamp(size, 16, 512);
    const std::string key = kind + ":" + std::to_string(size) + ":" + variant;
    const auto png = pictureCache().get(key, [&] { return pngText(draw(size)); });
    return png ? *png : std::string();
}

constexpr uint64_t kIconColours = 8;
constexpr uint64_t kIconSymbols = 6;

eng::Picture drawIcon(uint64_t h, int size) {
    // Drawn at 256 and scaled, so every size has the same shape.
    constexpr int kBase = 256;
    static const uint32_t palette[][2] = {{0x1e88e5, 0x0d47a1}, {0xe53935, 0x8e0000}, {0x43a047, 0x1b5e20},
                                          {0xfb8c00, 0xbf360c}, {0x8e24aa, 0x4a148c}, {0x00897b, 0x004d40},
                                          {0xfdd835, 0xf57f17}, {0x3949ab, 0x1a237e}};
    static_assert(std::size(palette) == kIconColours);
    const auto& colours = palette[h % kIconColours];
    eng::Picture pic(kBase, kBase);
    art::fillRoundedRect(pic, 8, 8, kBase - 16, kBase - 16, 52,
                         art::Paint::linear({0, 0}, {0, kBase}, art::rgb(colours[0]), art::rgb(colours[1])));
    art::outlineRoundedRect(pic, 8, 8, kBase - 16, kBase - 16, 52, 6, art::rgb(0xffffff, 90));
    const art::Rgba white = art::rgb(0xffffff);
    const int symbol = static_cast<int>((h >> 8) % kIconSymbols);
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

void setPictureCacheLimits(size_t count, size_t bytes) { pictureCache().setLimits(count, bytes); }

PictureCacheStats pictureCacheStats() { return pictureCache().stats(); }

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
    const auto pictures = art::avatars();
    // The bot pictures (after the player's own four) serve as friends' faces.
    const size_t first =
        pictures.size() > static_cast<size_t>(art::kPlayerAvatarCount) ? static_cast<size_t>(art::kPlayerAvatarCount) : 0;
    const size_t pick = first + nameHash(id) % (pictures.size() - first);
    return cached("profile", std::to_string(pick), size, [&](int px) {
        // The avatars are drawn on their first read, which is not for two
        // threads at once: one copy at a time, the scaling outside.
        static std::mutex avatarMutex;
        eng::Picture src;
        {
            std::lock_guard lock(avatarMutex);
            src = *pictures[pick];
        }
        return px == src.width() ? src : art::resized(src, px, px);
    });
}

namespace {

// The look depends only on the colours and the symbol the name picks.
uint64_t iconLook(uint64_t h) { return (h % kIconColours) * kIconSymbols + (h >> 8) % kIconSymbols; }

std::string iconOfHash(uint64_t h, int size) {
    return cached("icon", std::to_string(iconLook(h)), size, [&](int px) { return drawIcon(h, px); });
}

}  // namespace

std::string appIconPng(const std::string& name, int size) { return iconOfHash(nameHash(name), size); }

void drawIconsAhead(int size) {
    pictureCache();  // made before the drawer, so that it goes after it at the end
    static struct Ahead {
        std::jthread thread;
        ~Ahead() {
            thread.request_stop();
            if (thread.joinable()) thread.join();
        }
    } ahead;
    if (ahead.thread.joinable()) return;
    ahead.thread = std::jthread([size](std::stop_token stop) {
        // One hash per look: colours from the low bits, the symbol from bits 8 and up.
        for (uint64_t colour = 0; colour < kIconColours && !stop.stop_requested(); ++colour)
            for (uint64_t symbol = 0; symbol < kIconSymbols && !stop.stop_requested(); ++symbol)
                iconOfHash(symbol * 256 + colour, size);
    });
}

}  // namespace rserver
