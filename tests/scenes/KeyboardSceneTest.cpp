// The desktop keyboard in the real scenes, through the engine's key path:
// Escape closes the topmost panel first and then counts for nothing else;
// with none open it does what the back key always did. F1 opens How to
// Play, Ctrl+Q asks before quitting. At the table a whole round is played
// with keys alone.
#include <algorithm>
#include <string>

#include "core/UserPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "human/CardGroup.h"
#include "human/KeyboardPlay.h"
#include "human/User.h"
#include "platform/Toast.h"
#include "rewards/MenuBehavior.h"
#include "rules/TableConfig.h"
#include "scenes/SceneFixture.h"
#include "shell/GameSettings.h"
#include "shell/HowToPlay.h"
#include "shell/KeyboardShortcuts.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/ScoreBoard.h"
#include "ui/KeyFocus.h"

using eng::GameObject;
using eng::Input;

namespace {

// Drives the menu and the table through the engine's own input queue and reads the result from the
// scene objects and the singletons behind them. Each test starts a scene with startMenu or
// startTableOfTwo, sends keys with press and escape, and looks panels up by name with showing.
// Input takes effect only as frames run, so the helpers run frames themselves and a check can
// follow straight after them. The scene comes first, since the lookups need its objects to exist.
class KeyboardScene : public scenetest::SceneFixture {
protected:
    // One frame sees the key down and the next sees it up, so pressing the same key twice in a row
    // counts as two presses.
    static void press(int key) {
        Input::pushKey(key, true);
        frames(1);
        Input::pushKey(key, false);
        frames(1);
    }
    // Escape enters by the back key's queue and not as an ordinary key code, so these tests cover
    // the path the back key takes.
    static void escape() {
        Input::pushBackKey(true);
        frames(1);
        Input::pushBackKey(false);
        frames(1);
    }
    // False both for a hidden object and for one that was never built. A test that expects false
    // therefore means more when it has first seen the same name showing.
    static bool showing(const std::string& name) {
        GameObject* g = inMenu(name);
        return g && g->activeInHierarchy();
    }
    static void startMenu() {
        // Saved before the load: with no language stored, the menu opens with its language
        // chooser, which Escape may not close.
        UserPrefs::Language("English");
        eng::SceneManager::loadSceneNow("MainMenu");
        frames(2);
    }
    // A table of two in English, at the human's first draw.
    static bool startTableOfTwo(int seed = 3) {
        UserPrefs::Language("English");
        // Seeded before the scene loads, so that the deal is the same in each run with the same
        // seed.
        eng::Random::seed(static_cast<uint64_t>(seed));
        eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = 2, .stake = 10});
        // The instance is tested first because it may still be null while the scene comes up.
        // False after 30 seconds without a draw, which callers turn into a failed test.
        const bool ready = eng::Engine::runUntil(
            [] { return User::instance && User::instance->canDrawCard && User::instance->jokerCut; }, 30);
        frames(2);
        return ready;
    }
    static KeyboardPlay* keys() { return GameObject::findObjectOfType<KeyboardPlay>(); }
    // Gives -1 without a menu, so that a missing menu cannot pass for zero presses.
    static int exitPresses() { return MenuBehavior::instance ? MenuBehavior::instance->exitCount : -1; }
};

