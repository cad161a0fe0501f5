// The more-games panel against the record server's list and icons, sharing
// in the player's language, and the reminders' schedule.
#include <set>

#include "core/Constants.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "online/AppData.h"
#include "online/MoreGames.h"
#include "online/OnlineFixture.h"
#include "online/ShareApp.h"
#include "online/StorageHandler.h"
#include "platform/ShareSheet.h"
#include "platform/Toast.h"

namespace {

using eng::Json;
using onlinetest::framesUntil;

class MoreGamesTest : public onlinetest::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The record server answers the connectivity probe.
        platform::setSetting("probe_url", recordUrl + "/");
    }
    static MoreGames* panel() {
        auto* c = eng::GameObject::find("Canvas");
        auto* pop = c ? c->findChild("TryMoreAppsPopUp") : nullptr;
        return pop ? pop->getComponent<MoreGames>() : nullptr;
    }
    static std::vector<AppData*> rows() {
        std::vector<AppData*> out;
        if (auto* p = panel())
            if (auto* c = p->content.get())
                for (const auto& ch : c->children())
                    if (auto* a = ch->getComponent<AppData>()) out.push_back(a);
        return out;
    }
    // A list of n apps plus the game itself in the third place.
    static Json sheet(int n) {
        Json apps = Json::array();
        for (int i = 0; i < n; ++i) {
            if (i == 2) apps.push_back({{"App_Name", "Indian Rummy"}, {"Package_Name", "com.example.rummy"}, {"Image", "/icons/rummy.png"}});
            apps.push_back({{"App_Name", "Game " + std::to_string(i)},
                            {"Package_Name", "com.example.game" + std::to_string(i)},
                            {"Image", "/icons/game-" + std::to_string(i) + ".png"}});
        }
        return apps;
    }
};

TEST_F(MoreGamesTest, TheFirstRunDownloadsSavesAndBuildsTheRowsFiveAFrame) {
    const Json apps = sheet(12);
    onlinetest::writeFile(moreGamesFile, eng::toJsonText({{"Sheet1", apps}, {"Note", "ignored"}}));
    startMenu();
    ASSERT_TRUE(framesUntil([] { return !rows().empty(); }));
    EXPECT_EQ(rows().size(), 5u);
    frames(1);
    EXPECT_EQ(rows().size(), 10u);
    frames(1);
    ASSERT_EQ(rows().size(), 12u);
    EXPECT_TRUE(MoreGames::isLoaded);
    EXPECT_EQ(hitsOf("GET /moregames.json"), 1);

    // The saved list is the document's array as it came, the game included.
    auto saved = StorageUtilities::StorageHandler::LoadData("App_Data");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 13u);
    EXPECT_EQ((*saved)[0]["Image"], recordUrl + "/icons/game-0.png");
    std::set<std::string> names;
    for (size_t i = 0; i < rows().size(); ++i) {
        AppData* a = rows()[i];
        EXPECT_EQ(a->id, static_cast<int>(i)) << "the row after the game takes its place";
        EXPECT_NE(a->packageName, "com.example.rummy");
        EXPECT_EQ(a->appName->text, a->appname);
        names.insert(a->appname);
    }
    EXPECT_EQ(names.size(), 12u);

    // Every icon arrives and lands in the cache under our own name.
    ASSERT_TRUE(framesUntil([] {
        for (auto* a : rows())
            if (!a->iconSprite) return false;
        return true;
    }));
    for (auto* a : rows())
        EXPECT_TRUE(std::filesystem::exists(AppData::iconCacheDir() / AppData::iconFileName(a->appname))) << a->appname;
    EXPECT_EQ(hitsOf("GET /icons/"), 12);

    // The menu again: the saved list, all at once, icons from the cache.
    startMenu();
    frames(1);
    EXPECT_EQ(rows().size(), 12u);
    for (auto* a : rows()) EXPECT_TRUE(a->iconSprite) << a->appname;
    EXPECT_EQ(hitsOf("GET /moregames.json"), 1) << "one download per run";
    EXPECT_EQ(hitsOf("GET /icons/"), 12) << "icons are downloaded once";
}

