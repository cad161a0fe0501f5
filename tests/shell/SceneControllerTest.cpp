// The scene loader, the quit overlay and the menu's settings panel.
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "platform/HouseAdverts.h"
#include "platform/Notifications.h"
#include "platform/Overlay.h"
#include "platform/Toast.h"
#include "shell/SceneController.h"
#include "shell/Settings.h"
#include "shell/ShellTestSupport.h"
#include "shell/WindowManager.h"
#include "ui/SceneKit.h"
#include "ui/SoundManager.h"

using eng::Engine;
using eng::GameObject;
using eng::SceneManager;

namespace {

// The step passed to the engine wherever a test advances frames itself; the timing bounds below
// are counted in these steps.
constexpr double kStep = Engine::kDefaultStep;

// Makes a tiny picture that matters only for its name. The tests compare names to tell which
// sprite an Image shows.
eng::Sprite namedSprite(const std::string& name) {
    auto p = std::make_shared<eng::Picture>(2, 2);
    p->name = name;
    return p;
}

// Test scenes: "MainMenu" with two background pictures, "Game" with a
// background and a table. Every picture starts with the scene's own sprite.
void buildTestScene(const std::string& name) {
    GameObject* root = GameObject::create("Canvas");
    // The menu gets two backgrounds, so that a repaint which stops after the first one shows up.
    // The other scene gets one.
    for (int i = 0; i < (name == "MainMenu" ? 2 : 1); ++i) {
        GameObject* bg = GameObject::create("Background" + std::to_string(i), root);
        // Both the controller and backgroundNames find these objects by this tag, so its spelling
        // must match.
        bg->tag = "Background";
        bg->addComponent<eng::Image>()->sprite = namedSprite("built-bg");
    }
    if (name == "Game") {
        GameObject* t = GameObject::create("Table", root);
        t->tag = "Table";
        t->addComponent<eng::Image>()->sprite = namedSprite("built-table");
    }
    // Named after the scene, as in "GameMarker". Finding it proves that this scene's objects
    // exist, which the active scene's name alone does not.
    GameObject* marker = GameObject::create(name + "Marker", root);
    (void)marker;
}

// Starts each test in the "MainMenu" scene with a live controller and small sprite lists of known
// names. The tests ask for a load, run the engine until the scene has changed, then look at the
// objects by name or tag. The two fixtures further down build on this one.
class SceneControllerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Both scenes must be registered before the first load, and the controller is created only
        // once the menu stands.
        SceneManager::registerScene("MainMenu", [] { buildTestScene("MainMenu"); });
        SceneManager::registerScene("Game", [] { buildTestScene("Game"); });
        SceneManager::loadSceneNow("MainMenu");
        controller = SceneController::create();
        // Three backgrounds and two tables make 0 to 2 and 0 to 1 the valid indexes; the tests
        // below go outside these on purpose.
        controller->BackgroundSprite = {namedSprite("bg0"), namedSprite("bg1"), namedSprite("bg2")};
        controller->TableSprite = {namedSprite("table0"), namedSprite("table1")};
        Engine::frame(kStep);
    }

    // Reads the screen's own active flag, and counts a screen that does not exist as hidden.
    bool loadingShown() const { return controller->loadingScreen && controller->loadingScreen->activeSelf(); }
    // Lists the sprite names in the order the tag search gives. An Image without a sprite adds an
    // empty name, and a tagged object without an Image is left out.
    std::vector<std::string> backgroundNames() const {
        std::vector<std::string> out;
        for (GameObject* g : GameObject::findGameObjectsWithTag("Background"))
            if (auto* img = g->getComponent<eng::Image>()) out.push_back(img->sprite ? img->sprite->name : "");
        return out;
    }

    // Its object is kept across scene loads, so the pointer stays good after LoadScene.
    SceneController* controller = nullptr;
};

