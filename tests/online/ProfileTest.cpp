/*
 * Drives the profile panel, the avatar list and the picture picker in a scene built by code, and
 * checks the saved preferences, the sprites shown and the toasts. start() resets the engine and
 * loads the scene, whose builder fills the fixture's ProfileScene through a global pointer.
 * Calling start() again in a test plays a restart of the program with the saved values kept. The
 * tests press the list's buttons and answer the fake picker by hand, so a pick ends exactly when
 * they say. Others damage the preference database through SQL or write unusual picture files
 * before the scene reads them.
 */
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "art/Avatars.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "online/AvatarItem.h"
#include "online/MediaSelector.h"
#include "online/MenuFixture.h"
#include "online/UserDP.h"
#include "online/UserProfileManager.h"
#include "platform/GalleryPicker.h"
#include "ui/SceneKit.h"

using eng::GameObject;
namespace fs = std::filesystem;

namespace {

// A picker that keeps the request for the test to answer.
class FakePicker : public platform::GalleryPicker {
public:
    // Nothing is called back here: the request stays open until answer(), so a test can look at
    // the title, type and size limit while the pick is pending.
    void pickImage(const std::string& title, const std::string& mimeType, int maxSize, Done done) override {
        this->title = title;
        this->mime = mimeType;
        this->maxSize = maxSize;
        pending = std::move(done);
    }
    bool busy() const override { return static_cast<bool>(pending); }
    void answer(std::optional<std::string> path) {
        // The callback is taken out and the member emptied before the call, so busy() is already
        // false inside it and a new pick started there is not overwritten. The explicit nullptr is
        // needed because a moved-from std::function has no guaranteed state.
        auto d = std::move(pending);
        pending = nullptr;
        if (d) d(std::move(path));
    }
    std::string title, mime;
    int maxSize = 0;
    Done pending;
};

// The profile's objects as the menu has them, built as one scene.
struct ProfileScene {
    // These pointers do not own their objects. They hold for the scene loaded last, and each scene
    // load fills them anew.
    UserProfileManager* profile = nullptr;
    UserDP* dp = nullptr;
    GameObject* chooser = nullptr;
    GameObject* list = nullptr;
};

// The builder takes no argument, so it reaches the running test's ProfileScene through this
// pointer. It does not check for null: SetUp must have set it before a scene is loaded.
ProfileScene* g_scene = nullptr;

void buildProfileScene() {
    ProfileScene& s = *g_scene;
    // Runs at each scene load, yet the decode count in the last test goes on across loads, so a
    // selector that is already there stays in use.
    MediaSelector::create();
    GameObject* root = GameObject::create("Canvas");
    s.profile = root->addComponent<UserProfileManager>();
    s.profile->nameText = kit::label(root, "Name", "", {200, 40}, {})->getComponent<eng::Text>();
    eng::InputField* input = kit::inputField(root, "NameInput", {200, 40}, {});
    // The label and the field take turns: the field starts hidden and OnClickNameEdit swaps the
    // two.
    input->go().setActive(false);
    s.profile->nameInput = &input->go();
    s.profile->totalCoins = kit::label(root, "Coins", "", {200, 40}, {})->getComponent<eng::Text>();
    s.profile->gamesPlayed = kit::label(root, "Played", "", {200, 40}, {})->getComponent<eng::Text>();
    s.profile->gamesWon = kit::label(root, "Won", "", {200, 40}, {})->getComponent<eng::Text>();
    s.profile->mainCanvas_userName_text = kit::label(root, "StripName", "", {200, 40}, {})->getComponent<eng::Text>();
    s.profile->mainCanvas_totalCoins_text = kit::label(root, "StripCoins", "", {200, 40}, {})->getComponent<eng::Text>();
    s.profile->myProfileImage = kit::picture(root, "Picture", nullptr, {100, 100})->getComponent<eng::Image>();
    s.profile->mainCanvas_myProfile_image = kit::picture(root, "StripPicture", nullptr, {50, 50})->getComponent<eng::Image>();
    s.chooser = kit::node(root, "LanguageSelection", {100, 100});
    s.profile->languageSelcetionPanel = s.chooser;

    GameObject* dpObj = GameObject::create("Profile", root);
    s.dp = dpObj->addComponent<UserDP>();
    s.list = &kit::row(root, "AvatarList", {800, 100}, {}, 10)->go();
    // The list and the templates are assigned after addComponent has returned, so the component
    // can use them only later; start() runs a frame before a test looks at the list.
    s.dp->content = s.list;
    s.dp->avatarPrefab = UserDP::makeAvatarTemplate();
    s.dp->addNewAvatarPrefab = UserDP::makeAddNewTemplate();
}

class ProfileTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        g_scene = &scene;
        eng::SceneManager::registerScene("MainMenu", buildProfileScene);
        // The same builder under both names leaves the scene's name as the only difference between
        // the menu and the game.
        eng::SceneManager::registerScene("Game", buildProfileScene);
        auto p = std::make_unique<FakePicker>();
        // Ownership passes to the platform on the next line; this plain pointer is kept to answer
        // picks and may not be used once TearDown has set another picker.
        picker = p.get();
        platform::setGalleryPicker(std::move(p));
    }
    void TearDown() override {
        platform::setGalleryPicker(std::make_unique<platform::DesktopGalleryPicker>());
        MenuFixture::TearDown();
        g_scene = nullptr;
    }
    // Starts the scene as the program would (a fresh run: the engine reset).
    void start(const std::string& name = "MainMenu") {
        eng::Engine::reset();
        // The reset ends the old scene's objects, so the pointers to them are dropped before the
        // load fills in new ones.
        scene = {};
        // A static member survives the engine reset, as it would not in a real restart. Without
        // this line a name from an earlier start could pass for one read from the preferences.
        UserProfileManager::_userName = "Guest";
        eng::SceneManager::loadSceneNow(name);
        frames(1);
    }
    // The order is the one on screen: the four built-in avatars, the custom picture if there is
    // one, then the add button. back() is therefore the add button with or without a custom entry.
    // Fetch the list again after a start(), as the old pointers go with the old scene.
    std::vector<GameObject*> entries() const {
        std::vector<GameObject*> out;
        for (const auto& c : scene.list->children()) out.push_back(c.get());
        return out;
    }
    // at() throws on an index beyond the list, so a list that is too short fails the test instead
    // of reading past its end.
    eng::Color tint(int i) const { return entries().at(static_cast<size_t>(i))->getComponent<eng::Image>()->color; }
    fs::path writePicture(const std::string& name, int w, int h) {
        // One opaque colour throughout, so a pixel can still be checked after scaling, and a
        // transparent one can only come from the round mask.
        eng::Picture pic(w, h, {200, 40, 40, 255});
        const fs::path p = dir / name;
        EXPECT_TRUE(eng::savePng(pic, p));
        return p;
    }
    int toasts(const std::string& text) const {
        int n = 0;
        // Adds 1 for each exact match. The history keeps growing within a test, so later checks
        // expect running totals, such as 1 and then 2 for two failed picks.
        for (const auto& m : platform::toast().history()) n += m == text;
        return n;
    }

    ProfileScene scene;
    FakePicker* picker = nullptr;
    const eng::Color green{0.2f, 1.f, 0.2f, 1.f};
};

