// The table's settings panel, the exit question and its cost, and the rules pages.
#include <string>

#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "human/CardGroup.h"
#include "human/User.h"
#include "table/Card.h"
#include "platform/HouseAdverts.h"
#include "shell/AdManager.h"
#include "shell/GameSettings.h"
#include "shell/HowToPlay.h"
#include "shell/SceneController.h"
#include "shell/ShellTestSupport.h"
#include "table/BoardManager.h"

using eng::Engine;
using eng::GameObject;
using eng::SceneManager;

namespace {

// Plays the table's settings panel and the rules pages in a running engine, mostly by pressing
// their buttons and the back key and then reading the objects' state. The fixture registers a
// small menu scene and a table scene, and loading the table builds a new player and panel and
// points the fixture at them. Asking to leave stops game time and states the cost; the answer
// starts time again, and a yes takes the coins and loads the menu behind the loading screen. Time
// moves only when a test runs frames.
constexpr double kStep = Engine::kDefaultStep;

class GameSettingsTest : public shelltest::ShellTest {
protected:
    // Order matters: the scenes must be registered before one can be loaded, and the language, the
    // 10000 coins and the panel's static flag are set before the table is built. The closing frame
    // lets the new objects run once before a test touches them.
    void SetUp() override {
        ShellTest::SetUp();
        GameSettings::slideIn = false;
        SceneManager::registerScene("MainMenu", [] { GameObject::create("MenuMarker"); });
        // Captures the fixture, so each load of "Game" runs buildTable again and replaces user and
        // settings. Pointers kept from before a load belong to the old scene.
        SceneManager::registerScene("Game", [this] { buildTable(); });
        UserPrefs::Language("English");
        Wallet::set(10000, Wallet::Reason::Set);
        SceneManager::loadSceneNow("Game");
        SceneController::create();
        Engine::frame(kStep);
    }
    // slideIn is static and outlives the scene, so a test that ends with the panel in must not
    // hand that on.
    void TearDown() override {
        GameSettings::slideIn = false;
        ShellTest::TearDown();
    }

    void buildTable() {
        GameObject* canvas = GameObject::create("Canvas");
        user = GameObject::create("Player", canvas)->addComponent<User>();
        settings = GameSettings::buildInto(canvas);
    }

    // A full press takes two frames, one with the key down and one with it up. Without the release
    // a second call would look like a key still held, not like a new press.
    void pressBack() {
        eng::Input::pushBackKey(true);
        Engine::frame(kStep);
        eng::Input::pushBackKey(false);
        Engine::frame(kStep);
    }
    // Searches below the panel and gives null when the child or its Button is missing. Callers use
    // the result at once, so the name has to match the one the panel builds.
    eng::Button* button(const std::string& name) const {
        GameObject* g = settings->go().findChild(name);
        return g ? g->getComponent<eng::Button>() : nullptr;
    }
    eng::Button* exitPanelButton(const std::string& name) const {
        GameObject* g = settings->exit->findChild(name);
        return g ? g->getComponent<eng::Button>() : nullptr;
    }

    // Not owned: both live in the current table scene and are set by buildTable.
    User* user = nullptr;
    GameSettings* settings = nullptr;
};

TEST_F(GameSettingsTest, CreatedWithTheExitQuestionAndOverlayHidden) {
    EXPECT_FALSE(settings->exit->activeSelf());
    EXPECT_FALSE(settings->Overlay->activeSelf());
    EXPECT_EQ(settings->settinButtonImage->sprite, settings->slideOutImg);
}

// One way of leaving: charged is points times stake, but 0 once the player has declared or when
// the points are zero or below. In those cases the question names no cost.
struct ExitCase {
    int points;
    int stake;
    bool declared;
    int64_t charged;
    const char* question;
};

TEST_F(GameSettingsTest, LeavingBeforeDeclaringCostsThePointsTimesTheStake) {
    const ExitCase cases[] = {
        {37, 10, false, 370, "If you leave now, you will lose <color=red>370</color> of your coins!"},
        {80, 50, false, 4000, "If you leave now, you will lose <color=red>4000</color> of your coins!"},
        {1, 1, false, 1, "If you leave now, you will lose <color=red>1</color> of your coins!"},
        {0, 10, false, 0, "Are you sure you want to quit?"},
        {-3, 10, false, 0, "Are you sure you want to quit?"},
        {37, 10, true, 0, "Are you sure you want to quit?"},
    };
    // The stake is the board's: a board with the person's seat.
    BoardManager* board = GameObject::create("Board")->addComponent<BoardManager>();
    board->Players = {user->gameObject()->ref()};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points at " + std::to_string(c.stake) +
                     (c.declared ? ", declared" : ""));
        // The cases share one table, so the wallet, the player and the board are all put back for
        // each. Otherwise the 370 coins taken by the first case would be missing in the second.
        Wallet::set(10000, Wallet::Reason::Set);
        user->points = c.points;
        user->declared = c.declared;
        board->table.stake = c.stake;
        board->settled = false;