TEST_F(KeyboardScene, EscapeClosesEachMenuPanelAndCountsForNothingElse) {
    startMenu();
    struct Case {
        const char* opener;
        const char* panel;  // what shows while the panel is open
    };
    // The opener is tapped and the panel is looked up. For the settings it is the dimming layer
    // that is looked up, as it shows only while the panel is open.
    const Case cases[] = {{"Avatar", "ProfilePanel"},         {"AchievementsButton", "AchievementsPanel"},
                          {"DailyQuestsButton", "DailyQuestsPanel"}, {"HowToPlayButton", "HowToPlay"},
                          {"SettingsButton", "SettingsDim"},   {"WheelButton", "WheelPanel"},
                          {"ChestButton", "ChestPanel"},       {"ShopButton", "ShopPanel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        tap(inMenu(c.opener));
        ASSERT_TRUE(showing(c.panel));
        escape();
        EXPECT_FALSE(showing(c.panel)) << "Escape closed it";
        eng::Engine::runSeconds(0.5);  // a sliding panel is out again
        // The count and the toast history run on through the loop, so a single stray back press in
        // one case fails that case and those after it.
        EXPECT_EQ(exitPresses(), 0) << "and did not count toward quitting";
        EXPECT_TRUE(platform::toast().history().empty()) << "nor said so";
    }

    // A pop-up over a panel goes first, then the panel.
    tap(inMenu("ShopButton"));
    GameObject* buy = inMenu("BuyItemPopup");
    ASSERT_NE(buy, nullptr);
    buy->setActive(true);
    frames(1);
    escape();
    // Asks for the pop-up's own switch: activeInHierarchy would also turn false if Escape had
    // closed the shop around it.
    EXPECT_FALSE(buy->activeSelf());
    EXPECT_TRUE(showing("ShopPanel"));
    escape();
    EXPECT_FALSE(showing("ShopPanel"));

    // With nothing open, Escape is the back key it always was.
    escape();
    EXPECT_EQ(exitPresses(), 1);
    ASSERT_FALSE(platform::toast().history().empty());
    EXPECT_EQ(platform::toast().history().back(), "Click Again To Exit Within 3 seconds");
}

TEST_F(KeyboardScene, EveryPopUpOfTheMenuAndTheTableHasAWayOutForEscape) {
    // A pop-up is modal through its dimming layer; each must close with
    // Escape, but the ones a player may not leave that way. (The sliding
    // panels, whose dimming layer itself closes them, are tried above and
    // below through their buttons.)
    const std::string stays[] = {"LanguageSelection", "ScoreBoard"};
    // Finds the pop-ups by their shape instead of by a list of names, so a newly added one is
    // tried too. A failed ASSERT leaves only this lambda, and the test goes on to the next scene.
    auto check = [&](const char* scene) {
        SCOPED_TRACE(scene);
        GameObject* canvas = GameObject::find("Canvas");
        ASSERT_NE(canvas, nullptr);
        std::vector<GameObject*> popUps;
        for (auto* img : canvas->getComponentsInChildren<eng::Image>(true)) {
            GameObject& g = img->go();
            // A dimming layer is an image that takes the pointer, covers at least the design size
            // and is no button itself; its parent is the pop-up. Layers lying directly on the
            // canvas are passed over, since the canvas would then count as a pop-up.
            if (img->raycastTarget && g.size.x >= eng::kDesignWidth && g.size.y >= eng::kDesignHeight &&
                !g.getComponent<eng::Button>() && g.parent() && g.parent() != canvas)
                popUps.push_back(g.parent());
        }
        // Without a lower bound the loop below would pass on an empty list.
        ASSERT_GE(popUps.size(), 3u);
        for (GameObject* p : popUps) {
            if (std::find(std::begin(stays), std::end(stays), p->name) != std::end(stays)) continue;
            SCOPED_TRACE(p->name);
            std::vector<std::pair<GameObject*, bool>> was;
            // The pop-up and its ancestors below the canvas are switched on, because one inactive
            // ancestor is enough to keep it hidden. Each one's own flag is kept for putting back.
            for (GameObject* up = p; up && up != canvas; up = up->parent()) {
                was.emplace_back(up, up->activeSelf());
                up->setActive(true);
            }
            // Last among its siblings means drawn above them, which is what makes it the topmost
            // panel.
            p->setAsLastSibling();
            auto* group = p->getComponent<eng::CanvasGroup>();
            const float alpha = group ? group->alpha : 0;
            const bool blocks = group && group->blocksRaycasts, takes = group && group->interactable;
            // Some pop-ups are hidden by their canvas group and not by their active flag, so the
            // group must be opened as well. Without a group the saved values are mere fillers and
            // are not written back.
            if (group) group->alpha = 1, group->blocksRaycasts = group->interactable = true;
            frames(1);
            // Must hold before the close is tried: with another panel on top, the call would close
            // that one and say nothing about this pop-up.
            ASSERT_EQ(KeyboardShortcuts::topmostPanel(), p);
            EXPECT_TRUE(KeyboardShortcuts::closeTopmostPanel());
            frames(1);
            EXPECT_NE(KeyboardShortcuts::topmostPanel(), p);
            // The group and then the active flags go back to what they were, so the next pop-up is
            // tried in the scene's usual state.
            if (group) group->alpha = alpha, group->blocksRaycasts = blocks, group->interactable = takes;
            for (auto [g, on] : was) g->setActive(on);
        }
    };
    startMenu();
    check("MainMenu");
    UserPrefs::DropAllowed(1);  // the drop question stands only while a drop can be made
    ASSERT_TRUE(startTableOfTwo());
    check("Game");
}

TEST_F(KeyboardScene, CtrlQOnTheMenuAsksAsTheBackKeyDoesPastAnOpenPanel) {
    startMenu();
    tap(inMenu("SettingsButton"));
    ASSERT_TRUE(showing("SettingsDim"));
    press(Input::KeyQuit);
    EXPECT_EQ(exitPresses(), 1);
    EXPECT_TRUE(showing("SettingsDim")) << "the panel stays; the question is about quitting";
    press(Input::KeyQuit);
    // This question is shown and hidden by its group's alpha, 1 or 0, so showing would not tell
    // the two apart.
    auto* ask = inMenu("TryMoreAppsPopUp")->getComponent<eng::CanvasGroup>();
    EXPECT_EQ(ask->alpha, 1.f) << "the second press asks";
    EXPECT_FALSE(eng::Engine::quitRequested());
    escape();
    EXPECT_EQ(ask->alpha, 0.f) << "Escape over the question answers stay";
    EXPECT_TRUE(showing("SettingsDim"));
    escape();
    EXPECT_FALSE(showing("SettingsDim"));
    EXPECT_FALSE(eng::Engine::quitRequested());
}

TEST_F(KeyboardScene, F1OpensHowToPlayOnTheMenuAndAtTheTable) {
    startMenu();
    // Opens the profile panel first, so that the help has to come up over something and Escape has
    // to leave that something open.
    tap(inMenu("Avatar"));
    press(Input::KeyHelp);
    EXPECT_TRUE(showing("HowToPlay"));
    EXPECT_EQ(KeyboardShortcuts::topmostPanel(), inMenu("HowToPlay")) << "above the open panel";
    escape();
    EXPECT_FALSE(showing("HowToPlay"));
    EXPECT_TRUE(showing("ProfilePanel"));

    ASSERT_TRUE(startTableOfTwo());
    press(Input::KeyHelp);
    EXPECT_TRUE(showing("HowToPlay"));
    escape();
    EXPECT_FALSE(showing("HowToPlay"));
    EXPECT_FALSE(showing("ExitPanel")) << "closing it asked nothing";

    // A page of it lists the keys, in every language.
    for (int lang = 0; lang < 3; ++lang) {
        // Stays empty when no page names Ctrl+Q, and then each key below is reported as lacking
        // for that language.
        std::string body;
        for (const auto& page : HowToPlay::pages(lang))
            if (page.body.find("Ctrl+Q") != std::string::npos) body = page.body;
        // The letter keys are sought with their colon, since a bare capital could turn up in
        // ordinary text.
        for (const char* k : {"Left", "Right", "Up", "Down", "Space", "Enter", "Escape", "F1", "Ctrl+Q", "Tab", "D:",
                              "G:", "E:", "H:", "S:", "Y:"})
            EXPECT_NE(body.find(k), std::string::npos) << "language " << lang << " lacks " << k;
    }
}

TEST_F(KeyboardScene, AtTheTableEscapeClosesTheMenuAndTheExitQuestionThenAsks) {
    ASSERT_TRUE(startTableOfTwo());
    const int64_t coins = UserPrefs::Coins();
    tap(inMenu("GameSettings")->findChild("SettingsButton"));
    ASSERT_TRUE(GameSettings::slideIn);
    escape();
    EXPECT_FALSE(GameSettings::slideIn) << "the menu slid out";
    EXPECT_FALSE(showing("ExitPanel"));

    escape();
    ASSERT_TRUE(showing("ExitPanel")) << "with nothing open, Escape asks to leave";
    // Game time stands still while the question is up. The answer no has to set the scale back to
    // 1, or the round would stay frozen.
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    escape();
    EXPECT_FALSE(showing("ExitPanel")) << "and a second Escape answers no";
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_EQ(UserPrefs::Coins(), coins);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");

    // Ctrl+Q asks the same question; yes ends the program, the round paid.
    press(Input::KeyQuit);
    ASSERT_TRUE(showing("ExitPanel"));
    // Read before the tap, because yes takes this sum. Being above zero, it makes the last
    // comparison prove that coins really left the balance.
    const int64_t cost = GameSettings::exitCost();
    EXPECT_GT(cost, 0);
    tap(inMenu("ExitPanel")->findChild("YesButton"));
    EXPECT_TRUE(eng::Engine::quitRequested());
    EXPECT_EQ(UserPrefs::Coins(), coins - cost);
}

TEST_F(KeyboardScene, ACarriedCardGoesToAnotherGroupOrBackWithEscape) {
    ASSERT_TRUE(startTableOfTwo());
    User* u = User::instance;
    KeyboardPlay* k = keys();
    ASSERT_NE(k, nullptr);
    press(Input::KeyRight);
    Card* c = k->focused();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, k->handOrder().front()) << "the first key shows where the focus is";
    EXPECT_TRUE(inMenu("KeyboardFocus")->activeSelf());
    // The card's parent object is its group, so a changed parent is how the test sees a move.
    GameObject* home = c->go().parent();
    // Carrying to the right needs a second group to arrive in.
    ASSERT_GE(u->groupedCards.size(), 2u);

    press(Input::KeyEnter);
    EXPECT_EQ(k->carried(), c);
    press(Input::KeyRight);
    escape();
    EXPECT_EQ(k->carried(), nullptr);
    EXPECT_EQ(c->go().parent(), home) << "Escape put it back";
    EXPECT_FALSE(showing("ExitPanel")) << "and asked nothing";

    // The same keys as before, but ended with Enter in place of Escape: the card is now put down
    // in the group it was carried to.
    press(Input::KeyEnter);
    press(Input::KeyRight);
    press(Input::KeyEnter);
    frames(2);
    ASSERT_NE(c->go().parent(), home);
    CardGroup* now = c->go().parent()->getComponent<CardGroup>();
    ASSERT_NE(now, nullptr);
    // The group's own list must agree with the object tree. It holds references, hence the
    // comparison of the raw pointers.
    EXPECT_NE(std::find_if(now->group.begin(), now->group.end(), [c](const auto& r) { return r.get() == c; }),
              now->group.end());
    EXPECT_EQ(static_cast<int>(u->cardsObj.size()), 13) << "a move, not a throw";

    // Space selects the chosen card, as a click does.
    press(Input::KeySpace);
    EXPECT_TRUE(u->isSelected(k->focused()));
}