TEST_F(MoreGamesTest, ADownloadErrorIsRetriedAndOfflineNothingIsAsked) {
    onlinetest::writeFile(moreGamesFile, "not json");  // the server answers 500
    eng::LogCapture log;
    startMenu();
    ASSERT_TRUE(framesUntil([this] { return hitsOf("GET /moregames.json") >= 2; }));
    EXPECT_TRUE(log.contains("Error: HTTP status 500"));
    EXPECT_TRUE(rows().empty());
    onlinetest::writeFile(moreGamesFile, eng::toJsonText({{"Sheet1", sheet(3)}}));
    ASSERT_TRUE(framesUntil([] { return rows().size() == 3; }));
    // The rows' icons are fetched next; they land before the count below
    // starts, so it sees only what the offline menu asks.
    ASSERT_TRUE(framesUntil([] { return eng::Http::pending() == 0; }));

    // Offline: the probe never answers yes, so the list is never asked for.
    MoreGames::isLoaded = false;
    MoreGames::startLoading = true;
    platform::setSetting("probe_url", "http://127.0.0.1:9/");
    AdManager::isNetAvialable = false;
    const int before = hitsOf("GET /moregames.json");
    startMenu();
    int most = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        most = std::max(most, eng::Http::pending());
    }
    EXPECT_EQ(hitsOf("GET /moregames.json"), before);
    EXPECT_LT(most, 5) << "the panel's probes never pile up";
}

TEST(AppDataNames, IconCacheNamesAreMadeByUsAndStayInTheirFolder) {
    const struct {
        std::string name;
        std::string slug;
    } cases[] = {{"Ludo Party", "ludo_party"},
                 {"../../etc/passwd", "etc_passwd"},
                 {"C:\\Windows\\x.png", "c_windows_x_png"},
                 {"", "app"},
                 {"अपने फोन", "app"},
                 {"A very long name that goes on and on and on", "a_very_long_name_that_go"},
                 {"  Spaces  ", "spaces"}};
    std::set<std::string> files;
    for (const auto& c : cases) {
        const std::string f = AppData::iconFileName(c.name);
        EXPECT_EQ(f.substr(0, f.size() - 21), c.slug) << c.name;
        EXPECT_EQ(f.substr(f.size() - 4), ".png");
        EXPECT_LE(f.size(), 24u + 1 + 16 + 4);
        const std::string stem = f.substr(0, f.size() - 4);
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << f;
        files.insert(f);
    }
    EXPECT_EQ(files.size(), std::size(cases));
    EXPECT_NE(AppData::iconFileName("A-B"), AppData::iconFileName("A B")) << "same slug, other file";
    EXPECT_EQ(AppData::iconFileName("Ludo Party"), AppData::iconFileName("Ludo Party"));
}

TEST(AppDataLinks, OnlyPackageIdsOpenTheStore) {
    const struct {
        const char* id;
        bool ok;
    } cases[] = {{"com.example.ludo", true},  {"com.Example.game_2", true}, {"a.b", true},
                 {"ludo", false},             {"com..ludo", false},         {".com.ludo", false},
                 {"com.ludo.", false},        {"com.2ludo", false},         {"com.ludo&x=1", false},
                 {"com.ludo/../x", false},    {"com.lu do", false},         {"", false}};
    std::vector<std::string> opened;
    eng::setLinkOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const auto& c : cases) {
        EXPECT_EQ(AppData::isPackageId(c.id), c.ok) << c.id;
        AppData row;
        row.packageName = c.id;
        opened.clear();
        row.OnClick();
        EXPECT_EQ(opened.size(), c.ok ? 1u : 0u) << c.id;
        if (c.ok && !opened.empty()) {
            EXPECT_EQ(opened[0], std::string("https://play.google.com/store/apps/details?id=") + c.id);
        }
    }
    EXPECT_FALSE(AppData::isPackageId("a." + std::string(260, 'b')));
    eng::setLinkOpenerForTests(nullptr);
}

// ---- sharing ----

TEST_F(MoreGamesTest, SharingCopiesTheTextOfThePlayersLanguageAndTheLink) {
    std::string clipboard;
    platform::DesktopShareSheet::clipboardWriter = [&](const std::string& t) {
        clipboard = t;
        return true;
    };
    UserPrefs::Language("Hindi");
    startMenu();
    auto* share = eng::GameObject::find("MenuManagers")->getComponent<ShareApp>();
    ASSERT_NE(share, nullptr);
    share->shareText();
    EXPECT_EQ(clipboard, "अपने फोन में Rummy खेल खेलने के लिए अभी डाउनलोड कीजिये Rummy!" + std::string(8, ' ') + "\n" +
                             Constants::PLAYSTORELINK());
    EXPECT_EQ(platform::toast().history().back(), "शेयर करने का संदेश क्लिपबोर्ड पर कॉपी हो गया");

    UserPrefs::Language("Gujarati");
    EXPECT_EQ(share->getShreText(), "હવે તમારા ફોન પર Rummy રમત રમવા માટે અત્યારેજ ડોઉનલોડ કરો Rummy!" + std::string(7, ' '));
    for (const char* other : {"", "French"}) {
        UserPrefs::Language(other);
        // The English copy the string table gives for the text as written.
        EXPECT_EQ(share->getShreText(), "Download Rummy now and play!") << other;
    }
    EXPECT_EQ(share->subject, "Tavlo  ") << "the text as written stays the key";
    platform::DesktopShareSheet::clipboardWriter = nullptr;
}

}  // namespace
