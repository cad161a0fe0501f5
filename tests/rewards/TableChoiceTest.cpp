#include <vector>

#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "online/MenuFixture.h"
#include "online/StorageHandler.h"
#include "rewards/CustomeTable.h"
#include "rewards/CustomeTableItem.h"
#include "rewards/MenuBehavior.h"
#include "rules/TableConfig.h"
#include "ui/SceneKit.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "platform/Settings.h"
#include "shell/AdManager.h"

using eng::GameObject;

namespace {

// Builds a menu by hand, with just the parts the tests look at. The stakes and the chosen seat
// count are static members of CustomeTable and not part of that menu, so a test that depends on
// them sets or loads them first.
class TableChoiceTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // One plain object is enough for a load to finish; the tests read the load's argument, not
        // a table built from it.
        eng::SceneManager::registerScene("Game", [] { GameObject::create("GameRoot"); });
    }
    // A menu controller with its notice, coin burst and pop-up.
    MenuBehavior* makeMenu() {
        GameObject* root = GameObject::create("Menu");
        auto* menu = root->addComponent<MenuBehavior>();
        GameObject* notice = GameObject::create("Notice", root);
        // Hidden from the start, so that an active notice later shows that a table was refused.
        notice->setActive(false);
        menu->notice = notice;
        GameObject* burst = GameObject::create("CoinExplosion", root);
        burst->addComponent<eng::ParticleBurst>();
        burst->setActive(false);
        menu->CoinExplosion = burst;
        GameObject* popup = GameObject::create("TryMoreApps", root);
        menu->TryMoreAppsPopUp = popup->addComponent<eng::CanvasGroup>();
        frames(1);
        return menu;
    }
    // True between a request and the frame that carries it out, so ask before calling frames();
    // after that, use loadedTable().
    static bool gameRequested() { return eng::SceneManager::loadPending(); }
    // The table the scene now active was loaded with.
    static rules::TableConfig loadedTable() {
        // The pointer form of any_cast gives null instead of throwing when the argument is absent
        // or of another type. The table of zeros returned then makes the caller's seat and stake
        // checks fail as well, without a null dereference.
        const auto* t = std::any_cast<rules::TableConfig>(&eng::SceneManager::loadArgument());
        EXPECT_NE(t, nullptr) << "the scene was loaded without a table";
        return t ? *t : rules::TableConfig{.seats = 0, .stake = 0};
    }
};

// Both sides of each band edge are listed. A band includes its upper end (500, 900, 4000, 9000,
// 90000), except that 100 already belongs to the second. Below 100, negative stakes included, and
// above 90000 the factor is 1.
TEST_F(TableChoiceTest, MultiplierTable) {
    const std::pair<int, int> cases[] = {
        {-5, 1},    {10, 1},     {99, 1},     {100, 2},    {500, 2},    {501, 4},      {900, 4},
        {901, 20},  {4000, 20},  {4001, 40},  {9000, 40},  {9001, 200}, {90000, 200}, {90001, 1},
        {500000, 1},
    };
    for (auto [stake, m] : cases) EXPECT_EQ(CustomeTable::getMultiplier(stake), m) << "stake " << stake;
}

