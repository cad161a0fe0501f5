/*
 * Drives the real menu scene by tapping its objects and checks the catalogues and text table that
 * feed it. The first three tests read data only; the others share MenuSceneTest, whose helpers
 * find objects by name, tap them and run frames. Preferences that shape the menu, such as the
 * language or a stored record, are set before startMenu(); a test that leaves the language unset
 * meets the chooser first and goes through chooseEnglish(). Outcomes are then read from labels,
 * active flags, UserPrefs and the toast history. Engine::reset() followed by startMenu() plays the
 * part of a later start on the same preferences.
 */
#include <sys/stat.h>

#include <set>

#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "lang/LocalizationManager.h"
#include "lang/StringTable.h"
#include "online/MenuFixture.h"
#include "online/UserProfileManager.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "platform/Toast.h"
#include "rewards/DailyQuest.h"
#include "rewards/MenuBehavior.h"
#include "scenes/MenuCatalogue.h"
#include "scenes/SceneFixture.h"
#include "scenes/Scenes.h"
#include "shell/SceneController.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "ui/SceneKit.h"

using eng::GameObject;

namespace {

// ---- the catalogues and their texts ----

TEST(MenuCatalogueTest, AchievementsCoverEveryCountedId) {
    // Filled as the catalogue is walked: insert().second is false for an id already present, so a
    // duplicate is reported by name. The checks further down look ids up in the same set.
    std::set<std::string> ids;
    for (const auto& a : scenes::achievementCatalogue()) {
        EXPECT_TRUE(ids.insert(a.nameId).second) << "twice: " << a.nameId;
        EXPECT_GT(a.condition, 0) << a.nameId;
        EXPECT_GT(a.reward, 0) << a.nameId;
    }
    // These ids belong to no stake, so the stake loop below would not notice if one went missing.
    for (const char* id : {"welcome", "won250", "Spiner", "video"}) EXPECT_TRUE(ids.count(id)) << id;
    const int stakes[] = {10,    50,    100,   250,   500,   1000,  2500,  5000,  7500,
                          10000, 12500, 15000, 25000, 30000, 35000, 40000, 50000, 100000};
    // Each stake here must map to an id, and that id must be in the catalogue; otherwise rounds at
    // that stake would count toward an achievement that no row shows.
    for (int s : stakes) {
        const std::string id = AchievementInterface::achievementIdForStake(s);
        ASSERT_FALSE(id.empty()) << s;
        EXPECT_TRUE(ids.count(id)) << "stake " << s << " id '" << id << "'";
    }
    // The id is matched character for character, so trimming the blank in the catalogue alone
    // would part it from the counter kept under that name.
    EXPECT_TRUE(ids.count("The_Hustler "));  // with its trailing blank
    EXPECT_FALSE(ids.count("The_Hustler"));
    // Adding an achievement changes this number and also the row and page counts in
    // PanelsOpenAndClose: 22 rows at four a page make six pages.
    EXPECT_EQ(ids.size(), 22u);
}

TEST(MenuCatalogueTest, DailyQuestsAreTheirOwnCounters) {
    const auto daily = scenes::dailyQuestCatalogue();
    // The daily quests panel is expected to show three rows, so the catalogue must offer at least
    // that many.
    EXPECT_GE(daily.size(), 3u);
    std::set<std::string> achievementIds;
    for (const auto& a : scenes::achievementCatalogue()) achievementIds.insert(a.nameId);
    std::set<std::string> ids;
    for (const auto& q : daily) {
        EXPECT_TRUE(ids.insert(q.nameId).second) << q.nameId;
        // A daily counter is cut back every day: it must not be an achievement's.
        EXPECT_FALSE(achievementIds.count(q.nameId)) << q.nameId;
    }
    EXPECT_TRUE(ids.count("DailyVideo"));
}

TEST(MenuCatalogueTest, EveryTextKeyExistsInAllThreeLanguages) {
    std::vector<std::string> keys;
    // Both catalogues return the same type, which the braced list needs; it holds copies that live
    // until the outer loop ends.
    for (const auto& list : {scenes::achievementCatalogue(), scenes::dailyQuestCatalogue()})
        for (const auto& a : list) {
            keys.push_back(a.name);
            keys.push_back(a.description);
        }
    // The menu's own keys.
    auto menuKey = [](const std::string& k) {
        // rfind with position 0 can match only at the start, so this is a prefix test: "menu_pro"
        // passes, while a key with "menu_" further in does not.
        return k.rfind("menu_", 0) == 0 || k.rfind("ach_", 0) == 0 || k.rfind("quest_", 0) == 0;
    };
    // Keys taken from the table itself cannot be missing from it; for them the loop below checks
    // the three languages, while for the catalogue keys it also proves that a row exists.
    for (const auto& row : stringTable())
        if (menuKey(row.Key)) keys.push_back(row.Key);
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_GT(keys.size(), 20u);
    for (const auto& key : keys) {
        for (const char* lang : {"English", "Hindi", "Gujarati"}) {
            const std::string s = LocalizationManager::Lookup(stringTable(), key, lang);
            // A missing text and a blank one are separate failures: the first comes back as
            // kNoString, the second as an empty string that would leave a label bare.
            EXPECT_NE(s, LocalizationManager::kNoString) << key << " in " << lang;
            EXPECT_FALSE(s.empty()) << key << " in " << lang;
        }
    }
    // The menu's keys are unique across the whole table (the first row wins).
    std::set<std::string> all;
    // Runs over every row, not just those menuKey accepts, because a menu key could also be hidden
    // by an earlier row of another part of the game.
    for (const auto& row : stringTable()) EXPECT_TRUE(all.insert(row.Key).second) << "key twice: " << row.Key;
    // Hindi and Gujarati rows are in their own scripts, not English left in place.
    for (const auto& row : stringTable()) {
        if (menuKey(row.Key)) {
            const std::string& e = row.Values.at("English");
            // These rows may read the same in all languages, so comparing them with the English
            // would fail for no reason.
            if (e == "OK" || row.Key == "menu_pro") continue;
            EXPECT_NE(row.Values.at("Hindi"), e) << row.Key;
            EXPECT_NE(row.Values.at("Gujarati"), e) << row.Key;
        }
    }
}

// ---- the MainMenu scene ----

class MenuSceneTest : public scenetest::SceneFixture {
protected:
    // Pins the day of the month that the daily quests see to 12, so their state does not hang on
    // the machine's clock or on a run that crosses midnight.
    void SetUp() override {
        SceneFixture::SetUp();
        DailyQuest::dayOfMonth = [] { return 12; };
    }