TEST_F(KeyboardScene, AKeyboardOnlyRoundReachesTheScoreBoard) {
    ASSERT_TRUE(startTableOfTwo(5));
    User* u = User::instance;
    auto over = [] { return ScoreBoard::instance && ScoreBoard::instance->gameObject() && showing("ScoreBoard"); };
    auto declareShown = [u] { return u->declareButton && u->declareButton->activeInHierarchy(); };
    int turns = 0;
    while (!over() && turns < 120) {
        // Waits through the other seat's turn for whichever comes first: the score board, the
        // declare button or the human's draw.
        ASSERT_TRUE(eng::Engine::runUntil([&] { return over() || declareShown() || u->canDrawCard; }, 120));
        if (over()) break;
        // The button can show outside the human's draw. Declaring then is not counted as a turn,
        // and the loop looks again.
        if (declareShown()) {
            press(Input::keyLetter('e'));
            eng::Engine::runSeconds(0.5);
            continue;
        }
        ++turns;
        press(Input::KeyUp);
        press(Input::KeyEnter);  // the stock
        // The next keys act on the hand, so the drawn card must have landed and hold the focus
        // before they are sent.
        ASSERT_TRUE(eng::Engine::runUntil(
            [&] { return u->canDiscardCard && !u->cardInFlight() && keys()->focused() == u->drawnCard.get(); }, 5))
            << "the focus follows the drawn card";
        press(Input::keyLetter('h'));  // the hint, and again: the hand arranged, the card to throw selected
        press(Input::keyLetter('h'));
        // Once the hint has arranged the hand, the declare button may be up. If so the round is
        // declared, otherwise the selected card is thrown; both end the turn.
        if (declareShown())
            press(Input::keyLetter('e'));
        else
            press(Input::keyLetter('d'));
        eng::Engine::runSeconds(0.6);
        EXPECT_FALSE(u->canDiscardCard) << "the turn ended at turn " << turns;
    }
    ASSERT_TRUE(eng::Engine::runUntil(over, 30));
    EXPECT_TRUE(u->declared);
}

}  // namespace

