/*
 * Keeps one overlay root object alive across scene loads and runs the services' tickers from it.
 * addTicker() makes sure the root exists and appends to a list that lives apart from it; the host
 * component on the root walks that list once a frame, so a root made anew carries on with the same
 * tickers. The ui helpers build rectangles, labels and buttons under a given parent, with labels
 * passing through translate() and rounded shapes drawn once and then cached.
 */
#include "platform/Overlay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/Scene.h"

namespace platform {

void resetAdsForTests();
void resetToastForTests();
void resetPickerForTests();
void resetShareForTests();
void resetNotificationsForTests();
void resetTimerForTests();
void resetStoreLinksForTests();
void resetSocialForTests();
void resetSecretsForTests();

namespace {

struct Ticker {
    uint64_t id;
    // Shared so that update() can hold the callable while it runs, even when the call erases this
    // entry or makes the vector reallocate.
    std::shared_ptr<const std::function<void()>> fn;
    std::function<bool()> idle;  // may be empty: never idle
};

// Never freed: services may remove their tickers while the program exits.
std::vector<Ticker>& tickers() {
    static auto* t = new std::vector<Ticker>;
    return *t;
}
// Raised before use, so the first id is 1 and 0 is free to mean no ticker.
uint64_t g_nextTicker = 0;
eng::Ref<eng::GameObject> g_root;
Translator g_translator;

// Runs the services' tickers; lives on the overlay root.
class OverlayHost : public eng::ComponentOf<OverlayHost> {
public:
    // Works from a copy of the ids and looks each one up again, because a tick may add or remove
    // tickers and so invalidate iterators. One removed earlier in the frame is skipped; one added
    // waits for the next frame.
    void update() override {
        ids_.clear();
        for (auto& t : tickers()) ids_.push_back(t.id);
        for (uint64_t id : ids_) {
            auto& list = tickers();
            auto it = std::find_if(list.begin(), list.end(), [id](const Ticker& t) { return t.id == id; });
            if (it == list.end()) continue;
            auto fn = it->fn;  // a ticker may remove itself
            (*fn)();
        }
    }
    // Also true for an empty list. A single ticker without an idle test makes it false.
    bool frameWorkIdle() const override {
        return std::all_of(tickers().begin(), tickers().end(), [](const Ticker& t) { return t.idle && t.idle(); });
    }

private:
    std::vector<uint64_t> ids_;  // this frame's tickers; kept to reuse its memory
};

// Signed distance from the point to the rounded outline (negative inside), turned into coverage
// over a one-pixel ramp. For a 10 x 10 shape with r = 3, the point (1.5, 0.5) gives qx = 1.5 and
// qy = 2.5, a distance of about -0.085 and so a coverage of about 0.58.
float roundedCoverage(float x, float y, float w, float h, float r) {
    float qx = std::fabs(x - w / 2) - (w / 2 - r), qy = std::fabs(y - h / 2) - (h / 2 - r);
    float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
    return std::clamp(0.5f - outside, 0.f, 1.f);
}

}  // namespace

eng::GameObject* overlayRoot() {
    if (auto* r = g_root.get()) return r;
    eng::GameObject* r = nullptr;
    {
        eng::LifecycleBatch batch;
        r = eng::GameObject::create("PlatformOverlay");
        r->size = {eng::kDesignWidth, eng::kDesignHeight};
        r->sortOrder = kOverlaySortOrder;
        r->addComponent<OverlayHost>();
    }
    eng::SceneManager::dontDestroyOnLoad(r);
    g_root = r;
    return r;
}

uint64_t addTicker(std::function<void()> tick, std::function<bool()> idle) {
    overlayRoot();
    tickers().push_back({++g_nextTicker, std::make_shared<const std::function<void()>>(std::move(tick)), std::move(idle)});
    return g_nextTicker;
}

// An unknown id changes nothing, and a tick may call this on itself.
void removeTicker(uint64_t id) {
    auto& list = tickers();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Ticker& t) { return t.id == id; }), list.end());
}

void setTranslator(Translator t) { g_translator = std::move(t); }

std::pair<std::string, eng::FontFace> translate(const std::string& key, const std::string& english) {
    if (g_translator) return g_translator(key, english);
    return {english, ui::fontFor(english)};
}