    // Looked up afresh on each call, as are the objects inMenu finds: loading a scene replaces its
    // objects, and a pointer kept from before would be stale.
    static GameObject* canvas() { return GameObject::find("Canvas"); }
    static std::string textOf(const std::string& name) { return label(inMenu(name)); }
    // A click where a player would tap: pointer down and up on the object.
    static void click(GameObject* g) { tap(g); }
    static void click(const std::string& name) { tap(inMenu(name)); }
    // Searches under the parent because names such as "Close" and "OK" occur in several panels. A
    // failed ASSERT here ends only this helper, not the test that called it.
    static void click(const std::string& parent, const std::string& child) {
        GameObject* p = inMenu(parent);
        ASSERT_NE(p, nullptr) << parent;
        tap(p->findChild(child));
    }
    void startMenu() {
        eng::SceneManager::loadSceneNow("MainMenu");
        frames(2);
    }
    // Choosing a language loads the menu again, so pointers taken before this call must be fetched
    // anew afterwards.
    void chooseEnglish() {
        click("ChooseEnglish");
        // The order matters: while the scene is being swapped there may be no canvas, and the &&
        // chain then stops before anything else is read. Waiting for the loading screen to go as
        // well keeps later taps from landing on it.
        ASSERT_TRUE(eng::Engine::runUntil([] { return canvas() && canvas()->findChild("ChooseEnglish") &&
                                                      !SceneController::instance->isLoading &&
                                                      !SceneController::instance->loadingScreen->activeSelf(); },
                                          5));
        frames(2);
    }
};

// No language is set here, which is what makes the chooser appear; most other tests set one and
// skip it.
TEST_F(MenuSceneTest, FreshInstallAsksForALanguageThenShowsTheGuest) {
    startMenu();
    GameObject* chooser = inMenu("LanguageSelection");
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->activeInHierarchy());
    EXPECT_EQ(textOf("ChooseHindi"), "हिन्दी");
    EXPECT_EQ(textOf("ChooseGujarati"), "ગુજરાતી");
    chooseEnglish();
    EXPECT_EQ(UserPrefs::Language(), "English");
    EXPECT_FALSE(inMenu("LanguageSelection")->activeInHierarchy());
    EXPECT_EQ(textOf("UserName"), "Guest");
    EXPECT_EQ(textOf("Coins"), "10,000");  // in the Indian grouping
    EXPECT_EQ(textOf("AchievementsButton"), "Achievements");
    // A later start does not ask again.
    eng::Engine::reset();
    // The stored language outlives the reset, and that alone must keep the chooser away.
    startMenu();
    EXPECT_FALSE(inMenu("LanguageSelection")->activeInHierarchy());
}