        ASSERT_TRUE(button("ExitButton")->press());
        EXPECT_TRUE(settings->exit->activeSelf());
        EXPECT_EQ(settings->warningText->text, c.question);
        // Game time stands still while the question is open, and the answer has to set it back to
        // 1.
        EXPECT_EQ(eng::Time::timeScale(), 0.f);
        EXPECT_EQ(UserPrefs::Coins(), 10000) << "nothing is charged before the answer";

        ASSERT_TRUE(exitPanelButton("YesButton")->press());
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
        EXPECT_FALSE(settings->exit->activeSelf());
        EXPECT_EQ(UserPrefs::Coins(), 10000 - c.charged);
        // The way back to the menu has started behind the loading screen.
        ASSERT_NE(SceneController::instance, nullptr);
        EXPECT_TRUE(SceneController::instance->loadingScreen->activeSelf());
        // Stop that load: the next case plays on at the same table.
        SceneController::instance->stopAllCoroutines();
        SceneController::instance->loadingScreen->setActive(false);
    }
}

TEST_F(GameSettingsTest, AnsweringYesLoadsTheMenu) {
    user->points = 37;
    settings->exit->setActive(true);
    settings->OnExitClick();
    settings->DoConfirmQuitYes();
    // This table has no board to give a stake, and the cost is still 37 times 10, so 10 is the
    // stake counted without one.
    EXPECT_EQ(UserPrefs::Coins(), 10000 - 370);
    // The load is spread over frames, so the engine runs until the menu is active, for at most 3
    // seconds. The wallet is read again afterwards because leaving the table must not take the
    // coins a second time.
    EXPECT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 3));
    EXPECT_NE(GameObject::find("MenuMarker"), nullptr);
    EXPECT_EQ(UserPrefs::Coins(), 10000 - 370) << "charged once";
}

TEST_F(GameSettingsTest, AnsweringNoChargesNothingAndResumes) {
    user->points = 37;
    ASSERT_TRUE(button("ExitButton")->press());
    ASSERT_TRUE(exitPanelButton("NoButton")->press());
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(settings->exit->activeSelf());
    EXPECT_EQ(UserPrefs::Coins(), 10000);
    // As long as the test for "Yes" allows the menu to appear, so a load started by mistake would
    // show.
    Engine::runSeconds(3, kStep);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
}