TEST_F(SceneControllerTest, CreatedOnceAndKeptAcrossLoadsWithTheEngineSetUp) {
    EXPECT_EQ(SceneController::instance, controller);
    // A second create returns the existing controller instead of making another.
    EXPECT_EQ(SceneController::create(), controller);
    EXPECT_TRUE(SceneManager::isKept(&controller->go()));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(Engine::targetFrameRate(), 15);
    EXPECT_FALSE(Engine::keepScreenAwake()) << "only a round being played holds the screen saver off";
    EXPECT_FALSE(eng::Log::enabled());
    ASSERT_NE(LocalizationManager::instance, nullptr);
    EXPECT_FALSE(LocalizationManager::instance->dataDictionary.empty());

    // A controller that comes with a later scene removes its own object.
    eng::Ref<GameObject> copy = GameObject::create("SceneController2");
    copy->addComponent<SceneController>();
    Engine::frame(kStep);
    // The later controller's object is gone after one frame, and the Ref shows this without
    // touching freed memory.
    EXPECT_FALSE(copy);
    EXPECT_EQ(SceneController::instance, controller);

    controller->LoadScene("Game");
    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "Game"; }, 5));
    EXPECT_EQ(SceneController::instance, controller);
    EXPECT_FALSE(controller->go().destroyed());
}

TEST_F(SceneControllerTest, LoadWaitsOneAndAHalfSecondsBehindTheLoadingScreen) {
    controller->LoadScene("Game");
    EXPECT_TRUE(loadingShown());
    // Taken straight after the request, so the difference below measures the whole wait.
    const double start = eng::Time::time();
    // Just before 1.5 s of game time nothing has been asked of the engine.
    Engine::runSeconds(1.4, kStep);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    EXPECT_TRUE(loadingShown());
    // The flag stays down during the wait although the loading screen is up, so it cannot be used
    // to tell whether a load has been requested.
    EXPECT_FALSE(controller->isLoading);

    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "Game"; }, 1));
    // The tiny allowance absorbs rounding from adding up many steps. The upper bound lets the load
    // land up to two frames after the 1.5 seconds.
    EXPECT_GE(eng::Time::time() - start, 1.5 - 1e-9);
    EXPECT_LE(eng::Time::time() - start, 1.5 + 2 * kStep);
    // The scene has loaded: the flag is down, the screen goes in the next frame.
    EXPECT_FALSE(controller->isLoading);
    EXPECT_NE(GameObject::find("GameMarker"), nullptr);
    EXPECT_EQ(GameObject::find("MainMenuMarker"), nullptr);
    Engine::frame(kStep);
    EXPECT_FALSE(loadingShown());
}

TEST_F(SceneControllerTest, TheWaitStandsStillWhileTheGameIsPaused) {
    // The wait is counted in game time, so at scale 0 it makes no progress, even over five seconds
    // of frames.
    eng::Time::setTimeScale(0);
    controller->LoadScene("Game");
    Engine::runSeconds(5, kStep);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    EXPECT_TRUE(loadingShown());
    eng::Time::setTimeScale(1);
    // With the scale back at 1, the remaining wait fits within the limit of 2.
    EXPECT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "Game"; }, 2));
}

TEST_F(SceneControllerTest, EveryLoadRepaintsTheBackgroundsAndTheTable) {
    // The saved numbers are indexes into the controller's sprite lists: 2 picks "bg2" and 1 picks
    // "table1". Without a repaint the names would still be "built-bg" and "built-table".
    UserPrefs::Background(2);
    UserPrefs::Tabel(1);
    controller->LoadScene("Game");
    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "Game"; }, 3));
    EXPECT_EQ(backgroundNames(), std::vector<std::string>{"bg2"});
    EXPECT_EQ(GameObject::find("Table")->getComponent<eng::Image>()->sprite->name, "table1");

    UserPrefs::Background(1);
    controller->LoadScene("MainMenu");
    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 3));
    // Both of the menu's backgrounds are repainted, not just the first one found.
    EXPECT_EQ(backgroundNames(), (std::vector<std::string>{"bg1", "bg1"}));
}