// Puts the store out of order between two openings, then checks that the notice appears in the
// first menu of the run and not in the second.
TEST_F(MenuSceneTest, AStoreThatCannotSaveIsToldOnceARun) {
    UserPrefs::Language("Hindi");
    Wallet::set(4321, Wallet::Reason::Set);
    // The store has to be closed before its files are tampered with, so that the next open meets
    // the FIFO.
    eng::Prefs::close();
    // A store that cannot save: a FIFO where its WAL goes has the store
    // refused, and the run keeps its values in memory.
    ASSERT_EQ(::mkfifo((dir / "prefs.sqlite-wal").c_str(), 0600), 0);
    eng::Prefs::open(dir / "prefs.sqlite");
    ASSERT_NE(eng::Prefs::mode(), eng::Prefs::Mode::Saving);
    // Set again after the refused open, so the menu skips the chooser and speaks Hindi whatever
    // the run kept from before.
    UserPrefs::Language("Hindi");
    startMenu();
    GameObject* notice = inMenu("UnsavedNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_EQ(textOf("UnsavedNotice"), "प्रगति सहेजी नहीं जाएगी");
    // Goes down through the notice's own panel, since the too-few-coins notice has an "OK" as
    // well.
    click(notice->findChild("Panel")->findChild("OK"));
    EXPECT_FALSE(notice->activeSelf());
    // Another menu in the same run stays quiet.
    eng::Engine::reset();
    // Whatever remembers that the player was told must survive Engine::reset(), or the notice
    // would come back here.
    startMenu();
    EXPECT_FALSE(inMenu("UnsavedNotice")->activeSelf());
}

// Counterpart of the test above: the fixture's store is left as it is, so a notice that always
// showed would fail here.
TEST_F(MenuSceneTest, ASavingStoreShowsNoUnsavedNotice) {
    UserPrefs::Language("English");
    startMenu();
    EXPECT_FALSE(inMenu("UnsavedNotice")->activeSelf());
}

TEST_F(MenuSceneTest, TheNoticeWaitsForTheLanguageChoice) {
    eng::Prefs::close();
    // mkfifo fails if the path exists, so the file goes first. This time the FIFO stands in place
    // of the database itself, not its WAL.
    std::filesystem::remove(dir / "prefs.sqlite");
    ASSERT_EQ(::mkfifo((dir / "prefs.sqlite").c_str(), 0600), 0);
    eng::Prefs::open(dir / "prefs.sqlite");
    startMenu();
    EXPECT_TRUE(inMenu("LanguageSelection")->activeInHierarchy());
    // With no language chosen the notice could not be worded for the player, so it stays hidden
    // until the menu returns in English.
    EXPECT_FALSE(inMenu("UnsavedNotice")->activeSelf());
    chooseEnglish();
    EXPECT_TRUE(inMenu("UnsavedNotice")->activeSelf());
    EXPECT_EQ(textOf("UnsavedNotice"), "Progress will not be saved");
}

TEST_F(MenuSceneTest, ASecondCopyShowsWhyInThePlayersLanguage) {
    UserPrefs::Language("Gujarati");
    // With the store closed, the scene has to learn the language from the file in the data
    // directory, which is why the directory is set before the scene loads.
    eng::Prefs::close();  // the other copy's store, as it lies on the disk
    eng::Paths::setDataDir(dir);
    eng::SceneManager::loadSceneNow("AlreadyRunning");
    frames(1);
    EXPECT_EQ(textOf("Title"), "ગેમ પહેલેથી ચાલુ છે");
    EXPECT_EQ(inMenu("Panel")->findChild("Title")->getComponent<eng::Text>()->font, eng::FontFace::Gujarati);
    eng::Text* caption = kit::textOf(inMenu("Panel")->findChild("Close"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "બંધ કરો");
    click("Panel", "Close");
    EXPECT_TRUE(eng::Engine::quitRequested());
}

TEST_F(MenuSceneTest, HindiAndGujaratiLabelsUseTheirFontsAtTheEnlargedSize) {
    UserPrefs::Language("Gujarati");
    startMenu();
    eng::Text* t = inMenu("AchievementsButton")->findChild("Text")->getComponent<eng::Text>();
    EXPECT_EQ(t->text, "સિદ્ધિઓ");
    EXPECT_EQ(t->font, eng::FontFace::Gujarati);
    EXPECT_EQ(t->fontSize, 19 + 12);
    GameObject* play = inMenu("Table3")->findChild("Play");
    EXPECT_EQ(play->getComponentInChildren<eng::Text>()->text, "રમો");
}

// A stake needs 80 times its value in coins. With 10,000 coins the cap is 10,000 / 80 = 125, so
// the third press stops there instead of at 200.
TEST_F(MenuSceneTest, StakeButtonsAndTheTooFewCoinsNotice) {
    UserPrefs::Language("English");
    startMenu();
    click("Table2", "Raise");
    EXPECT_EQ(inMenu("Table2")->findChild("Stake")->getComponent<eng::Text>()->text, "50* pt");
    click("Table2", "Raise");
    click("Table2", "Raise");  // 200 would need 16,000 coins: capped at 10,000 / 80
    EXPECT_EQ(inMenu("Table2")->findChild("Stake")->getComponent<eng::Text>()->text, "125* pt");
    EXPECT_EQ(UserPrefs::Points2Player(), 125);
    // Each table size keeps its own stake; raising the one for two must leave the one for three
    // untouched, still at 0.
    EXPECT_EQ(UserPrefs::Points3Player(), 0);

    // One coin short: 125 * 80 = 10,000. Play must then show the notice and start no loading.
    Wallet::set(9999, Wallet::Reason::Set);
    click("Table2", "Play");
    EXPECT_TRUE(inMenu("Notice")->activeSelf());
    EXPECT_FALSE(SceneController::instance->isLoading);
    click("Notice", "OK");
    EXPECT_FALSE(inMenu("Notice")->activeSelf());
}

TEST_F(MenuSceneTest, PanelsOpenAndClose) {
    UserPrefs::Language("English");
    startMenu();
    click("Avatar");
    EXPECT_TRUE(inMenu("ProfilePanel")->activeSelf());
    EXPECT_EQ(inMenu("AvatarList")->childCount(), 5);
    click("ProfilePanel", "Close");
    EXPECT_FALSE(inMenu("ProfilePanel")->activeSelf());

    click("AchievementsButton");
    GameObject* ach = inMenu("AchievementsPanel");
    EXPECT_TRUE(ach->activeSelf());
    GameObject* content = ach->findChild("Content");
    // All 22 rows exist at once; paging only switches which four are active, so childCount() does
    // not change with the page.
    EXPECT_EQ(content->childCount(), 22);
    int shown = 0;
    for (const auto& r : content->children()) shown += r->activeSelf();
    EXPECT_EQ(shown, 4);
    // 22 rows at four a page fill five pages, and the last two rows need a sixth.
    EXPECT_EQ(textOf("Page"), "1/6");
    click("AchievementsPanel", "NextPage");
    EXPECT_EQ(textOf("Page"), "2/6");
    // Page two holds rows 4 to 7, so row 0 must have gone dark and row 4 come on.
    EXPECT_FALSE(content->child(0)->activeSelf());
    EXPECT_TRUE(content->child(4)->activeSelf());
    click("AchievementsPanel", "Close");
    EXPECT_FALSE(ach->activeSelf());

    click("DailyQuestsButton");
    GameObject* quests = inMenu("DailyQuestsPanel");
    EXPECT_TRUE(quests->activeSelf());
    EXPECT_EQ(quests->findChild("Content")->childCount(), 3);
    click("DailyQuestsPanel", "Close");
    EXPECT_FALSE(quests->activeSelf());

    click("HowToPlayButton");
    EXPECT_TRUE(inMenu("HowToPlay")->activeSelf());
}

TEST_F(MenuSceneTest, AnOpenPanelCoversTheSideColumnsButtons) {
    UserPrefs::Language("English");
    startMenu();
    click("Avatar");
    ASSERT_TRUE(inMenu("ProfilePanel")->activeSelf());
    for (const char* name : {"WheelButton", "ChestButton", "ShopButton", "FacebookLogin", "Invite", "Bell", "Share"}) {
        GameObject* b = inMenu(name);
        ASSERT_NE(b, nullptr) << name;
        // Casts at the button's own position: if the button is what comes back, it lies above the
        // open panel and would take the player's tap.
        EXPECT_NE(eng::Input::raycast(b->position().xy()), b) << name << " is drawn over the profile panel";
    }
}

TEST_F(MenuSceneTest, ThreeSeatTableLoadsTheGameBehindTheLoadingScreen) {
    UserPrefs::Language("English");
    startMenu();
    click("Table3", "Play");
    // Checked before any waiting, because the loading screen must cover the change of scene from
    // the moment of the tap.
    EXPECT_TRUE(SceneController::instance->loadingScreen->activeSelf());
    ASSERT_TRUE(eng::Engine::runUntil([] { return eng::SceneManager::activeSceneName() == "Game"; }, 3));
    ASSERT_NE(BoardManager::instance, nullptr);
    EXPECT_EQ(BoardManager::instance->table.seats, 3);
    EXPECT_EQ(BoardManager::instance->table.stake, 10);
}

TEST_F(MenuSceneTest, ClaimingFromTheMenuPaysAndBurstsCoins) {
    UserPrefs::Language("English");
    // Written before the menu loads, so the row is ready to claim: progress 1, not yet claimed.
    eng::Prefs::setString("welcome", R"({"progress":"1","isClaimed":"False"})");
    startMenu();
    click("AchievementsButton");
    GameObject* row = inMenu("AchievementsPanel")->findChild("Row_welcome");
    ASSERT_NE(row, nullptr);
    click(row->findChild("Claim"));
    // The starting 10,000 plus a reward of 500; the label must follow without the menu being
    // loaded again.
    EXPECT_EQ(UserPrefs::Coins(), 10500);
    EXPECT_EQ(textOf("Coins"), "10,500");
    EXPECT_EQ(row->findChild("Claim")->getComponentInChildren<eng::Text>()->text, "Claimed");
    EXPECT_TRUE(inMenu("CoinExplosion")->activeSelf());
    // The burst runs for 2 s, so 2.2 s is just long enough to see it switched off.
    eng::Engine::runSeconds(2.2);
    EXPECT_FALSE(inMenu("CoinExplosion")->activeSelf());
}

TEST_F(MenuSceneTest, OfflineExitShowsTheCrossPromotionPopUp) {
    UserPrefs::Language("English");
    startMenu();
    // This panel is shown and hidden through its group's alpha, so activeSelf() would not tell
    // whether the player sees it.
    auto* group = inMenu("TryMoreAppsPopUp")->getComponent<eng::CanvasGroup>();
    EXPECT_EQ(group->alpha, 0.f);
    for (int i = 0; i < 2; ++i) {
        // Press and release each get a frame of their own, so the loop makes two distinct presses;
        // the second brings up the panel instead of quitting.
        eng::Input::pushBackKey(true);
        frames(1);
        eng::Input::pushBackKey(false);
        frames(1);
    }
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_FALSE(eng::Engine::quitRequested());
    // The box of apps says why it is empty.
    GameObject* note = inMenu("TryMoreAppsPopUp")->findChild("EmptyNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->activeInHierarchy());
    EXPECT_EQ(kit::textOf(note)->text, LocalizationManager::Lookup(stringTable(), "more_games_offline", "English"));
    int strips = 0;
    // A destroyed toast can still be listed among the children, so those are left out of the
    // count.
    for (const auto& c : platform::overlayRoot()->children()) strips += c->name == "Toast" && !c->destroyed();
    EXPECT_EQ(strips, 1) << "the back key's two presses leave one toast over the panel";
    click("TryMoreAppsPopUp", "Stay");
    EXPECT_EQ(group->alpha, 0.f);
}

TEST_F(MenuSceneTest, OneShopTabIsHighlightedWhicheverWasPressedBefore) {
    UserPrefs::Language("English");
    startMenu();
    click("ShopButton");
    GameObject* shop = inMenu("ShopPanel");
    const char* contents[] = {"CardFaceContent", "CardBackContent", "BackContent", "TableContent"};
    // Tries all 16 ordered pairs, including a tab pressed twice. The shop is open at the start of
    // each round, because the one before ends by opening it again.
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to) {
            click("ShopPanel", std::string("Tab_") + contents[from]);
            click("ShopPanel", std::string("Tab_") + contents[to]);
            // The shop closed and opened again shows the same.
            click("ShopPanel", "Close");
            click("ShopButton");
            for (int k = 0; k < 4; ++k) {
                // The highlight is told by the tab's colour alone; it is compared together with
                // the content shown, so the two cannot drift apart.
                const bool lit = shop->findChild(std::string("Tab_") + contents[k])->getComponent<eng::Image>()->color ==
                                 kit::Palette::gold();
                EXPECT_EQ(lit, k == to) << "tab " << k << " after " << from << " then " << to;
                EXPECT_EQ(shop->findChild(contents[k])->activeSelf(), k == to);
            }
        }
}

TEST_F(MenuSceneTest, TheCoinSourcesAndTheShopOpenFromTheirButtonsAndSayWhenNoVideoIsThere) {
    UserPrefs::Language("English");
    startMenu();
    // Offline: the video buttons say so, and pressing one says it again.
    GameObject* video = inMenu("CoinsVideoButton");
    EXPECT_FALSE(video->findChild("Offer")->activeSelf());
    EXPECT_TRUE(video->findChild("NoVideo")->activeSelf());
    EXPECT_EQ(textOf("CoinsVideoButton"), "Free Coins");
    click(video);
    // Must hold before back() is called, which is undefined on an empty container.
    ASSERT_FALSE(platform::toast().history().empty());
    EXPECT_EQ(platform::toast().history().back(), "No Video Available...");
    // Pressing without a video must not pay anything.
    EXPECT_EQ(UserPrefs::Coins(), 10000);

    click("WheelButton");
    GameObject* wheel = inMenu("WheelPanel");
    EXPECT_TRUE(wheel->activeSelf());
    // The wheel offers either the video or the spin; with no spin in hand, the video button takes
    // the place.
    EXPECT_TRUE(wheel->findChild("WatchVideoButton")->activeSelf());
    EXPECT_FALSE(wheel->findChild("SpinButton")->activeSelf());
    EXPECT_EQ(kit::textOf(wheel->findChild("Label7"))->text, "2000");
    click("WheelPanel", "Close");
    EXPECT_FALSE(wheel->activeSelf());

    click("ChestButton");
    EXPECT_TRUE(inMenu("ChestPanel")->activeSelf());
    EXPECT_TRUE(inMenu("ChestPanel")->findChild("TimerButon")->activeSelf());
    click("ChestPanel", "Close");

    click("ShopButton");
    GameObject* shop = inMenu("ShopPanel");
    EXPECT_TRUE(shop->activeSelf());
    frames(1);
    EXPECT_EQ(shop->findChild("CardFaceContent")->childCount(), 7);
    click("ShopPanel", "Tab_TableContent");
    EXPECT_TRUE(shop->findChild("TableContent")->activeSelf());
    EXPECT_FALSE(shop->findChild("CardFaceContent")->activeSelf());
    // Index 1 is the second item, the same index used for the price below, so the rows must keep
    // the catalogue's order.
    click(shop->findChild("TableContent")->child(1));
    EXPECT_TRUE(shop->findChild("BuyItemPopup")->activeSelf());
    click("BuyItemPopup", "BuyButton");
    EXPECT_EQ(UserPrefs::Tabel(), 1);
    // The purchase is recorded apart from the choice: the list holds the bought index followed by
    // a comma, while Tabel() gives the item now in use.
    EXPECT_EQ(eng::Prefs::getString("Table"), "1,");
    EXPECT_EQ(UserPrefs::Coins(), 10000 - scenes::shopCatalogue(Enums::ThemeItem::Table)[1].price);
    EXPECT_EQ(textOf("Coins"), LocalizationManager::coins(UserPrefs::Coins()));
}

TEST_F(MenuSceneTest, TheTooFewCoinsNoticeOffersAVideo) {
    UserPrefs::Language("Hindi");
    startMenu();
    // Even a stake of 10 needs 10 * 80 = 800 coins, so 700 is too few and Play brings up the
    // notice.
    Wallet::set(700, Wallet::Reason::Set);
    click("Table2", "Play");
    GameObject* notice = inMenu("Notice");
    ASSERT_TRUE(notice->activeSelf());
    GameObject* earn = notice->findChild("EarnCoinsButton");
    ASSERT_NE(earn, nullptr);
    EXPECT_EQ(kit::textOf(earn->findChild("NoVideo"))->text, "कोई वीडियो उपलब्ध नहीं");
    click(earn);
    EXPECT_EQ(platform::toast().history().back(), "No Video Available...");
}

}  // namespace