TEST_F(GameSettingsTest, TheBackKeyOpensTheQuestionOnceUntilItIsAnswered) {
    user->points = 12;
    pressBack();
    EXPECT_TRUE(settings->exit->activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    EXPECT_EQ(settings->warningText->text, "If you leave now, you will lose <color=red>120</color> of your coins!");

    // Pressed again while shown: nothing more (the question keeps its text).
    user->points = 50;
    pressBack();
    EXPECT_EQ(settings->warningText->text, "If you leave now, you will lose <color=red>120</color> of your coins!");

    ASSERT_TRUE(exitPanelButton("NoButton")->press());
    EXPECT_FALSE(settings->exit->activeSelf());
    pressBack();
    EXPECT_TRUE(settings->exit->activeSelf());
    EXPECT_EQ(settings->warningText->text, "If you leave now, you will lose <color=red>500</color> of your coins!");
}

TEST_F(GameSettingsTest, TheQuestionDrawsAboveALayerRaisedBeforeIt) {
    // The score board raises itself above the table when the round ends.
    GameObject* canvas = settings->exit->parent();
    GameObject* board = GameObject::create("ScoreBoard", canvas);
    board->setAsLastSibling();
    pressBack();
    ASSERT_TRUE(settings->exit->activeSelf());
    EXPECT_GT(settings->exit->siblingIndex(), board->siblingIndex());
}

TEST_F(GameSettingsTest, TheQuestionIsAskedInThePlayersLanguage) {
    UserPrefs::Language("Hindi");
    user->points = 37;
    settings->OnExitClick();
    EXPECT_EQ(settings->warningText->text, "अगर आप अभी छोड़ते हैं तो आपके <color=red>370</color> बूट सिक्के कट जाएँगे !");
    user->points = 0;
    UserPrefs::Language("Gujarati");
    // Called directly, OnExitClick asks afresh even though the question is still open, unlike the
    // back key. With 0 points it picks the text without a cost.
    settings->OnExitClick();
    EXPECT_EQ(settings->warningText->text, "શું તમે ખરેખર રમત છોડવા માંગો છો!");
}

TEST_F(GameSettingsTest, ToggleSlidesThePanelAndEveryTableStartsWithItOut) {
    // The first press has to change four things together: the static flag, the animator's flag,
    // the overlay and the button's sprite. The steps below check that they stay in agreement.
    ASSERT_TRUE(button("SettingsButton")->press());
    EXPECT_TRUE(GameSettings::slideIn);
    EXPECT_TRUE(settings->animator->getBool("SlideIn"));
    EXPECT_TRUE(settings->Overlay->activeSelf());
    EXPECT_EQ(settings->settinButtonImage->sprite, settings->slideInImg);

    // Left through the panel's own exit while it is in: the next table's
    // panel rests out, its button shows the gear, and the first press
    // slides it in.
    ASSERT_TRUE(button("ExitButton")->press());
    ASSERT_TRUE(exitPanelButton("YesButton")->press());
    ASSERT_TRUE(Engine::runUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 3));
    // From here settings is the new table's panel. The fixture does not reset slideIn between the
    // two loads, so a false value must come from the game's own code.
    SceneManager::loadSceneNow("Game");
    Engine::frame(kStep);
    EXPECT_FALSE(GameSettings::slideIn);
    EXPECT_FALSE(settings->animator->getBool("SlideIn"));
    EXPECT_EQ(settings->settinButtonImage->sprite, settings->slideOutImg);
    EXPECT_FALSE(settings->Overlay->activeSelf());
    ASSERT_TRUE(button("SettingsButton")->press());
    EXPECT_TRUE(GameSettings::slideIn);
    EXPECT_TRUE(settings->animator->getBool("SlideIn"));
    EXPECT_TRUE(settings->Overlay->activeSelf());
    EXPECT_EQ(settings->settinButtonImage->sprite, settings->slideInImg);

    // The next round's table (a reload of the scene) starts out too.
    SceneManager::loadSceneNow("Game");
    Engine::frame(kStep);
    EXPECT_FALSE(GameSettings::slideIn);
    EXPECT_EQ(settings->settinButtonImage->sprite, settings->slideOutImg);

    // A click on the overlay slides the panel out again.
    settings->Toggle();
    ASSERT_TRUE(settings->Overlay->activeSelf());
    ASSERT_TRUE(settings->Overlay->getComponent<eng::Button>()->press());
    EXPECT_FALSE(GameSettings::slideIn);
    EXPECT_FALSE(settings->animator->getBool("SlideIn"));
    EXPECT_FALSE(settings->Overlay->activeSelf());
    EXPECT_EQ(settings->settinButtonImage->sprite, settings->slideOutImg);
}

// The loading screen after "Yes" stands in front of the table for the back
// key too: pressed while it shows, the load still ends in the menu, with the
// game running.
TEST_F(GameSettingsTest, TheBackKeyDuringTheLoadingScreenDoesNotStopTheLoad) {
    // Two moments, early and later in the loading screen, both while the table's panel still
    // exists to hear the key.
    for (double after : {0.3, 1.0}) {
        // The pass before ended in the menu, so the table is loaded again, which also renews user
        // and settings.
        SceneManager::loadSceneNow("Game");
        Engine::frame(kStep);
        user->points = 5;
        ASSERT_TRUE(button("ExitButton")->press());
        ASSERT_TRUE(exitPanelButton("YesButton")->press());
        Engine::runSeconds(after, kStep);
        ASSERT_TRUE(SceneController::instance->loadingScreen->activeSelf()) << after;
        pressBack();
        EXPECT_FALSE(settings->exit->activeSelf()) << after;
        // Had the key reopened the question, time would stand at 0.
        EXPECT_EQ(eng::Time::timeScale(), 1.f) << after;
        // Waits for both the menu and the end of the loading screen, since the scene can be active
        // while the screen still covers it.
        ASSERT_TRUE(Engine::runUntil(
            [] {
                return SceneManager::activeSceneName() == "MainMenu" &&
                       !SceneController::instance->loadingScreen->activeSelf();
            },
            3))
            << "Escape " << after << " s into the loading screen";
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
        // The menu hears the back key again.
        EXPECT_FALSE(eng::Input::backKeyClaimed(SceneController::instance));
    }
}