TEST_F(ProfileTest, FirstLaunchSeedsTheSavedStateAndAsksForALanguage) {
    start();
    EXPECT_EQ(eng::Prefs::getInt("isFirstGameLaunch"), 1);
    // The component keeps the flag as it was read, 0 for a first launch, while the preference
    // already holds the 1 for the next start.
    EXPECT_EQ(scene.profile->isFirstGameLaunch, 0);
    EXPECT_EQ(UserPrefs::Coins(), 10000);
    EXPECT_EQ(UserPrefs::UserName(), "Guest");
    EXPECT_EQ(UserPrefs::Background(), 0);
    // A missing key could read as 0 as well; this shows that the value was really written.
    EXPECT_TRUE(eng::Prefs::hasKey("bg"));
    EXPECT_EQ(UserPrefs::Sound(), 1);
    EXPECT_EQ(UserPrefs::Notification(), 1);
    EXPECT_EQ(UserPrefs::Language(), "");
    EXPECT_TRUE(scene.chooser->activeSelf());
    EXPECT_EQ(scene.profile->mainCanvas_userName_text->text, "Guest");
    EXPECT_EQ(scene.profile->mainCanvas_totalCoins_text->text, "10,000");  // in the Indian grouping
    EXPECT_EQ(scene.profile->gamesPlayed->text, "0");

    // The next start keeps what was saved since and shows no chooser.
    UserPrefs::Language("Hindi");
    Wallet::set(1234, Wallet::Reason::Set);
    UserPrefs::UserName("Asha");
    UserPrefs::GamesPlayed(7);
    UserPrefs::GamesWon(3);
    start();
    EXPECT_EQ(scene.profile->isFirstGameLaunch, 1);
    EXPECT_FALSE(scene.chooser->activeSelf());
    EXPECT_EQ(UserPrefs::Coins(), 1234);
    // start() had put "Guest" here, so "Asha" must come from the saved name.
    EXPECT_EQ(UserProfileManager::_userName, "Asha");
    EXPECT_EQ(scene.profile->nameText->text, "Asha");
    EXPECT_EQ(scene.profile->totalCoins->text, "1,234");
    EXPECT_EQ(scene.profile->gamesPlayed->text, "7");
    EXPECT_EQ(scene.profile->gamesWon->text, "3");
}

