/*
 * Records and logs each toast message, then displays it as a strip on the overlay, through one
 * replaceable service made on first use. The overlay version keeps its strips in a list from
 * oldest to newest; display() adds to it or extends a strip, and a ticker counts the times down
 * and removes what has run out. Either change to the list is followed by a new layout, which alone
 * decides the positions.
 */
#include "platform/Toast.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "platform/Overlay.h"

namespace platform {

namespace {

std::unique_ptr<ToastService>& slotOfToast() {
    static std::unique_ptr<ToastService> impl;
    return impl;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: a two-byte
// accented letter counts once.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void ToastService::show(const std::string& message, ToastLength length) {
    history_.push_back(message);
    eng::Log::info("Toast: " + message);
    display(message, length);
}

struct OverlayToast::Impl {
    struct Live {
        eng::Ref<eng::GameObject> obj;
        double remaining;
        std::string message;
    };
    std::vector<Live> live;
    uint64_t ticker = 0;

    void layout() {
        // Newest at the bottom, older ones above it.
        float y = -eng::kDesignHeight / 2 + 100;
        // Walks from the newest strip back, raising y by each height plus a gap of 12, so with
        // strips 60 high the next older one sits 72 above.
        for (auto it = live.rbegin(); it != live.rend(); ++it)
            if (auto* g = it->obj.get()) {
                g->localPosition = {0, y, 0};
                y += g->size.y + 12;
            }
    }

    void tick() {
        const double dt = eng::Time::unscaledDeltaTime();
        bool changed = false;
        for (auto& l : live) {
            l.remaining -= dt;
            // A strip whose object has gone by other means is dropped here too, without waiting
            // for its time.
            if (l.remaining <= 0 || !l.obj) {
                if (auto* g = l.obj.get()) eng::GameObject::destroy(g);
                l.obj = nullptr;
                changed = true;
            }
        }
        // Finished strips were only marked by a null obj above; erasing after the loop keeps its
        // iteration valid.
        live.erase(std::remove_if(live.begin(), live.end(), [](const Live& l) { return !l.obj; }), live.end());
        if (changed) layout();
    }
};

OverlayToast::OverlayToast() : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    impl_->ticker = addTicker([impl] { impl->tick(); }, [impl] { return impl->live.empty(); });
}

OverlayToast::~OverlayToast() {
    // The ticker's functions hold a plain pointer to the Impl, so they must be removed before it
    // is destroyed.
    removeTicker(impl_->ticker);
    for (auto& l : impl_->live)
        if (auto* g = l.obj.get()) eng::GameObject::destroy(g);
}

int OverlayToast::visibleCount() const {
    int n = 0;
    for (auto& l : impl_->live)
        if (l.obj) ++n;
    return n;
}

void OverlayToast::display(const std::string& source, ToastLength length) {
    // The message as written in code is the key of what the player reads.
    const std::string message = translate(source, source).first;
    const double seconds = length == ToastLength::Long ? kLongSeconds : kShortSeconds;
    // The same message still on screen stays the one strip, for the longer
    // of its time left and the new one.
    for (auto& l : impl_->live)
        if (l.obj && l.message == message) {
            // A strip with 3 seconds left keeps them when shown again as Short, while one with 0.5
            // left goes back to 2.
            l.remaining = std::max(l.remaining, seconds);
            return;
        }
    eng::GameObject* root = overlayRoot();
    // Estimates 14 units a character plus 60 for the margins, within limits: 10 characters give
    // 200, raised to 240; 30 give 480; 75 give 1110, cut to 1100.
    const float width = std::clamp(60.f + 14.f * static_cast<float>(codePoints(message)), 240.f, 1100.f);
    eng::GameObject* strip = nullptr;
    {
        eng::LifecycleBatch batch;
        strip = ui::rect(root, "Toast", {width, 60}, {}, eng::Color::rgba8(20, 20, 20, 225), false, 28);
        auto* t = ui::text(strip, "Text", "", message, {width - 30, 56}, {}, 24, eng::Color::white());
        t->getComponent<eng::Text>()->wrap = false;
    }
    strip->setAsLastSibling();
    impl_->live.push_back({strip, seconds, message});
    impl_->layout();
}

ToastService& toast() {
    auto& impl = slotOfToast();
    if (!impl) impl = std::make_unique<OverlayToast>();
    return *impl;
}

// Passing null brings the overlay toast back at the next toast() call. The old service is
// destroyed together with its history.
void setToast(std::unique_ptr<ToastService> impl) { slotOfToast() = std::move(impl); }

void showToast(const std::string& message, ToastLength length) { toast().show(message, length); }

void resetToastForTests() { slotOfToast().reset(); }

}  // namespace platform