TEST_F(GameSettingsTest, SlidingInHidesTheBannerAndSlidingOutShowsItAgain) {
    shelltest::ProbeServer server;
    ASSERT_TRUE(server.running());
    // The address of the test's own server is set before the AdManager is created, so its net
    // check has something local to reach.
    platform::setSetting("probe_url", server.url());
    AdManager::isNetAvialable = true;
    AdManager* ads = AdManager::create();
    Engine::frame(kStep);
    auto* house = platform::houseAdverts();
    house->setLoadDelay(0.1);
    ads->ShowBannerAd();
    // 0.3 seconds is longer than the 0.1 second load delay, so the banner has had time to appear.
    Engine::runSeconds(0.3, kStep);
    ASSERT_TRUE(house->isBannerVisible());
    settings->Toggle();
    EXPECT_FALSE(house->isBannerVisible());
    settings->Toggle();
    EXPECT_TRUE(house->isBannerVisible());
    // The exit question hides the banner just as the open panel does, and answering "No" brings it
    // back.
    settings->OnExitClick();
    EXPECT_FALSE(house->isBannerVisible());
    settings->DoConfirmQuitNo();
    EXPECT_TRUE(house->isBannerVisible());
    // The flag is static, so it is put back for the tests that follow.
    AdManager::isNetAvialable = false;
}

// ---- rules pages ----

class HowToPlayTest : public shelltest::ShellTest {};

TEST_F(HowToPlayTest, ShowsThePagesOfTheSavedLanguage) {
    const struct {
        const char* language;
        // The set numbers are positions in texts. An empty name and a language without pages of
        // its own both fall back to the English set, 0.
        int set;
    } cases[] = {{"English", 0}, {"Hindi", 1}, {"Gujarati", 2}, {"", 0}, {"Tamil", 0}};
    GameObject* canvas = GameObject::create("Canvas");
    HowToPlay* h = HowToPlay::buildInto(canvas);
    ASSERT_EQ(h->texts.size(), 3u);
    for (const auto& c : cases) {
        UserPrefs::Language(c.language);
        // The set is chosen when the object becomes active, so the language is saved first. Close
        // deactivates it again, which makes the next pass a fresh opening that starts at page 0.
        h->go().setActive(true);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(h->texts[i]->activeSelf(), i == c.set) << c.language;
        EXPECT_EQ(h->page, 0);
        h->Close();
        EXPECT_FALSE(h->go().activeSelf());
    }
}

TEST_F(HowToPlayTest, PagesTurnWithinTheirSetInTheirOwnScript) {
    GameObject* canvas = GameObject::create("Canvas");
    HowToPlay* h = HowToPlay::buildInto(canvas);
    UserPrefs::Language("Gujarati");
    h->go().setActive(true);
    const int n = h->pageCount();
    ASSERT_GE(n, 4);
    // All three languages need the same number of pages.
    for (int lang = 0; lang < 3; ++lang) EXPECT_EQ(static_cast<int>(HowToPlay::pages(lang).size()), n);
    h->PrevPage();
    EXPECT_EQ(h->page, 0);
    EXPECT_FALSE(h->prevButton->interactable);
    EXPECT_TRUE(h->nextButton->interactable);
    // Makes n+1 calls where n-1 reach the last page: with 4 pages, five calls for three steps. The
    // two extra ones must leave the page where it is.
    for (int i = 1; i < n + 2; ++i) h->NextPage();
    EXPECT_EQ(h->page, n - 1);
    EXPECT_TRUE(h->prevButton->interactable);
    EXPECT_FALSE(h->nextButton->interactable);
    // The label counts from 1 while page counts from 0.
    EXPECT_EQ(h->pageLabel->text, std::to_string(n) + " / " + std::to_string(n));
    GameObject* set = h->activeSet();
    int shown = 0;
    // Counts the visible pages, because turning must hide the page before as well as show the new
    // one.
    for (int i = 0; i < set->childCount(); ++i) shown += set->child(i)->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Pages are the set's children in order, so the last one sits at n-1.
    eng::Text* body = set->child(n - 1)->findChild("Body")->getComponent<eng::Text>();
    EXPECT_EQ(body->font, eng::FontFace::Gujarati);
    EXPECT_NE(body->text.find("80"), std::string::npos);
    EXPECT_TRUE(body->wrap);
}

}  // namespace