TEST_F(ProfileTest, SecondManagerRemovesItself) {
    start();
    GameObject* extra = GameObject::create("Extra");
    auto* second = extra->addComponent<UserProfileManager>();
    // The first manager keeps its place from the moment the second is added; the second one's
    // object is gone after a frame.
    EXPECT_NE(UserProfileManager::instance, second);
    frames(1);
    EXPECT_EQ(UserProfileManager::instance, scene.profile);
    EXPECT_EQ(GameObject::find("Extra"), nullptr);
}

TEST_F(ProfileTest, ClickingAnAvatarSavesItTintsItAndShowsIt) {
    start();
    auto list = entries();
    ASSERT_EQ(list.size(), 5u);  // four avatars and the add button
    EXPECT_EQ(list[4]->name, "AddAvatar");
    EXPECT_EQ(tint(0), green);  // "DP" reads 0 on a fresh install
    eng::LogCapture log;
    ASSERT_TRUE(list[2]->getComponent<eng::Button>()->press());
    EXPECT_TRUE(log.contains("Setting DP:2"));
    EXPECT_EQ(eng::Prefs::getInt("DP"), 2);
    // Exactly one entry is green, and the tint has left entry 0. The add button at 4 is checked as
    // well.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tint(i), i == 2 ? green : eng::Color::white()) << i;
    const eng::Sprite avatar2 = art::avatars()[2];
    EXPECT_EQ(scene.profile->myProfileImage->sprite, avatar2);
    EXPECT_EQ(scene.profile->mainCanvas_myProfile_image->sprite, avatar2);
    EXPECT_EQ(UserDP::avatarPicture(list[2])->sprite, avatar2);
    EXPECT_EQ(scene.dp->getSprite(2), avatar2);
}

TEST_F(ProfileTest, TheListIsBuiltOnlyInTheMainMenu) {
    start("Game");
    EXPECT_TRUE(entries().empty());
    // The pictures are loaded in both scenes; only the entries of the list are left out here.
    EXPECT_EQ(scene.dp->avatars.size(), art::avatars().size());
    EXPECT_GT(scene.dp->avatars.size(), 4u);  // the bots draw from the pictures after the first four
}