TEST_F(SceneControllerTest, ABackgroundIndexBeyondThePicturesIsOneLineAndTheLoadStillCompletes) {
    UserPrefs::Background(7);
    eng::LogCapture log;
    // The menu is loaded over itself, so the active scene's name does not change. The load is over
    // when the old marker is gone and a new one can be found.
    eng::Ref<GameObject> oldMarker = GameObject::find("MainMenuMarker");
    controller->LoadScene("MainMenu");
    ASSERT_TRUE(Engine::runUntil([&] { return !oldMarker && GameObject::find("MainMenuMarker"); }, 3));
    Engine::frame(kStep);
    // There are two backgrounds but one log line: the first failure ends the whole pass. It does
    // not stop the load, so the loading screen still goes away.
    EXPECT_EQ(log.count("Exception :"), 1);
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(controller->isLoading);
    EXPECT_EQ(backgroundNames(), (std::vector<std::string>{"built-bg", "built-bg"}));

    // The same for a negative index, and for a tagged object without a picture.
    log.clear();
    UserPrefs::Background(-1);
    controller->ChangeBackground();
    EXPECT_EQ(log.count("Exception :"), 1);
    log.clear();
    UserPrefs::Background(0);
    // The index is valid this time, so the only failure is this object, which has the tag but no
    // Image.
    GameObject* bare = GameObject::create("Bare");
    bare->tag = "Background";
    controller->ChangeBackground();
    EXPECT_EQ(log.count("Exception :"), 1);
    EXPECT_EQ(backgroundNames().front(), "bg0");  // those before the failure keep their new picture
}

TEST_F(SceneControllerTest, ChangeTableWithoutATableObjectIsOneLine) {
    eng::LogCapture log;
    // The menu scene has no table object, so the plain fixture is enough to make this fail. The
    // failure is logged and does not reach the caller.
    controller->ChangeTable();
    EXPECT_EQ(log.count("Exception :"), 1);
}

TEST_F(SceneControllerTest, ReturningToTheMenuHidesAndDestroysTheBanner) {
    auto* house = platform::houseAdverts();
    ASSERT_NE(house, nullptr);
    // The short delay lets the banner finish loading within the 0.3 seconds run below.
    house->setLoadDelay(0.1);
    platform::ads().showBanner(platform::BannerPosition::TopRight, platform::BannerSize::Standard);
    Engine::runSeconds(0.3, kStep);
    ASSERT_TRUE(house->isBannerVisible());
    controller->LoadScene("Game");
    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "Game"; }, 3));
    // Entering the game scene leaves the banner alone; it is the load of the menu that removes it.
    EXPECT_TRUE(house->isBannerVisible());
    controller->LoadScene("MainMenu");
    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 3));
    EXPECT_FALSE(house->isBannerVisible());
    // Not just hidden but unloaded, so showing it again needs a new load.
    EXPECT_FALSE(house->isBannerLoaded());
}

TEST_F(SceneControllerTest, FontsChangedReachesTheTextsOnTheController) {
    UserPrefs::Language("English");
    Engine::frame(kStep);
    // The label sits on the controller's own loading screen, which is inactive here. It must be
    // refreshed all the same, or the next load would show the old language.
    eng::Text* label = controller->loadingScreen->findChild("Label")->getComponent<eng::Text>();
    EXPECT_EQ(label->text, "Loading...");
    UserPrefs::Language("Gujarati");
    controller->fontsChanged();
    EXPECT_EQ(label->text, "લોડ થઈ રહ્યું છે...");
    EXPECT_EQ(label->font, eng::FontFace::Gujarati);
    // Refreshing the hidden label must not bring the loading screen up.
    EXPECT_FALSE(loadingShown());
}