// Stands outside the unnamed namespace, whose fixture can still be used anywhere later in the same
// source file.
TEST_F(KeyboardScene, TabAndTheArrowsReachEveryButtonAndEnterPressesIt) {
    startMenu();
    GameObject* canvas = GameObject::find("Canvas");
    auto* focus = canvas->getComponent<ui::KeyFocus>();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->marked(), nullptr) << "no mark before a key";

    // Tab walks the menu's buttons in reading order and comes round again.
    const std::vector<GameObject*> all = ui::KeyFocus::pressable();
    ASSERT_GE(all.size(), 15u);
    for (size_t i = 0; i < all.size(); ++i) {
        press(Input::KeyTab);
        ASSERT_EQ(focus->marked(), all[i]) << i;
        if (i > 0) {
            // Height grows upwards, and 24 units are allowed for buttons of one row that are not
            // quite level. After a button at 100, the next may lie at 124 but not at 125.
            EXPECT_GE(all[i - 1]->position().y + 24, all[i]->position().y) << "top rows first";
        }
    }
    press(Input::KeyTab);
    EXPECT_EQ(focus->marked(), all[0]);
    press(Input::KeyBackTab);
    EXPECT_EQ(focus->marked(), all.back());
    EXPECT_TRUE(inMenu("KeyFocusMark")->activeInHierarchy());

    // Over an open panel only the panel's own buttons are reached.
    tap(inMenu("SettingsButton"));
    ASSERT_TRUE(showing("SettingsDim"));
    EXPECT_EQ(focus->marked(), nullptr) << "the pointer took the mark away";
    eng::Engine::runSeconds(0.5);  // slid in
    press(Input::KeyTab);
    ASSERT_NE(focus->marked(), nullptr);
    for (GameObject* g : ui::KeyFocus::pressable()) {
        EXPECT_TRUE(g->isChildOf(inMenu("SettingsPanel"))) << g->name;
    }
    escape();

    // The arrows: from the first stake card's "-" right to its "+", down to its Play.
    GameObject* lower = nullptr;
    // The stake cards reuse the same button names, so the first match in reading order stands for
    // the first card, and later checks compare parents as well as names.
    for (GameObject* g : ui::KeyFocus::pressable())
        if (g->name == "Lower") {
            lower = g;
            break;
        }
    ASSERT_NE(lower, nullptr);
    while (focus->marked() != lower) press(Input::KeyTab);
    press(Input::KeyRight);
    EXPECT_EQ(focus->marked()->name, "Raise");
    press(Input::KeyDown);
    ASSERT_EQ(focus->marked()->name, "Play");
    EXPECT_TRUE(focus->marked()->isChildOf(lower->parent())) << "the same table";
    // Along the row of Play buttons and back; down from the last table's
    // "+" is its Play, not the button column beside it.
    press(Input::KeyRight);
    press(Input::KeyRight);
    ASSERT_EQ(focus->marked()->name, "Play");
    GameObject* table4 = focus->marked()->parent();
    EXPECT_EQ(table4->name, "Table4");
    // Looked up under its own card, since a search by name alone could find another table's
    // button.
    GameObject* raise4 = table4->findChild("Raise");
    while (focus->marked() != raise4) press(Input::KeyTab);
    press(Input::KeyDown);
    EXPECT_EQ(focus->marked(), table4->findChild("Play"));
    press(Input::KeyLeft);
    press(Input::KeyLeft);
    ASSERT_EQ(focus->marked()->name, "Play");
    ASSERT_TRUE(focus->marked()->isChildOf(lower->parent())) << "back at the table of two";
    press(Input::KeyEnter);
    ASSERT_TRUE(eng::Engine::runUntil([] { return eng::SceneManager::activeSceneName() == "Game"; }, 10));
    ASSERT_TRUE(eng::Engine::runUntil(
        [] { return User::instance && User::instance->canDrawCard && User::instance->jokerCut; }, 30));

    // At the table the arrows play cards until a panel opens; then they and
    // Enter answer it.
    const int64_t coins = UserPrefs::Coins();
    escape();
    ASSERT_TRUE(showing("ExitPanel"));
    // The table has a canvas of its own, so its focus is fetched anew; the earlier pointer belongs
    // to the menu's canvas.
    auto* tableFocus = GameObject::find("Canvas")->getComponent<ui::KeyFocus>();
    ASSERT_NE(tableFocus, nullptr);
    press(Input::KeyTab);
    ASSERT_NE(tableFocus->marked(), nullptr);
    EXPECT_EQ(tableFocus->marked()->name, "YesButton");
    press(Input::KeyRight);
    ASSERT_EQ(tableFocus->marked()->name, "NoButton");
    press(Input::KeyEnter);
    EXPECT_FALSE(showing("ExitPanel"));
    EXPECT_EQ(tableFocus->marked(), nullptr) << "the mark went with its panel";
    EXPECT_EQ(UserPrefs::Coins(), coins);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");
    // With no panel, Enter is the cards' again.
    press(Input::KeyUp);
    press(Input::KeyEnter);
    // Being allowed to discard shows that a card was drawn, so the keys have gone back from the
    // panel to the cards.
    EXPECT_TRUE(eng::Engine::runUntil([] { return User::instance->canDiscardCard; }, 10)) << "the stock drew";
}