TEST_F(ProfileTest, PickedPictureBecomesTheProfilePictureAndIsListedAfterARestart) {
    start();
    const fs::path photo = writePicture("me.png", 64, 48);
    entries().back()->getComponent<eng::Button>()->press();
    ASSERT_TRUE(picker->busy());
    EXPECT_EQ(picker->title, "Select Your Photo From Gallery");
    EXPECT_EQ(picker->mime, "image/*");
    EXPECT_EQ(picker->maxSize, 512);
    picker->answer(photo.string());
    // The built-in avatars are 0 to 3, so 4 stands for the custom picture, whose path is saved on
    // its own.
    EXPECT_EQ(eng::Prefs::getInt("DP"), 4);
    EXPECT_EQ(eng::Prefs::getString("userCustomAvatar"), photo.string());
    // Cropped to its centred square and masked round, not stretched.
    ASSERT_TRUE(scene.profile->myProfileImage->sprite);
    const eng::Sprite shown = scene.profile->myProfileImage->sprite;
    // The 64 x 48 picture loses 8 columns on each side and becomes 48 x 48.
    EXPECT_EQ(shown->width(), 48);
    EXPECT_EQ(shown->height(), 48);
    EXPECT_EQ(scene.profile->mainCanvas_myProfile_image->sprite, shown);
    // The circle has a radius of 24 around the centre. The corner is about 34 pixels away from it
    // and so is transparent, while the centre stays opaque.
    EXPECT_EQ(shown->at(24, 24).a, 255);
    EXPECT_EQ(shown->at(0, 0).a, 0) << "outside the circle";
    EXPECT_EQ(shown->at(47, 47).a, 0);
    EXPECT_EQ(toasts("Could Not Load Custom Profile Please Select Other One"), 0);

    start();
    auto list = entries();
    // Four avatars, the custom picture and the add button. The custom entry comes before the
    // button, so its index equals its id, 4.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[4]->name, "CustomAvatar");
    EXPECT_EQ(list[4]->getComponent<AvatarItem>()->id, 4);
    EXPECT_EQ(UserDP::avatarPicture(list[4])->sprite->width(), 48);
    EXPECT_EQ(list[5]->name, "AddAvatar");
    EXPECT_EQ(tint(4), green);
    EXPECT_EQ(tint(5), eng::Color::white());
    EXPECT_EQ(scene.profile->mainCanvas_myProfile_image->sprite->width(), 48);

    // Back to a built-in avatar and again to the custom one.
    list[1]->getComponent<eng::Button>()->press();
    EXPECT_EQ(eng::Prefs::getInt("DP"), 1);
    EXPECT_EQ(tint(4), eng::Color::white());
    // The path is still saved, so pressing the entry brings the picture back without asking the
    // picker again.
    entries()[4]->getComponent<eng::Button>()->press();
    EXPECT_EQ(eng::Prefs::getInt("DP"), 4);
    EXPECT_EQ(tint(4), green);
    EXPECT_EQ(scene.profile->myProfileImage->sprite->width(), 48);
}

TEST_F(ProfileTest, LargePicturesAreScaledDownToTheSizeLimit) {
    start();
    const fs::path photo = writePicture("big.png", 1600, 900);
    auto pic = MediaSelector::instance->LoadPNG(photo.string());
    ASSERT_TRUE(pic);
    // The longer side sets the scale: 512 / 1600 = 0.32, and 900 x 0.32 = 288. LoadPNG keeps the
    // shape; the square crop comes later, when the picture is shown.
    EXPECT_EQ(pic->width(), 512);
    EXPECT_EQ(pic->height(), 288);
    EXPECT_EQ(pic->at(100, 100), (eng::Rgba{200, 40, 40, 255}));
}

TEST_F(ProfileTest, MissingCustomPictureFallsBackToAvatarZero) {
    const fs::path photo = writePicture("gone.png", 32, 32);
    eng::Prefs::setString("userCustomAvatar", photo.string());
    // This is also a first launch, and its seeding leaves a "DP" that is already there alone;
    // otherwise the missing file would never be looked for.
    eng::Prefs::setInt("DP", 4);
    fs::remove(photo);
    eng::LogCapture log;
    start();
    EXPECT_EQ(toasts("Could Not Load Custom Profile Please Select Other One"), 1);
    EXPECT_TRUE(log.contains("No File Found"));
    EXPECT_TRUE(log.contains("Could Not Load Image Please Select Other Image"));
    // The fallback is saved too, so the next start begins with avatar 0 and not with the missing
    // picture.
    EXPECT_EQ(eng::Prefs::getInt("DP"), 0);
    EXPECT_EQ(scene.profile->myProfileImage->sprite, art::avatars()[0]);
    EXPECT_EQ(scene.profile->mainCanvas_myProfile_image->sprite, art::avatars()[0]);
    // The old path stays; the next start lists no custom entry.
    EXPECT_EQ(eng::Prefs::getString("userCustomAvatar"), photo.string());
    start();
    EXPECT_EQ(entries().size(), 5u);
    EXPECT_EQ(tint(0), green);
}