// A toast and a reminder read in the player's language; the text the code
// wrote stays the key, and what history, the log and the schedule keep.
TEST_F(SceneControllerTest, ToastsAndRemindersReadInThePlayersLanguageWhileTheWrittenTextStaysTheKey) {
    // Whether a toast strip on screen reads the text (a message already on
    // screen is not stacked again, so the newest strip need not be it).
    auto toastShows = [](const std::string& text) {
        // Looks through the strips on the overlay and skips destroyed ones, which may still be
        // listed among the children.
        GameObject* root = platform::overlayRoot();
        for (const auto& ch : root->children())
            if (ch->name == "Toast" && !ch->destroyed())
                if (GameObject* t = ch->findChild("Text"); t && t->getComponent<eng::Text>()->text == text) return true;
        return false;
    };
    // The unset language expects the English column, not the text as written in code and not "No
    // string Found".
    const struct {
        const char* language;
        const char* toast;
        const char* title;
    } cases[] = {
        {"", "Logged out of Facebook", "Play Rummy now"},
        {"English", "Logged out of Facebook", "Play Rummy now"},
        {"Hindi", "Facebook से लॉग आउट हो गए", "अभी रमी खेलें"},
        {"Gujarati", "Facebook માંથી લૉગ આઉટ થયા", "હમણાં રમી રમો"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UserPrefs::Language(c.language);
        eng::LogCapture log;
        // Without this, the toast from the previous language would still be in the history and the
        // comparison with a single entry would fail.
        platform::toast().clearHistory();
        platform::showToast("Facebook Loged Out");
        EXPECT_TRUE(toastShows(c.toast));
        EXPECT_EQ(platform::toast().history(), std::vector<std::string>{"Facebook Loged Out"});
        EXPECT_TRUE(log.contains("Toast: Facebook Loged Out"));

        platform::LocalNotifications module;
        std::vector<platform::LocalNotification> shown;
        // The presenter receives the text as the player reads it, while delivered() keeps the
        // scheduled text; the two are compared separately below.
        module.setPresenter([&](const platform::LocalNotification& n) { shown.push_back(n); });
        module.initialize();
        const auto now = platform::WallClock::now();
        module.schedule("Play Rizova Devir Now", "Your Daily Bonus is Ready To Collect ! Collect Now !",
                        now + std::chrono::seconds(1));
        // The time is passed in, so a reminder due after one second is delivered at "two seconds"
        // without any real waiting.
        module.deliverDue(now + std::chrono::seconds(2));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, c.title);
        ASSERT_EQ(module.delivered().size(), 1u);
        EXPECT_EQ(module.delivered()[0].title, "Play Rizova Devir Now") << "kept as scheduled";
        // Leaves nothing pending or delivered behind before the next language is tried.
        module.cancelAllPending();
        module.clearAllDelivered();
    }
}

// ---- quit overlay ----

class WindowManagerTest : public SceneControllerTest {};

TEST_F(WindowManagerTest, BackKeyPausesAndAsksThenNoResumesAndYesGoesToTheMenu) {
    controller->LoadScene("Game");
    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "Game"; }, 3));
    Engine::frame(kStep);
    // Built after the load, since the overlay goes into the new scene's canvas and the old scene's
    // canvas is gone.
    WindowManager* wm = WindowManager::buildInto(GameObject::find("Canvas"));
    Engine::frame(kStep);
    EXPECT_FALSE(wm->isShown());
    // The overlay is hidden through its canvas group, by zero alpha and no interaction, and its
    // object stays in place.
    EXPECT_EQ(wm->QuitCanvas->alpha, 0.f);
    EXPECT_FALSE(wm->QuitCanvas->interactable);

    // The press and the release each get their own frame, so the overlay sees the key go down
    // once.
    eng::Input::pushBackKey(true);
    Engine::frame(kStep);
    eng::Input::pushBackKey(false);
    Engine::frame(kStep);
    EXPECT_TRUE(wm->isShown());
    // Asking pauses the game through the time scale, so both answers have to set it back to 1.
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    EXPECT_TRUE(wm->QuitCanvas->interactable);

    auto* no = wm->go().findChild("NoButton")->getComponent<eng::Button>();
    ASSERT_TRUE(no->press());
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(wm->isShown());
    EXPECT_FALSE(wm->QuitCanvas->blocksRaycasts);

    // Opens the overlay a second time without the key, so the other answer can be tried.
    wm->DoQuit();
    auto* yes = wm->go().findChild("YesButton")->getComponent<eng::Button>();
    ASSERT_TRUE(yes->press());
    // The scale must be restored before the load, because the loader's wait counts game time and
    // would not end at scale 0.
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 3));
}

