/*
 * Carries the game from scene to scene behind a loading screen and repaints the themed pictures on
 * arrival. create() builds the lasting object and awake registers it as the instance.
 * LoadSceneWithName raises the screen, waits, asks the engine for the scene and then waits on
 * isLoading, which OnSceneLoded, subscribed in onEnable, clears. ChangeBackground and ChangeTable
 * read the saved choice and log a bad one instead of letting the exception out, so a wrong
 * preference does not keep the loading screen up.
 */
#include "shell/SceneController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "art/TableArt.h"
#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/Required.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "platform/SaveFailureBanner.h"
#include "platform/AdNetwork.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "shell/AdManager.h"
#include "ui/SceneKit.h"

namespace {

// Turns the loading screen's ring, in real time.
class LoadingSpinner : public eng::ComponentOf<LoadingSpinner> {
public:
    float degreesPerSecond = -240;
    void update() override {
        eng::Vec3 e = go().localEulerAngles();
        // fmod keeps the stored angle within one turn. At -350 degrees, a frame of a fifteenth of
        // a second adds -16, and -366 is stored as -6.
        go().setLocalEulerAngles({e.x, e.y, std::fmod(e.z + degreesPerSecond * eng::Time::unscaledDeltaTime(), 360.f)});
    }
};

eng::Sprite ringSprite() {
    // Drawn on the first call and shared by later ones.
    static eng::Sprite s = [] {
        const int d = 96;
        auto p = std::make_shared<eng::Picture>(d, d);
        p->name = "loading-ring";
        // With d = 96 the centre is 48, outer is 46 and inner is 34: a band 12 pixels wide, 2
        // pixels clear of the picture's edge.
        const float c = d / 2.f, outer = d / 2.f - 2, inner = outer - 12;
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) {
                float dx = x + 0.5f - c, dy = y + 0.5f - c;
                float r = std::hypot(dx, dy);
                // Coverage of the pixel by the band, which softens both rims. At r = 40 both
                // distances are 6, clamped to 1; at r = 45.75 the outer distance is 0.25, giving
                // 0.75; from r = 46.5 outwards it is 0 and the pixel is skipped.
                float cov = std::clamp(std::min(outer - r, r - inner) + 0.5f, 0.f, 1.f);
                if (cov <= 0) continue;
                // A fading tail: full at the head, thin at the end of the turn.
                float a = std::atan2(dy, dx);  // -pi..pi
                // Maps the angle to 0..1, so the alpha rises from 15 to 100 percent round the
                // ring. Halfway, t = 0.5 gives 0.575, or 147 of 255 at full coverage.
                float t = (a + 3.14159265f) / (2 * 3.14159265f);
                p->at(x, y) = {240, 190, 60, static_cast<uint8_t>(std::lround(255 * cov * (0.15f + 0.85f * t)))};
            }
        return eng::Sprite(p);
    }();
    return s;
}

}  // namespace

void SceneController::awake() {
    // A second controller removes its own object and leaves before it touches any shared state.
    // onDestroy clears instance only for its owner, so the duplicate's end does not unregister the
    // first one.
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    eng::SceneManager::dontDestroyOnLoad(gameObject());
    if (auto* l = loadingScreen.get()) l->setActive(false);
    if (applyEngineSettings) {
        // The table holds the screen saver off while a round is played.
        eng::Engine::setKeepScreenAwake(false);
        eng::Engine::setTargetFrameRate(15);
        eng::Engine::setMultiTouch(false);
        if (!platform::keepLog()) eng::Log::setEnabled(false);
    }
}

void SceneController::onEnable() {
    eng::SceneManager::sceneLoaded().subscribe(this, [this](const std::string& scene) { OnSceneLoded(scene); });
}


void SceneController::onDestroy() {
    if (instance == this) instance = nullptr;
}

void SceneController::LoadScene(const std::string& name, std::any argument) {
    startCoroutine(LoadSceneWithName(name, std::move(argument)));
}

bool SceneController::LoadOnInstance(const std::string& name) {
    if (!instance) return false;
    instance->startCoroutine(instance->LoadSceneWithName(name));
    return true;
}

eng::Co SceneController::LoadSceneWithName(std::string levelName, std::any argument) {
    if (auto* l = loadingScreen.get()) l->setActive(true);
    // The loading screen stands in front of everything until the new scene
    // is there, for keys as for the pointer: the scene it covers must not
    // open its quit question under it (that pauses the game clock the wait
    // below runs on, and nobody could answer it).
    eng::Input::claimBackKey(this, [] {});
    co_await eng::WaitForSeconds(kLoadSeconds);
    eng::SceneManager::loadScene(levelName, std::move(argument));
    isLoading = true;
    // The back key claim and the loading screen both last until OnSceneLoded has cleared the flag.
    co_await eng::WaitUntil([this] { return !isLoading; });
    eng::Input::releaseBackKey(this);
    if (auto* l = loadingScreen.get()) l->setActive(false);
}