TEST_F(ProfileTest, ACancelledOrBrokenPickSaysSoOnceAndKeepsThePictureChosenBefore) {
    start();
    // Avatar 3 and not 0, so that a wrong fallback to the default would show.
    entries()[3]->getComponent<eng::Button>()->press();
    ASSERT_EQ(eng::Prefs::getInt("DP"), 3);
    const eng::Sprite before = scene.profile->myProfileImage->sprite;
    ASSERT_EQ(before, art::avatars()[3]);
    entries().back()->getComponent<eng::Button>()->press();
    // An empty optional is how the picker reports a cancelled pick.
    picker->answer(std::nullopt);
    EXPECT_EQ(toasts("Could Not Load Custom Profile Please Select Other One"), 1);
    EXPECT_EQ(eng::Prefs::getInt("DP"), 3);
    EXPECT_FALSE(eng::Prefs::hasKey("userCustomAvatar"));
    EXPECT_EQ(scene.profile->myProfileImage->sprite, before);
    EXPECT_EQ(scene.profile->mainCanvas_myProfile_image->sprite, before);

    // A file that is not a picture: one more toast, nothing else changes.
    const fs::path junk = dir / "notes.png";
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the picker hands over its path.
    std::ofstream(junk) << "not a picture";
    eng::LogCapture log;
    entries().back()->getComponent<eng::Button>()->press();
    picker->answer(junk.string());
    EXPECT_EQ(toasts("Could Not Load Custom Profile Please Select Other One"), 2);
    EXPECT_TRUE(log.contains("Could Not Load Image Please Select Other Image"));
    EXPECT_EQ(eng::Prefs::getInt("DP"), 3);
    EXPECT_FALSE(eng::Prefs::hasKey("userCustomAvatar"));
    EXPECT_EQ(scene.profile->myProfileImage->sprite, before);
    EXPECT_EQ(tint(3), green);
}

TEST_F(ProfileTest, NameEditAcceptsAnyTextIncludingNone) {
    start();
    scene.profile->OnClickNameEdit();
    EXPECT_FALSE(scene.profile->nameText->go().activeSelf());
    ASSERT_TRUE(scene.profile->nameInput->activeSelf());
    auto* field = scene.profile->nameInput->getComponent<eng::InputField>();
    EXPECT_EQ(field->text, "Guest");
    for (const std::string& name : {std::string("  Ravi  "), std::string("रवि"), std::string()}) {
        // EditName hides the field at the end of each round, so it is opened again here. The text
        // is set after opening, which fills the field with the current name.
        scene.profile->OnClickNameEdit();
        field->setText(name);
        scene.profile->EditName();
        EXPECT_EQ(UserPrefs::UserName(), name);
        // For the empty name this tells a saved empty string from a missing key. The spaces around
        // "Ravi" are kept as well.
        EXPECT_TRUE(eng::Prefs::hasKey("name"));
        EXPECT_EQ(scene.profile->nameText->text, name);
        EXPECT_EQ(scene.profile->mainCanvas_userName_text->text, name);
        EXPECT_TRUE(scene.profile->nameText->go().activeSelf());
        EXPECT_FALSE(scene.profile->nameInput->activeSelf());
    }
    start();
    // An empty saved name counts as a name: the start does not put "Guest" in its place.
    EXPECT_EQ(scene.profile->nameText->text, "");
}

// ---- saved values from outside ----