// The ticker list is not emptied here: watchSaveFailures() registers its ticker just once a run
// and relies on the entry staying.
void resetForTests() {
    resetAdsForTests();
    resetToastForTests();
    resetPickerForTests();
    resetShareForTests();
    resetNotificationsForTests();
    resetTimerForTests();
    resetStoreLinksForTests();
    resetSocialForTests();
    resetSecretsForTests();
    if (auto* r = g_root.get()) eng::GameObject::destroy(r);
    g_root = nullptr;
}

namespace ui {

// The first Devanagari or Gujarati letter decides, even in mixed text. For example, the bytes E0
// A4 95 decode to U+0915, which is Devanagari.
eng::FontFace fontFor(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // A stray continuation byte counts as length 1, so the loop moves on through malformed
        // text too.
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (len == 3 && i + 2 < utf8.size()) {
            unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            if (cp >= 0x0900 && cp <= 0x097F) return eng::FontFace::Devanagari;
            if (cp >= 0x0A80 && cp <= 0x0AFF) return eng::FontFace::Gujarati;
        }
        i += static_cast<size_t>(len);
    }
    return eng::FontFace::Latin;
}

eng::Sprite white() {
    static eng::Sprite s = [] {
        auto p = std::make_shared<eng::Picture>(1, 1, eng::Rgba{255, 255, 255, 255});
        p->name = "platform-white";
        return eng::Sprite(p);
    }();
    return s;
}

// The cache is keyed by the radius as asked for, before it is limited, and its entries are kept
// for the rest of the run.
eng::Sprite rounded(int w, int h, int radius) {
    static std::map<std::tuple<int, int, int>, eng::Sprite> cache;
    w = std::max(w, 1);
    h = std::max(h, 1);
    auto key = std::make_tuple(w, h, radius);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto p = std::make_shared<eng::Picture>(w, h);
    p->name = "platform-rounded";
    // At most half the shorter side: radius 14 on a height of 20 becomes 10.
    const float r = std::min<float>(static_cast<float>(radius), std::min(w, h) / 2.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples at the pixel's centre, hence the added 0.5.
            float c = roundedCoverage(x + 0.5f, y + 0.5f, static_cast<float>(w), static_cast<float>(h), r);
            p->at(x, y) = {255, 255, 255, static_cast<uint8_t>(std::lround(255 * c))};
        }
    eng::Sprite s = p;
    cache[key] = s;
    return s;
}

eng::GameObject* rect(eng::GameObject* parent, const std::string& name, eng::Vec2 size, eng::Vec3 pos,
                      eng::Color color, bool hits, int radius) {
    eng::GameObject* g = eng::GameObject::create(name, parent);
    g->size = size;
    g->localPosition = pos;
    auto* img = g->addComponent<eng::Image>();
    img->sprite = radius > 0 ? rounded(static_cast<int>(size.x), static_cast<int>(size.y), radius) : white();
    img->color = color;
    img->raycastTarget = hits;
    return g;
}

eng::GameObject* text(eng::GameObject* parent, const std::string& name, const std::string& key,
                      const std::string& english, eng::Vec2 size, eng::Vec3 pos, int fontSize, eng::Color color) {
    eng::GameObject* g = eng::GameObject::create(name, parent);
    g->size = size;
    g->localPosition = pos;
    auto* t = g->addComponent<eng::Text>();
    // Text and font come as a pair, since the font has to hold the letters of the translated text.
    auto [str, font] = translate(key, english);
    t->text = str;
    t->font = font;
    t->fontSize = fontSize;
    t->color = color;
    t->wrap = true;
    return g;
}

eng::Button* button(eng::GameObject* parent, const std::string& name, const std::string& key,
                    const std::string& english, eng::Vec2 size, eng::Vec3 pos, eng::Color color) {
    eng::GameObject* g = rect(parent, name, size, pos, color, true, 14);
    // The label is 10 units narrower than the button, which leaves 5 free on either side when
    // centred.
    text(g, "Text", key, english, {size.x - 10, size.y}, {}, 24, eng::Color::white());
    return g->addComponent<eng::Button>();
}

}  // namespace ui

}  // namespace platform