// ---- the menu's settings panel ----

class SettingsPanelTest : public SceneControllerTest {
protected:
    // Builds the panel into the current scene's canvas and runs a frame, so that it has started
    // before a test reads it.
    Settings* build() {
        Settings* s = Settings::buildInto(GameObject::find("Canvas"));
        Engine::frame(kStep);
        return s;
    }
    // The positions follow languageBtn: English, Hindi, Gujarati.
    std::vector<bool> clickable(Settings* s) {
        std::vector<bool> out;
        for (auto& b : s->languageBtn) out.push_back(b->interactable);
        return out;
    }
};

// An unset or unknown saved language matches no button, so all three stay clickable and the player
// can choose any of them.
TEST_F(SettingsPanelTest, TheSavedLanguagesButtonIsTheOneNotClickable) {
    const struct {
        const char* language;
        std::vector<bool> expected;
    } cases[] = {{"English", {false, true, true}},
                 {"Hindi", {true, false, true}},
                 {"Gujarati", {true, true, false}},
                 {"", {true, true, true}},
                 {"Marathi", {true, true, true}}};
    Settings* s = build();
    for (const auto& c : cases) {
        UserPrefs::Language(c.language);
        // Saving a language does not update the panel by itself; this call reads the saved value
        // again.
        s->setLangButtons();
        EXPECT_EQ(clickable(s), c.expected) << c.language;
    }
    // Pressing the saved language's button does nothing.
    UserPrefs::Language("Hindi");
    s->setLangButtons();
    // A button that is not interactable returns false and does not run its action, so no reload
    // begins.
    EXPECT_FALSE(s->languageBtn[1]->press());
    EXPECT_FALSE(loadingShown());
}