// Changes a stored row behind the store's back, as a damaged file or a hand edit would.
void editStore(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The store may hold the database at this moment; SQLite then retries for up to two seconds
    // instead of failing at once.
    sqlite3_busy_timeout(db, 2000);
    char* msg = nullptr;
    // sqlite3_exec runs all statements in the text, which the call with a DELETE and an UPDATE
    // relies on. It allocates the message on an error, so it is freed with sqlite3_free, which
    // accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

TEST_F(ProfileTest, ADamagedFirstLaunchFlagKeepsTheSavedProfile) {
    start();
    Wallet::set(777, Wallet::Reason::Set);
    UserPrefs::UserName("Asha");
    UserPrefs::GamesPlayed(12);
    UserPrefs::Sound(0);
    eng::Prefs::setInt("DP", 2);
    // Two kinds of damage: a type the flag does not have, and a value that is not a number.
    // Neither may be taken for a first launch, which would put the coins back to 10,000.
    for (const char* damage : {"UPDATE prefs SET type = 7 WHERE key = 'isFirstGameLaunch'",
                               "UPDATE prefs SET value = 'x' WHERE key = 'isFirstGameLaunch'"}) {
        SCOPED_TRACE(damage);
        editStore(dir / "prefs.sqlite", damage);
        eng::LogCapture log;
        start();
        EXPECT_TRUE(log.contains("first-launch flag is damaged")) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_EQ(UserPrefs::Coins(), 777);
        EXPECT_EQ(UserPrefs::UserName(), "Asha");
        EXPECT_EQ(UserPrefs::GamesPlayed(), 12);
        EXPECT_EQ(UserPrefs::Sound(), 0);
        EXPECT_EQ(eng::Prefs::getInt("DP"), 2);
        // Since the flag is repaired each time, the second round starts from a good one and tests
        // its own damage alone.
        EXPECT_EQ(eng::Prefs::getInt("isFirstGameLaunch"), 1);  // mended, and only it
    }
    // A value lost from the profile gets its starting value; the others stay.
    editStore(dir / "prefs.sqlite", "DELETE FROM prefs WHERE key = 'notification';"
                                    "UPDATE prefs SET type = 7 WHERE key = 'isFirstGameLaunch'");
    start();
    EXPECT_EQ(UserPrefs::Notification(), 1);
    EXPECT_EQ(UserPrefs::Coins(), 777);
}

TEST_F(ProfileTest, AStoredNameLongerThanTheFieldIsCutOnReading) {
    struct Case {
        std::string stored, shown;
    };
    // It has 18 code points but 48 bytes, as each Devanagari code point takes three bytes in
    // UTF-8. A limit counted in bytes would cut it.
    const std::string hindi20 = "रवि कुमार शर्मा जी";  // fewer than 20 code points: kept whole
    const Case cases[] = {
        {std::string(1000000, 'x'), std::string(20, 'x')},
        {std::string(20, 'y'), std::string(20, 'y')},
        {hindi20, hindi20},
        // 25 Devanagari code points: cut after the 20th, never inside one.
        {"अआइईउऊऋएऐओऔकखगघङचछजझञटठडढ", "अआइईउऊऋएऐओऔकखगघङचछजझ"},
    };
    start();  // the first launch writes its own name
    for (const auto& c : cases) {
        eng::Prefs::setString("name", c.stored);
        EXPECT_EQ(UserPrefs::UserName(), c.shown);
        start();
        EXPECT_EQ(scene.profile->nameText->text, c.shown);
        EXPECT_EQ(scene.profile->mainCanvas_userName_text->text, c.shown);
    }
    // Only reading cuts the name: the store still holds all 25 code points, 75 bytes, and not the
    // 60 bytes shown.
    EXPECT_EQ(eng::Prefs::getString("name").size(), std::string("अआइईउऊऋएऐओऔकखगघङचछजझञटठडढ").size());
}

// ---- pictures from outside ----

// The first bytes of a PNG whose header states w x h pixels, and no pixels.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
    // The lengths are given because the pieces contain zero bytes, at which a string built from a
    // plain literal would end. The 0x0d on the next line is the size of the header data: 4 + 4
    // bytes for width and height and 5 more.
    std::string b("\x89PNG\r\n\x1a\n", 8);
    b += std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores numbers with the highest byte first: 20000 is 0x4E20 and is written as 00 00 4E
    // 20.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
    b += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
    b += std::string(4, '\0');              // CRC (not checked before the size)
    b += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return b;
}