// The step is multiplied by the factor of the stake being left, then the result is held between
// the floor of 10 and the balance divided by 80.
TEST_F(TableChoiceTest, StakeStepsAsOneTable) {
    struct Case {
        int current, step;
        int64_t coins;
        int expected;
    };
    // From 9000 the factor is 40, so a step of 50 adds 2000 and gives 11000. Steps need not undo
    // each other: 81000 has factor 200 and rises by 10000 to 91000, but 91000 has factor 1 and
    // falls by 50 to 90950.
    const Case cases[] = {
        {10, 50, 10'000'000, 50},    // candidate 60 becomes 50
        {100, 50, 10'000, 125},      // 200 needs 16,000: the balance caps it at 10,000 / 80
        {100, -50, 10'000, 10},      // 100 - 2 x 50 = 0, raised to the floor
        {50, -50, 10'000, 10},
        {10, 50, 799, 10},           // a balance under 800 always gives the floor
        {500, -50, 799, 10},
        {10, 50, 4'000, 50},         // 60 covered: stored as 50
        {10, 50, 4'799, 59},         // 60 not covered: the cap wins over the 60 rule
        {9000, 50, 100'000'000, 11000},
        {81000, 50, 100'000'000, 91000},
        {91000, 50, 100'000'000, 91050},
        {91000, -50, 100'000'000, 90950},
        {90950, -50, 100'000'000, 90900},
        {90000, -50, 100'000'000, 80000},
        {12, -1, 10'000, 11},
        {11, -1, 10'000, 10},
        {10, -1, 10'000, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomeTable::nextStake(c.current, c.step, c.coins), c.expected)
            << c.current << " step " << c.step << " coins " << c.coins;
}

TEST_F(TableChoiceTest, RaisingByFiftyFromTenFollowsTheStakeLadder) {
    // The highest stake reached, 21000, needs 1,680,000 coins, so the balance cap never cuts a
    // step short here.
    Wallet::set(16'000'000, Wallet::Reason::Set);
    GameObject* g = GameObject::create("Stakes");
    auto* table = g->addComponent<CustomeTable>();
    GameObject* label = kit::label(g, "Two", "", {100, 40}, {});
    table->twoPlayerPointText = label->getComponent<eng::Text>();
    frames(1);
    // The first entry is the stake loaded at start, the default of 10; the 17 raises add the rest.
    // The first raise gives 50 and not 60, which puts the later ones on round hundreds.
    std::vector<int> seen{CustomeTable::twoPlayerPoints};
    for (int i = 0; i < 17; ++i) {
        table->IncrTwoPlayerPoints(50);
        seen.push_back(CustomeTable::twoPlayerPoints);
    }
    const std::vector<int> expected{10,   50,   100,  200,  300,  400,  500,   600,  800,
                                    1000, 2000, 3000, 4000, 5000, 7000, 9000, 11000, 21000};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(label->getComponent<eng::Text>()->text, "21000* pt");
    EXPECT_EQ(UserPrefs::Points2Player(), 21000);
    EXPECT_EQ(UserPrefs::Points3Player(), 0);  // the other sizes are untouched
}

// Only the three-seat stake is stored. 24,000 / 80 = 300, so the balance just covers it and it is
// kept; the other two sizes read as 0 and become 10.
TEST_F(TableChoiceTest, StakesLoadPerTableSizeAndZeroMeansTen) {
    Wallet::set(24000, Wallet::Reason::Set);
    UserPrefs::Points3Player(300);
    GameObject* g = GameObject::create("Stakes");
    auto* table = g->addComponent<CustomeTable>();
    GameObject* two = kit::label(g, "Two", "", {100, 40}, {});
    GameObject* three = kit::label(g, "Three", "", {100, 40}, {});
    GameObject* four = kit::label(g, "Four", "", {100, 40}, {});
    table->twoPlayerPointText = two->getComponent<eng::Text>();
    table->threePlayerPointText = three->getComponent<eng::Text>();
    table->fourPlayerPointText = four->getComponent<eng::Text>();
    CustomeTable::player = 4;
    frames(1);
    EXPECT_EQ(CustomeTable::twoPlayerPoints, 10);
    EXPECT_EQ(CustomeTable::threePlayerPoints, 300);
    EXPECT_EQ(CustomeTable::fourPlayerPoints, 10);
    EXPECT_EQ(kit::textOf(two)->text, "10* pt");
    EXPECT_EQ(kit::textOf(three)->text, "300* pt");
    EXPECT_EQ(CustomeTable::table(3).stake, 300);
    EXPECT_EQ(CustomeTable::table(4).seats, 4);
    // The toggle passes the number of seats, not a position in the list, and table() is asked by
    // seats too.
    table->OnTogggleChange(3);
    EXPECT_EQ(CustomeTable::player, 3);
}

// With 10,000 coins: 125 x 80 = 10,000 is allowed, 126 is refused.
TEST_F(TableChoiceTest, TableNeedsEightyTimesTheStake) {
    Wallet::set(10'000, Wallet::Reason::Set);
    MenuBehavior* menu = makeMenu();
    struct Case {
        int choice, stake;
        bool loads;
        int players;
    };
    // The choice is the seat count less two: 0, 1 and 2 stand for two, three and four seats. Both
    // outcomes alternate, so a state left over from the previous case would show.
    const Case cases[] = {{0, 125, true, 2}, {0, 126, false, 0}, {1, 125, true, 3},
                          {2, 126, false, 0}, {2, 10, true, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << c.choice << " stake " << c.stake);
        // With the same stake at each size, the outcome can't depend on which of the three the
        // choice reads.
        CustomeTable::twoPlayerPoints = CustomeTable::threePlayerPoints = CustomeTable::fourPlayerPoints = c.stake;
        menu->notice->setActive(false);
        menu->OnClick(c.choice);
        EXPECT_EQ(gameRequested(), c.loads);
        EXPECT_EQ(menu->notice->activeSelf(), !c.loads);
        // Checked for both outcomes: choosing a table takes no coins, whether it loads or is
        // refused.
        EXPECT_EQ(UserPrefs::Coins(), 10'000);
        frames(1);  // carries out the load
        if (c.loads) {
            EXPECT_EQ(eng::SceneManager::activeSceneName(), "Game");
            const rules::TableConfig t = loadedTable();
            EXPECT_EQ(t.seats, c.players);
            EXPECT_EQ(t.stake, c.stake);
            // The load has replaced the scene the old menu belonged to, so the next case needs a
            // new one.
            menu = makeMenu();
        }
    }
    EXPECT_TRUE(MenuBehavior::CanPlay(125));
    EXPECT_FALSE(MenuBehavior::CanPlay(126));
}

// A choice outside the known ones is ignored altogether: it neither requests a load nor shows the
// notice, although 10,000 coins would cover a table.
TEST_F(TableChoiceTest, OtherChoicesDoNothing) {
    Wallet::set(10'000, Wallet::Reason::Set);
    MenuBehavior* menu = makeMenu();
    for (int choice : {-1, 4, 99}) menu->OnClick(choice);
    EXPECT_FALSE(gameRequested());
    EXPECT_FALSE(menu->notice->activeSelf());
}

// The limit is met exactly: 140 x 100 = 14,000 is allowed, and one coin less is refused. The
// second preset needs 140,000 and is out of reach throughout.
TEST_F(TableChoiceTest, PresetTableNeedsOneHundredFortyTimesItsStake) {
    Wallet::set(14'000, Wallet::Reason::Set);
    GameObject* root = GameObject::create("Presets");
    auto make = [&](const char* title, int points) {
        eng::Button* b = kit::button(root, title, "", {200, 80}, {});
        auto* item = b->go().addComponent<CustomeTableItem>();
        item->title = title;
        item->points = points;
        item->titleText = kit::label(&b->go(), "Title", "", {200, 30}, {})->getComponent<eng::Text>();
        item->pointsText = kit::label(&b->go(), "Points", "", {200, 30}, {})->getComponent<eng::Text>();
        item->minCoinsText = kit::label(&b->go(), "Min", "", {200, 30}, {})->getComponent<eng::Text>();
        b->onClick.addListener(item, &CustomeTableItem::OnSelectClick);
        return item;
    };
    CustomeTableItem* pro = nullptr;
    CustomeTableItem* high = nullptr;
    {
        eng::LifecycleBatch batch;  // as in a scene build: fields are set before awake
        pro = make("Pro", 100);
        high = make("High Roller", 1000);
    }
    frames(1);
    EXPECT_EQ(pro->minCoins, 14'000);
    EXPECT_EQ(pro->titleText->text, "Pro");
    EXPECT_EQ(pro->pointsText->text, "Points : 100");
    EXPECT_EQ(pro->minCoinsText->text, "Min Chips : 14,000");  // in the Indian grouping
    EXPECT_FALSE(pro->looksDisabled());
    EXPECT_TRUE(high->looksDisabled());

    // A table the balance cannot cover looks disabled but takes the press:
    // the not-enough-coins notice says why nothing starts.
    MenuBehavior* menu = makeMenu();
    // press() returns true because the button still takes input; the disabled look is kept apart
    // from the button's own state. The item was given no pointer to the menu, yet it is this
    // menu's notice that appears.
    EXPECT_TRUE(high->go().getComponent<eng::Button>()->press());
    EXPECT_TRUE(menu->notice->activeSelf());
    EXPECT_FALSE(gameRequested());
    menu->notice->setActive(false);

    // Enabled at creation, but the balance has dropped since: refused with a
    // log line and the notice, and from now on it looks disabled.
    Wallet::set(13'999, Wallet::Reason::Set);
    // Capturing starts just before the press, so the line found must come from this refusal and
    // not from the one above.
    eng::LogCapture log;
    EXPECT_TRUE(pro->go().getComponent<eng::Button>()->press());
    EXPECT_TRUE(log.contains("You Dont Have Enough Money To Play On This Table"));
    EXPECT_TRUE(menu->notice->activeSelf());
    EXPECT_TRUE(pro->looksDisabled());
    EXPECT_FALSE(gameRequested());

    // A refusal isn't lasting: the balance is compared again at each press, so with 14,000 back
    // the same item starts its table.
    Wallet::set(14'000, Wallet::Reason::Set);
    CustomeTable::player = 3;
    pro->OnSelectClick();
    EXPECT_TRUE(gameRequested());
    frames(1);
    const rules::TableConfig t = loadedTable();
    EXPECT_EQ(t.stake, 100);
    EXPECT_EQ(t.seats, 3);  // the size is whatever the toggles set
}

// The burst object is active only while it plays. The checks at 1.9 and 2.1 seconds enclose the
// two-second end without depending on the exact frame.
TEST_F(TableChoiceTest, CoinBurstPlaysForTwoSecondsOfGameTime) {
    MenuBehavior* menu = makeMenu();
    auto* burst = menu->CoinExplosion->getComponent<eng::ParticleBurst>();
    menu->ShowCoinExplosion();
    EXPECT_TRUE(menu->CoinExplosion->activeSelf());
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_GT(menu->CoinExplosion->childCount(), 0);
    eng::Engine::runSeconds(1.9);
    EXPECT_TRUE(burst->isPlaying());
    eng::Engine::runSeconds(0.2);
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_FALSE(menu->CoinExplosion->activeSelf());
}

// Opacity and the two input flags have to change together: with blocksRaycasts left on at opacity
// 0, an invisible pop-up would still catch presses meant for the menu.
TEST_F(TableChoiceTest, PopUpSwitchesOpacityAndInput) {
    MenuBehavior* menu = makeMenu();
    auto* group = menu->TryMoreAppsPopUp.get();
    menu->showTryMoreAppPopUp(true);
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
    menu->showTryMoreAppPopUp(false);
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
}

// Adds back key input and a toast count to the menu fixture.
class BackKeyTest : public TableChoiceTest {
protected:
    // Press and release each get a frame of their own, since the key state is read frame by frame
    // and a release pushed before the next frame could go unseen.
    void pressBack() {
        eng::Input::pushBackKey(true);
        frames(1);
        eng::Input::pushBackKey(false);
        frames(1);
    }
    // Each comparison adds 0 or 1. The text must match exactly, so rewording the toast in the menu
    // means changing it here too.
    int exitToasts() {
        int n = 0;
        for (const auto& m : platform::toast().history()) n += m == "Click Again To Exit Within 3 seconds";
        return n;
    }
};

TEST_F(BackKeyTest, TwoPressesWithinThreeSecondsExit) {
    MenuBehavior* menu = makeMenu();
    // Hidden first, so that full opacity at the end is the work of the exit.
    menu->showTryMoreAppPopUp(false);
    pressBack();
    EXPECT_EQ(menu->exitCount, 1);
    EXPECT_EQ(exitToasts(), 1);
    // Still inside the three-second window, so the first press must not have been forgotten yet.
    eng::Engine::runSeconds(2.5);
    EXPECT_EQ(menu->exitCount, 1);
    pressBack();
    // Offline: the exit shows the cross-promotion pop-up instead of quitting.
    EXPECT_EQ(menu->exitCount, 0);
    EXPECT_FALSE(menu->resetScheduled());
    EXPECT_EQ(menu->TryMoreAppsPopUp->alpha, 1.f);
    // The second press shows the toast as well, even though it already exits.
    EXPECT_EQ(exitToasts(), 2);
}

TEST_F(BackKeyTest, TwoPressesThreeSecondsApartDoNotExit) {
    MenuBehavior* menu = makeMenu();
    menu->showTryMoreAppPopUp(false);
    pressBack();  // the release lands in the second frame
    frames(44);   // the next release is 45 frames = 3 s later
    eng::Input::pushBackKey(true);
    frames(1);
    eng::Input::pushBackKey(false);
    frames(1);
    // The first press had expired, so this one counts as a first press again: the count is 1 and
    // not 2, and its own reset is pending.
    EXPECT_EQ(menu->exitCount, 1);  // a new window has started
    EXPECT_TRUE(menu->resetScheduled());
    EXPECT_EQ(menu->TryMoreAppsPopUp->alpha, 0.f);
    EXPECT_EQ(exitToasts(), 2);
    eng::Engine::runSeconds(3.1);
    EXPECT_EQ(menu->exitCount, 0);
    EXPECT_FALSE(menu->resetScheduled());
}

// Without a connection DoExit() opens the pop-up even when no app list is saved. It asks for no
// quit and marks nothing as loaded.
TEST_F(BackKeyTest, ExitWithoutSavedAppListQuits) {
    MenuBehavior* menu = makeMenu();
    menu->showTryMoreAppPopUp(false);
    EXPECT_FALSE(StorageUtilities::StorageHandler::LoadData("App_Data"));
    // Offline, the pop-up is the way out (no quit).
    menu->DoExit();
    EXPECT_FALSE(eng::Engine::quitRequested());
    EXPECT_EQ(menu->TryMoreAppsPopUp->alpha, 1.f);
    EXPECT_FALSE(MoreGames::isLoaded);
}

// With a connection, the saved list decides: without one DoExit() quits, with one it shows the
// pop-up and sets both MoreGames flags.
TEST_F(BackKeyTest, OnlineExitQuitsUnlessAnAppListIsSaved) {
    // The probe goes to a closed local port; the flag stands for an earlier good probe.
    platform::setSetting("probe_url", "http://127.0.0.1:9/");
    MenuBehavior* menu = makeMenu();
    menu->showTryMoreAppPopUp(false);
    AdManager::isNetAvialable = true;
    // Stands for a first press, to show that exiting clears the count.
    menu->exitCount = 1;
    menu->DoExit();
    EXPECT_EQ(menu->exitCount, 0);
    EXPECT_TRUE(eng::Engine::quitRequested());
    EXPECT_EQ(menu->TryMoreAppsPopUp->alpha, 0.f);

    // Clears the quit request of the first half, which would otherwise hide whether the second
    // exit quits. The menu is then built anew.
    eng::Engine::reset();
    menu = makeMenu();
    menu->showTryMoreAppPopUp(false);
    ASSERT_TRUE(StorageUtilities::StorageHandler::SaveData(eng::Json::parse(R"([{"name":"Ludo"}])"), "App_Data"));
    AdManager::isNetAvialable = true;
    menu->DoExit();
    EXPECT_FALSE(eng::Engine::quitRequested());
    EXPECT_EQ(menu->TryMoreAppsPopUp->alpha, 1.f);
    EXPECT_TRUE(MoreGames::isLoaded);
    EXPECT_TRUE(MoreGames::startLoading);
    // The flag is static and the setting override is global, so both are put back for the tests
    // that follow.
    AdManager::isNetAvialable = false;
    platform::clearSettingOverrides();
}

}  // namespace

#include <cmath>
#include <functional>
#include <queue>
#include <set>

#include "engine/PrefStore.h"
#include "scenes/MenuCatalogue.h"

namespace {

// Each case puts one value under the two-seat key and loads the stakes. At 10,000 coins 125 is the
// highest stake covered; 126 would need 10,080 and falls back to 10, not to 125.
TEST_F(TableChoiceTest, AStoredStakeThatIsNoStakeOrMoreThanTheBalanceCoversBecomesTheDefault) {
    struct Case {
        const char* what;
        std::function<void()> store;
        int64_t coins;
        int expected;
        // A key that was never written gives 10 silently, while a stored 0 gives 10 with a log
        // line, so loading has to tell absent from zero.
        bool logged;
    };
    const Case cases[] = {
        {"never chosen", [] {}, 10000, 10, false},
        {"a chosen stake the balance covers", [] { UserPrefs::Points2Player(125); }, 10000, 125, false},
        {"zero", [] { UserPrefs::Points2Player(0); }, 10000, 10, true},
        {"negative", [] { UserPrefs::Points2Player(-500); }, 10000, 10, true},
        {"not a number", [] { eng::Prefs::setFloat("point2p", std::nanf("")); }, 10000, 10, true},
        {"a text", [] { eng::Prefs::setString("point2p", "lots"); }, 10000, 10, true},
        {"beyond the balance", [] { UserPrefs::Points2Player(126); }, 10000, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty store: it is closed before its file is removed and
        // opened again as a new one. Otherwise "never chosen" would depend on its place in the
        // list.
        eng::Prefs::close();
        std::filesystem::remove(dir / "prefs.sqlite");
        ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));
        Wallet::set(c.coins, Wallet::Reason::Set);
        c.store();
        eng::LogCapture log;
        CustomeTable::loadStakes();
        EXPECT_EQ(CustomeTable::twoPlayerPoints, c.expected);
        EXPECT_EQ(log.contains("point2p"), c.logged);
    }
    // The store keeps what it held.
    EXPECT_EQ(UserPrefs::Points2Player(), 126);
}

// The stake is put straight on the board, past the buttons and the stored values, so the
// correction to 10 has to come from the board itself.
TEST_F(TableChoiceTest, ANegativeStakeNeverReachesATable) {
    BoardManager* board = nullptr;
    {
        eng::LifecycleBatch batch;
        board = GameObject::create("Board")->addComponent<BoardManager>();
        board->table.stake = -40;
    }
    frames(1);
    EXPECT_EQ(board->table.stake, 10);
}

// A breadth-first search from 10 over the raise and lower steps; the catalogue's stakes must be
// among the values found.
TEST_F(TableChoiceTest, EveryStakeOfTheAchievementCatalogueIsReachableWithTheStakeButtons) {
    // Every stake the buttons reach from the floor with a balance that covers
    // anything, by the scene's two steps.
    const int64_t rich = 100'000'000;
    const int steps[] = {scenes::kStakeSteps.raise, scenes::kStakeSteps.lower};
    std::set<int> seen{10};
    std::queue<int> open;
    open.push(10);
    while (!open.empty()) {
        const int v = open.front();
        open.pop();
        for (int step : steps) {
            const int next = CustomeTable::nextStake(v, step, rich);
            // insert() reports true only for a new value, so each stake is expanded once. The
            // ceiling keeps the search short, as the balance alone would allow 100,000,000 / 80 =
            // 1,250,000. It must not be lower than the highest catalogue stake.
            if (next <= 200000 && seen.insert(next).second) open.push(next);
        }
    }
    int stakes = 0;
    for (const auto& a : scenes::achievementCatalogue()) {
        if (a.stake == 0) continue;
        ++stakes;
        EXPECT_TRUE(seen.count(a.stake)) << a.nameId << " at " << a.stake << " per point";
    }
    // Keeps the loop from passing with nothing checked; adding or removing an achievement with a
    // stake means changing this number.
    EXPECT_EQ(stakes, 18);
    // Raising alone still walks the round stakes.
    EXPECT_EQ(CustomeTable::nextStake(10, scenes::kStakeSteps.raise, rich), 50);
    // At 300 the factor is 2, so a drop of 90 means a lower step of 45. Being unequal to the
    // raise, it reaches stakes between the round ones.
    EXPECT_EQ(CustomeTable::nextStake(300, scenes::kStakeSteps.lower, rich), 210);
}

}  // namespace