TEST_F(SettingsPanelTest, LanguageButtonsSaveTheLanguageRefontAndReloadTheMenu) {
    const struct {
        int arg;
        const char* saved;
    } mapping[] = {{1, "English"}, {2, "Hindi"}, {3, "Gujarati"}, {0, "English"}, {7, "English"}};
    // The arguments count from 1 while languageBtn counts from 0, so languageBtn[1] stands for
    // argument 2, Hindi. Any number outside 1 to 3 falls back to English.
    for (const auto& m : mapping) EXPECT_STREQ(Settings::languageForButton(m.arg), m.saved) << m.arg;

    UserPrefs::Language("English");
    Settings* s = build();
    GameObject* canvas = GameObject::find("Canvas");
    // A live label of size 30, placed by the test itself. It shows the change of language at once,
    // with 30 + 12 = 42 for Hindi.
    GameObject* title = kit::label(canvas, "Live", "", {100, 40}, {}, 30);
    LocalizedText::attach(title, "settings_title");
    Engine::frame(kStep);
    eng::Text* t = kit::textOf(title);
    ASSERT_EQ(t->text, "Settings");

    ASSERT_TRUE(s->languageBtn[1]->press());  // Hindi
    EXPECT_EQ(UserPrefs::Language(), "Hindi");
    EXPECT_EQ(t->text, "सेटिंग्स");          // at once, before the reload
    EXPECT_EQ(t->fontSize, 42);
    EXPECT_EQ(clickable(s), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(loadingShown());
    // The scene builder does not make "Live", so its disappearance proves the menu was reloaded,
    // although the scene's name stays the same.
    EXPECT_TRUE(Engine::runUntil([] { return GameObject::find("Live") == nullptr; }, 3));
    Engine::frame(kStep);
    EXPECT_FALSE(loadingShown());
}

TEST_F(SettingsPanelTest, SoundToggleSavesSilencesAndIsRememberedAfterARestart) {
    // Saved before the panel is built, because the panel takes the toggle's state from the saved
    // value.
    UserPrefs::Sound(1);
    SoundManager* sm = SoundManager::create();
    Settings* s = build();
    EXPECT_TRUE(s->audioToggle->isOn);
    EXPECT_TRUE(SoundManager::soundStatus);

    // Setting the toggle runs the same handler as a tap, which saves the value and updates the
    // shared sound flag.
    s->audioToggle->setIsOn(false);  // the player switches it off
    EXPECT_EQ(UserPrefs::Sound(), 0);
    EXPECT_FALSE(SoundManager::soundStatus);
    // Clears earlier sounds, so an empty history afterwards means that this Play was silenced.
    eng::Audio::clearHistory();
    sm->Play(Enums::Sound::Ding);
    EXPECT_TRUE(eng::Audio::history().empty());

    // A new run: the panel is built again and shows the saved state.
    SoundManager::soundStatus = true;
    // The shared flag outlives the panel and was just set to true by hand. If it is false after
    // the rebuild, the new panel must have read the saved value.
    GameObject::destroy(&s->go());
    Engine::frame(kStep);
    Settings* again = build();
    EXPECT_FALSE(again->audioToggle->isOn);
    EXPECT_FALSE(SoundManager::soundStatus);
}

TEST_F(SettingsPanelTest, TheDropIsOffUntilThePlayerSwitchesItOnAndStaysAsSaved) {
    // Nothing has been saved yet, so this checks the default as well.
    EXPECT_EQ(UserPrefs::DropAllowed(), 0);
    Settings* s = build();
    ASSERT_TRUE(s->dropToggle);
    EXPECT_FALSE(s->dropToggle->isOn);
    s->dropToggle->setIsOn(true);  // the player switches it on
    EXPECT_EQ(UserPrefs::DropAllowed(), 1);
    GameObject::destroy(&s->go());
    Engine::frame(kStep);
    // The first panel was destroyed and a frame run, so this state can only come from the saved
    // value.
    EXPECT_TRUE(build()->dropToggle->isOn) << "remembered";
    // A saved value other than 1 (a damaged store) reads as off.
    eng::Prefs::setInt("drop_allowed", 7);
    // Stricter than the sound setting, where any value but zero counts as on: here 7 reads as 0.
    EXPECT_EQ(UserPrefs::DropAllowed(), 0);
}

TEST_F(SettingsPanelTest, AnyNonZeroSoundValueCountsAsOnAndIsWrittenBackAsOne) {
    UserPrefs::Sound(5);
    Settings* s = build();
    // Building the panel is enough to turn the saved 5 into 1; nobody touches the toggle.
    EXPECT_EQ(UserPrefs::Sound(), 1);
    EXPECT_TRUE(s->audioToggle->isOn);
    EXPECT_TRUE(SoundManager::soundStatus);
}

TEST_F(SettingsPanelTest, TogglePanelSlidesThePanelInAndOut) {
    Settings* s = build();
    // Read before the first slide, so the end of the test can check that the panel returns to the
    // same place.
    const float outX = s->go().localPosition.x;
    EXPECT_EQ(s->SlideIn, "slideIn");
    s->TogglePanel(true);
    EXPECT_TRUE(s->animator->getBool("slideIn"));
    // Half a second is enough for the slide to finish. The position is compared with a small
    // tolerance because it is a moving float.
    Engine::runSeconds(0.5, kStep);
    EXPECT_NEAR(s->go().localPosition.x, Settings::kInX, 1e-3);
    auto* close = s->go().findChild("CloseButton")->getComponent<eng::Button>();
    // The close button clears the same animator flag that TogglePanel(true) set, and the panel
    // slides back from there.
    ASSERT_TRUE(close->press());
    EXPECT_FALSE(s->animator->getBool("slideIn"));
    Engine::runSeconds(0.5, kStep);
    EXPECT_NEAR(s->go().localPosition.x, outX, 1e-3);
}

}  // namespace
