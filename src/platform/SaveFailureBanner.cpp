#include "platform/SaveFailureBanner.h"

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/PrefStore.h"
#include "engine/Ui.h"
#include "platform/Overlay.h"

namespace platform {

namespace {

constexpr const char* kEnglish = "Progress could not be saved. The game tries again with the next change.";

eng::Ref<eng::GameObject>& strip() {
    static eng::Ref<eng::GameObject> s;
    return s;
}

void tick() {
    // A flag of the store: no query of the file.
    const bool failing = eng::Prefs::saveFailing();
    eng::GameObject* shown = strip().get();
    if (failing && !shown) {
        eng::GameObject* root = overlayRoot();
        eng::GameObject* s = nullptr;
        {
            eng::LifecycleBatch batch;
            // A thin strip along the top edge, over as little as it can.
            s = ui::rect(root, "SaveFailed", {1000, 38}, {0, eng::kDesignHeight / 2 - 21, 0},
                         eng::Color::rgba8(150, 30, 30, 235), false, 14);
            auto* t = ui::text(s, "Text", "save_failed_notice", kEnglish, {980, 36}, {}, 20, eng::Color::white());
            t->getComponent<eng::Text>()->wrap = false;
        }
        s->setAsLastSibling();
        strip() = s;
        eng::Log::warning("Showing the player that progress could not be saved");
    } else if (!failing && shown) {
        eng::GameObject::destroy(shown);
        strip() = nullptr;
        eng::Log::info("Progress is saved again; the notice is gone");
    }
}

}  // namespace

void watchSaveFailures() {
    static bool watching = false;
    if (!watching) {
        watching = true;
        addTicker(tick, [] { return eng::Prefs::saveFailing() == (strip().get() != nullptr); });
    }
    overlayRoot();  // the tickers run on the overlay root, made anew after a reset
}

eng::GameObject* saveFailureStrip() { return strip().get(); }

}  // namespace platform