void SceneController::ChangeBackground() {
    try {
        for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag(BackTag)) {
            auto* img = g->getComponent<eng::Image>();
            if (!img) throw std::runtime_error("the object '" + g->name + "' tagged Background has no Image");
            const int i = UserPrefs::Background();
            // The count is taken from the same list the picture is taken from below, so the range
            // check holds for either source.
            const size_t count = BackgroundSprite.empty() ? static_cast<size_t>(art::backgroundCount())
                                                          : BackgroundSprite.size();
            if (i < 0 || static_cast<size_t>(i) >= count)
                throw std::out_of_range("background " + std::to_string(i) + " is outside the " +
                                        std::to_string(count) + " background pictures");
            img->sprite = BackgroundSprite.empty() ? art::background(i) : BackgroundSprite[static_cast<size_t>(i)];
        }
    } catch (const std::exception& e) {
        eng::Log::warning(std::string("Exception :") + e.what());
    }
}

void SceneController::ChangeTable() {
    try {
        auto tables = eng::GameObject::findGameObjectsWithTag(TableTag);
        if (tables.empty()) throw std::runtime_error("there is no object tagged Table");
        // Just the first tagged object is repainted; further ones would keep their picture.
        eng::GameObject* g = tables.front();
        auto* img = g->getComponent<eng::Image>();
        if (!img) throw std::runtime_error("the object '" + g->name + "' tagged Table has no Image");
        const int i = UserPrefs::Tabel();
        const size_t count = TableSprite.empty() ? static_cast<size_t>(art::tableCount()) : TableSprite.size();
        if (i < 0 || static_cast<size_t>(i) >= count)
            throw std::out_of_range("table " + std::to_string(i) + " is outside the " + std::to_string(count) +
                                    " table pictures");
        img->sprite = TableSprite.empty() ? art::table(i) : TableSprite[static_cast<size_t>(i)];
    } catch (const std::exception& e) {
        eng::Log::warning(std::string("Exception :") + e.what());
    }
}

void SceneController::fontsChanged() {
    // Ends with the screen hidden even if it was showing before, so a caller that also starts a
    // load does so afterwards, as Settings::ApplyLanguage does.
    if (auto* l = loadingScreen.get()) l->setActive(true);
    go().broadcastMessage("setFonts");
    if (auto* l = loadingScreen.get()) l->setActive(false);
}

void SceneController::OnSceneLoded(const std::string& scene) {
    ChangeBackground();
    // The card table's felt follows the saved table choice as well.
    if (!eng::GameObject::findGameObjectsWithTag(TableTag).empty()) ChangeTable();
    // Cleared after the repaint, so the loading screen goes away over a scene that already has its
    // chosen pictures.
    isLoading = false;
    if (scene == MAINMENU) {
        // Takes down a banner carried over from the scene before; with no AdManager alive the
        // platform is called directly.
        if (AdManager::instance) {
            AdManager::instance->HideBanner();
            AdManager::instance->DestroyBanner();
        } else {
            platform::ads().hideBanner();
            platform::ads().destroyBanner();
        }
    }
}

SceneController* SceneController::create() {
    // Makes repeated calls harmless: the object, the string table and the platform hooks below are
    // set up just when there is no live controller.
    if (instance) return instance;
    SceneController* sc = nullptr;
    {
        eng::LifecycleBatch batch;
        eng::GameObject* root = eng::GameObject::create("SceneController");
        root->size = {eng::kDesignWidth, eng::kDesignHeight};
        root->sortOrder = kSortOrder;

        eng::GameObject* screen = kit::node(root, "LoadingScreen", {eng::kDesignWidth, eng::kDesignHeight});
        // The shade has full alpha (255), so the change of scene behind it is not seen.
        kit::blocker(screen, "Shade", eng::Color::rgba8(12, 22, 38, 255));
        kit::picture(screen, "Logo", art::chestIcon(), {120, 120}, {0, 120, 0}, eng::Color::white(), false);
        eng::GameObject* ring = kit::picture(screen, "Ring", ringSprite(), {96, 96}, {0, -10, 0}, eng::Color::white(), false);
        ring->addComponent<LoadingSpinner>();
        eng::GameObject* label = kit::label(screen, "Label", "Loading...", {600, 60}, {0, -110, 0}, 34, kit::Palette::gold());
        LocalizedText::attach(label, "loading");
        screen->setActive(false);

        sc = root->addComponent<SceneController>();
        sc->loadingScreen = screen;

        // The string table lives with the controller, kept across loads.
        LocalizationManager::create(root);
    }
    // The platform's own panels (house adverts, the path entry), its toasts
    // and reminders show their texts in the player's language too (in
    // English while none is chosen).
    platform::setTranslator([](const std::string& key, const std::string& english) {
        // The saved language is read on each call, so a change of language needs no new
        // registration. An empty key, or one for which Get returns kNoString, falls through to the
        // English text with a font picked for that text.
        if (!key.empty()) {
            const std::string language = LocalizationManager::languageOrEnglish(UserPrefs::Language());
            const std::string text = LocalizationManager::Get(key, language);
            if (text != LocalizationManager::kNoString)
                return std::make_pair(text, LocalizationManager::fontOf(language));
        }
        return std::make_pair(english, platform::ui::fontFor(english));
    });
    // A save that failed is shown on every screen until one succeeds.
    platform::watchSaveFailures();
    return sc;
}

void SceneController::requiredReferences(eng::RequiredRefs& r) {
    r("loadingScreen", loadingScreen);
}