TEST_F(ProfileTest, PicturesBeyondTheLimitsAreRefusedBeforeDecodingWithTheToast) {
    start();
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        // A part of the text expected in lastFailure, so that a file refused for another reason
        // fails the test.
        const char* reason;
    };
    // The first asks for 400 million pixels. The second is only one pixel high, but its width of
    // 2147483648 no longer fits a signed 32-bit number.
    const Case cases[] = {
        {"huge.png", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << pngHeaderOnly(20000, 20000); },
         "pixels allowed"},
        {"long.png", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << pngHeaderOnly(1u << 31, 1); },
         "pixels allowed"},
        // Larger than the file limit (a sparse file: nothing is written to the disk).
        {"big.png", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << pngHeaderOnly(10, 10);
                                             // One byte over the limit, while the stated 10 x 10
                                             // pixels are fine, so only the file size can be the
                                             // reason.
                                             fs::resize_file(p, eng::kMaxPictureBytes + 1); },
         "allowed"},
        {"movie.png", [](const fs::path& p) { std::ofstream{p}; fs::resize_file(p, std::uintmax_t{3} << 30); },
         "allowed"},
        {"notes.png", [](const fs::path& p) { std::ofstream(p) << std::string(100000, 'n'); }, "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / c.name;
        c.make(p);
        // Each case must raise its own toast; one left from the case before would satisfy the
        // check.
        platform::toast().clearHistory();
        entries().back()->getComponent<eng::Button>()->press();
        picker->answer(p.string());
        EXPECT_GE(toasts("Could Not Load Custom Profile Please Select Other One"), 1);
        EXPECT_NE(MediaSelector::instance->lastFailure.find(c.reason), std::string::npos)
            << MediaSelector::instance->lastFailure;
        // Avatar 0 was in use before the pick and stays so, in the preferences and on the panel.
        EXPECT_EQ(eng::Prefs::getInt("DP"), 0);
        EXPECT_EQ(scene.profile->myProfileImage->sprite, art::avatars()[0]);
        fs::remove(p);
    }
}

TEST_F(ProfileTest, TheCustomPictureIsDecodedOnceAndAgainOnlyWhenItChanges) {
    const fs::path photo = writePicture("me.png", 1600, 900);
    // Path and number are saved before the first start, so the scene finds a custom picture
    // without a pick.
    eng::Prefs::setString("userCustomAvatar", photo.string());
    eng::Prefs::setInt("DP", 4);
    start();  // the strip, the panel and the list all show it
    // Three places show the picture but it is read from disk once; they share the result.
    EXPECT_EQ(MediaSelector::instance->decodes(), 1);
    // Shrunk to 512 x 288, shown as its centred square.
    EXPECT_EQ(scene.profile->myProfileImage->sprite->width(), 288);
    EXPECT_EQ(UserDP::avatarPicture(entries()[4])->sprite->width(), 288);
    EXPECT_EQ(UserDP::avatarPicture(entries()[4])->sprite, scene.profile->myProfileImage->sprite) << "one picture";
    // The selector outlives the scene: a later menu start decodes nothing.
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(1);
    EXPECT_EQ(MediaSelector::instance->decodes(), 1);

    // A new picture under the same name is decoded again.
    writePicture("me.png", 40, 30);
    // File times can be coarse, and a quick rewrite could carry the old one. Moving the time two
    // seconds ahead makes the change certain to show.
    fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(2));
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(1);
    EXPECT_EQ(MediaSelector::instance->decodes(), 2);
    // The new 40 x 30 picture gives a 30 x 30 square, so the old 288 is no longer in use.
    EXPECT_EQ(scene.profile->myProfileImage->sprite->width(), 30);
}

}  // namespace
