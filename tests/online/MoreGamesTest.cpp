// The more-games panel against the record server's list and icons, sharing
// in the player's language, and the reminders' schedule.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/Constants.h"
#include "engine/Files.h"
#include "engine/ImageCodec.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "online/AppData.h"
#include "online/MoreGames.h"
#include "online/OnlineFixture.h"
#include "online/ShareApp.h"
#include "online/StorageHandler.h"
#include "platform/ShareSheet.h"
#include "rewards/MenuBehavior.h"
#include "platform/Toast.h"
#include "ui/SceneKit.h"

namespace {

using eng::GameObject;
using eng::Json;
using onlinetest::framesUntil;

// A loopback server that answers every GET of a path with what the test put
// there (404 otherwise): for answers the record server would never send.
class CannedServer {
public:
    // The routes are set and the port is bound before the thread starts, so url() has its port
    // from the first call. Waiting for is_running() means a request or the destructor never meets
    // a server that is not listening yet.
    CannedServer() {
        server_.set_keep_alive_max_count(1);  // stopping waits for no idle connection
        // Runs on the server's own threads while the test may be calling answer(), so the map is
        // read under the lock.
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_);
            auto it = answers_.find(req.path);
            if (it == answers_.end()) {
                res.status = 404;
                return;
            }
            // The pair holds the type first and the body second, while set_content wants the body
            // first.
            res.set_content(it->second.second, it->second.first);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // stop() makes listen_after_bind return so that join can finish; destroying a thread that is
    // still joinable would end the whole test program.
    ~CannedServer() {
        server_.stop();
        thread_.join();
    }
    // May be called while the server runs; a second answer for the same path replaces the first.
    void answer(const std::string& path, std::string type, std::string body) {
        std::lock_guard lock(m_);
        answers_[path] = {std::move(type), std::move(body)};
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex m_;
    // Path to {content type, body}, guarded by m_.
    std::map<std::string, std::pair<std::string, std::string>> answers_;
    int port_ = -1;
};

class MoreGamesTest : public onlinetest::OnlineFixture {
protected:
    // The base must run first: it fills recordUrl and sets a probe_url of its own, which the line
    // below replaces.
    void SetUp() override {
        OnlineFixture::SetUp();
        // The record server answers the connectivity probe.
        platform::setSetting("probe_url", recordUrl + "/");
    }
    // Gives nullptr at whichever step is missing, so a wait may poll it while the scene is not
    // built yet.
    static MoreGames* panel() {
        auto* c = eng::GameObject::find("Canvas");
        auto* pop = c ? c->findChild("TryMoreAppsPopUp") : nullptr;
        return pop ? pop->getComponent<MoreGames>() : nullptr;
    }
    // Walks the content's children afresh on each call, in their order, and skips those without an
    // AppData. The pointers belong to the current scene, so call it again after startMenu().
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
            // The game goes in just before Game 2, so sheet(3) has four entries and sheet(12)
            // thirteen. With n below 3 the loop never gets here and the list holds apps alone.
            if (i == 2) apps.push_back({{"App_Name", "Indian Rummy"}, {"Package_Name", "com.example.rummy"}, {"Image", "/icons/rummy.png"}});
            apps.push_back({{"App_Name", "Game " + std::to_string(i)},
                            {"Package_Name", "com.example.game" + std::to_string(i)},
                            {"Image", "/icons/game-" + std::to_string(i) + ".png"}});
        }
        return apps;
    }
};

// Follows one list from the server to the rows, the saved copy and the icon cache, then opens the
// menu a second time to see what is reused. The hit counts at the end cover both visits.
TEST_F(MoreGamesTest, TheFirstRunDownloadsSavesAndBuildsTheRowsFiveAFrame) {
    const Json apps = sheet(12);
    onlinetest::writeFile(moreGamesFile, eng::toJsonText({{"Sheet1", apps}, {"Note", "ignored"}}));
    startMenu();
    // The wait ends on the first frame that has a row, so the counts below show the steps of the
    // build: 5, then 10, then the last 2.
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
    // Thirteen entries here against twelve rows: the game is left out when the rows are built, not
    // when the list is saved. The sheet's relative image path comes back with the server's address
    // in front.
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 13u);
    EXPECT_EQ((*saved)[0]["Image"], recordUrl + "/icons/game-0.png");
    std::set<std::string> names;
    for (size_t i = 0; i < rows().size(); ++i) {
        AppData* a = rows()[i];
        // Ids run without a gap. Game 2 stands fourth in the list, behind the game, and still gets
        // id 2.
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
    // Twelve requests, not thirteen: the icon of the game itself is never asked for.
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
    // A second request can only come from a retry, since the menu is not reloaded in between.
    ASSERT_TRUE(framesUntil([this] { return hitsOf("GET /moregames.json") >= 2; }));
    EXPECT_TRUE(log.contains("Error: HTTP status 500"));
    EXPECT_TRUE(rows().empty());
    // The running server picks up the new text, so the next retry gets a good list without a
    // restart of the menu.
    onlinetest::writeFile(moreGamesFile, eng::toJsonText({{"Sheet1", sheet(3)}}));
    ASSERT_TRUE(framesUntil([] { return rows().size() == 3; }));
    // The rows' icons are fetched next; they land before the count below
    // starts, so it sees only what the offline menu asks.
    ASSERT_TRUE(framesUntil([] { return eng::Http::pending() == 0; }));

    // Offline: the probe never answers yes, so the list is never asked for.
    MoreGames::isLoaded = false;
    // These statics outlive the scene, so both go back by hand to make the next panel start as on
    // a first run.
    MoreGames::startLoading = true;
    platform::setSetting("probe_url", "http://127.0.0.1:9/");
    // Also a static: a yes from the online half must not carry over into the offline one.
    AdManager::isNetAvialable = false;
    // The count runs from SetUp on, so the offline half is compared with where it stood here.
    const int before = hitsOf("GET /moregames.json");
    startMenu();
    int most = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // The peak is kept because requests that pile up and then fail could be gone again by the
        // last frame.
        most = std::max(most, eng::Http::pending());
    }
    EXPECT_EQ(hitsOf("GET /moregames.json"), before);
    EXPECT_LT(most, 5) << "the panel's probes never pile up";
}

TEST_F(MoreGamesTest, TwelveAppsArePagedFourAtATimeInsideTheBox) {
    onlinetest::writeFile(moreGamesFile, eng::toJsonText({{"Sheet1", sheet(12)}}));
    startMenu();
    ASSERT_TRUE(framesUntil([] { return rows().size() == 12; }));
    frames(1);
    ASSERT_NE(MenuBehavior::instance, nullptr);
    // The rows are counted by activeInHierarchy, which needs the panel above them to be shown as
    // well.
    MenuBehavior::instance->showTryMoreAppPopUp(true);
    GameObject* apps = panel()->go().findChild("Apps");
    ASSERT_NE(apps, nullptr);
    GameObject* pageLabel = apps->findChild("Page");
    auto pressArrow = [apps](const char* name) { apps->findChild(name)->getComponent<eng::Button>()->press(); };
    std::set<std::string> seen;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // Twelve rows at four a page make three pages, and the label counts from 1.
        EXPECT_EQ(kit::textOf(pageLabel)->text, std::to_string(page + 1) + "/3");
        int shown = 0;
        for (AppData* a : rows()) {
            if (!a->go().activeInHierarchy()) continue;
            ++shown;
            seen.insert(a->appname);
            // The whole row lies inside the box, so nothing runs past the panel.
            const eng::Vec3 at = a->go().position() - apps->position();
            // Positions are centres, so a row fits when its distance from the box's centre plus
            // half its own size stays within half the box. A row 200 wide in a box 600 wide may
            // sit at most 200 off centre: 200 + 100 = 300.
            EXPECT_LE(std::abs(at.x) + a->go().size.x / 2, apps->size.x / 2) << a->appname;
            EXPECT_LE(std::abs(at.y) + a->go().size.y / 2, apps->size.y / 2) << a->appname;
        }
        EXPECT_EQ(shown, 4);
        EXPECT_EQ(apps->findChild("PrevPage")->getComponent<eng::Button>()->interactable, page > 0);
        EXPECT_EQ(apps->findChild("NextPage")->getComponent<eng::Button>()->interactable, page < 2);
        // Also pressed on the last page, where the arrow is not interactable and the press must
        // change nothing.
        pressArrow("NextPage");
    }
    EXPECT_EQ(seen.size(), 12u) << "every app is on one of the pages";
    // The three presses above went from page 1 to 2, to 3, and stayed at 3, so one step back reads
    // 2/3. Had the last press wrapped round or run past the end, the label would differ.
    pressArrow("PrevPage");
    EXPECT_EQ(kit::textOf(pageLabel)->text, "2/3");
}

TEST_F(MoreGamesTest, AFewAppsShowWithoutArrowsAndAnEmptyListSaysSo) {
    onlinetest::writeFile(moreGamesFile, eng::toJsonText({{"Sheet1", sheet(3)}}));
    startMenu();
    ASSERT_TRUE(framesUntil([] { return rows().size() == 3; }));
    frames(1);
    GameObject* apps = panel()->go().findChild("Apps");
    // Three rows fit on one page of four, so the paging parts are off, and the note is off because
    // there are rows.
    for (const char* name : {"PrevPage", "NextPage", "Page", "EmptyNote"})
        EXPECT_FALSE(apps->findChild(name)->activeSelf()) << name;
    for (AppData* a : rows()) EXPECT_TRUE(a->go().activeSelf()) << a->appname;

    // A list holding only the game itself: online, but nothing to show.
    MoreGames::isLoaded = false;
    MoreGames::startLoading = true;
    onlinetest::writeFile(moreGamesFile, R"({"Sheet1":[{"App_Name":"Indian Rummy","Package_Name":"com.example.rummy","Image":"/i.png"}]})");
    startMenu();
    // No row will ever appear here, so the wait is on isLoaded instead. It was set to false above,
    // so the first half's value cannot end the wait early.
    ASSERT_TRUE(framesUntil([] { return MoreGames::isLoaded && eng::Http::pending() == 0; }));
    frames(1);
    // The reload built a new panel, so the old pointer must not be used any more.
    apps = panel()->go().findChild("Apps");
    GameObject* note = apps->findChild("EmptyNote");
    EXPECT_TRUE(note->activeSelf());
    EXPECT_EQ(kit::textOf(note)->text, "There are no other games to show right now.");
}

// Puts two sources of rows in a race, the saved list shown by the exit and the download still
// under way, and fixes their order by holding the server's answer.
TEST_F(MoreGamesTest, TheExitWhileTheListDownloadsBuildsTheRowsOnce) {
    // A list saved by an earlier run, and a download that this test holds
    // back until the exit has listed the saved copy.
    ASSERT_TRUE(StorageUtilities::StorageHandler::SaveData(sheet(3), "App_Data"));
    // m guards release and asked, which the server's thread and the test both use; cv wakes the
    // waiting handler.
    std::mutex m;
    std::condition_variable cv;
    bool release = false, asked = false;
    httplib::Server slow;
    slow.set_keep_alive_max_count(1);
    const std::string fresh = eng::toJsonText({{"Sheet1", sheet(6)}});
    slow.Get("/moregames.json", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        asked = true;
        cv.notify_all();
        // The wait gives up the lock, so the test can read asked and set release meanwhile. After
        // ten seconds the answer goes out anyway, so the handler cannot block for good.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        res.set_content(fresh, "application/json");
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { slow.listen_after_bind(); });
    platform::setSetting("more_games_url", "http://127.0.0.1:" + std::to_string(port) + "/moregames.json");

    startMenu();
    // Once asked is true the request sits in the handler, so the exit below surely falls in the
    // middle of the download.
    ASSERT_TRUE(framesUntil([&] {
        std::lock_guard lock(m);
        return asked;
    }));
    ASSERT_NE(MenuBehavior::instance, nullptr);
    MenuBehavior::instance->DoExit();  // online, with a saved list: the panel lists it
    frames(3);
    EXPECT_EQ(rows().size(), 3u);
    {
        std::lock_guard lock(m);
        // Set under the lock so that the handler cannot check the flag and go to sleep between the
        // change and the notify.
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(framesUntil([] { return eng::Http::pending() == 0; }));
    // At five rows a frame, three frames would be enough for the six fresh apps to show up if they
    // were built as well.
    frames(3);
    EXPECT_EQ(rows().size(), 3u) << "the rows are built once";
    // The fresh list is saved for the next panel.
    auto saved = StorageUtilities::StorageHandler::LoadData("App_Data");
    ASSERT_TRUE(saved);
    // Six apps and the game itself: the download was saved although the panel went on showing the
    // older three.
    EXPECT_EQ(saved->size(), 7u);
    // The handler refers to this test's locals, so the server must end before they do.
    slow.stop();
    serving.join();
    startMenu();
    MenuBehavior::instance->DoExit();
    frames(2);
    // The slow server is gone by now, so these six rows can only come from the saved copy.
    EXPECT_EQ(rows().size(), 6u) << "the next exit lists the fresh copy";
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
        // The last 21 characters are a separator, 16 characters of tail and ".png"; what stands
        // before them is the slug. "Ludo Party" gives ludo_party, 10 characters, and so a name of
        // 31.
        EXPECT_EQ(f.substr(0, f.size() - 21), c.slug) << c.name;
        EXPECT_EQ(f.substr(f.size() - 4), ".png");
        // The slug is cut at 24 characters, as the long name in the table shows:
        // a_very_long_name_that_go.
        EXPECT_LE(f.size(), 24u + 1 + 16 + 4);
        const std::string stem = f.substr(0, f.size() - 4);
        // Without a dot, slash or backslash in the stem, a name like ../../etc/passwd cannot turn
        // into a path.
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << f;
        files.insert(f);
    }
    // The empty name and the Hindi one share the slug "app", so it is the tail that keeps their
    // files apart.
    EXPECT_EQ(files.size(), std::size(cases));
    EXPECT_NE(AppData::iconFileName("A-B"), AppData::iconFileName("A B")) << "same slug, other file";
    // The name must come out the same each time, or a later run would not find the icon it cached.
    EXPECT_EQ(AppData::iconFileName("Ludo Party"), AppData::iconFileName("Ludo Party"));
}

TEST(AppDataLinks, OnlyPackageIdsOpenTheStore) {
    // The accepted ids have at least two parts joined by dots, each starting with a letter and
    // going on with letters, digits or underscores. The refused ones each break this somewhere.
    const struct {
        const char* id;
        bool ok;
    } cases[] = {{"com.example.ludo", true},  {"com.Example.game_2", true}, {"a.b", true},
                 {"ludo", false},             {"com..ludo", false},         {".com.ludo", false},
                 {"com.ludo.", false},        {"com.2ludo", false},         {"com.ludo&x=1", false},
                 {"com.ludo/../x", false},    {"com.lu do", false},         {"", false}};
    std::vector<std::string> opened;
    // Records the addresses instead of opening a browser, so the test can tell a refused click
    // from one that went through.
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
    // Well formed apart from its length of 262 characters, so it is the length that gets it
    // refused.
    EXPECT_FALSE(AppData::isPackageId("a." + std::string(260, 'b')));
    // The opener refers to the local list, so it must be taken out before the test returns.
    eng::setLinkOpenerForTests(nullptr);
}

// ---- sharing ----

TEST_F(MoreGamesTest, SharingCopiesTheTextOfThePlayersLanguageAndTheLink) {
    std::string clipboard;
    // The writer is a static of the share sheet and refers to the local string, hence the reset at
    // the end of the test.
    platform::DesktopShareSheet::clipboardWriter = [&](const std::string& t) {
        clipboard = t;
        return true;
    };
    UserPrefs::Language("Hindi");
    startMenu();
    auto* share = eng::GameObject::find("MenuManagers")->getComponent<ShareApp>();
    ASSERT_NE(share, nullptr);
    share->shareText();
    // The eight trailing spaces belong to the translated text; the line break and the link follow
    // it.
    EXPECT_EQ(clipboard, "अपने फोन में Rummy खेल खेलने के लिए अभी डाउनलोड कीजिये Rummy!" + std::string(8, ' ') + "\n" +
                             Constants::PLAYSTORELINK());
    EXPECT_EQ(platform::toast().history().back(), "शेयर करने का संदेश क्लिपबोर्ड पर कॉपी हो गया");

    UserPrefs::Language("Gujarati");
    // The menu is not reloaded after the change, so the language must be read on each call.
    EXPECT_EQ(share->getShreText(), "હવે તમારા ફોન પર Rummy રમત રમવા માટે અત્યારેજ ડોઉનલોડ કરો Rummy!" + std::string(7, ' '));
    // No language and one without a translation both fall back to English.
    for (const char* other : {"", "French"}) {
        UserPrefs::Language(other);
        // The English copy the string table gives for the text as written.
        EXPECT_EQ(share->getShreText(), "Download Rummy now and play!") << other;
    }
    EXPECT_EQ(share->subject, "Tavlo  ") << "the text as written stays the key";
    platform::DesktopShareSheet::clipboardWriter = nullptr;
}

// The list nested 100,000 levels deep (writing such a value out overflows the
// stack) is refused as it arrives: the list saved before stays as it was, no
// row is built and the menu goes on.
TEST_F(MoreGamesTest, ADeeplyNestedListIsRefusedAndNothingIsSaved) {
    ASSERT_TRUE(StorageUtilities::StorageHandler::SaveData(sheet(2), "App_Data"));
    // The file is compared byte for byte at the end, so even a partly written list would be
    // noticed.
    const auto savedFile = *StorageUtilities::StorageHandler::PathFor("App_Data");
    const auto before = eng::readWholeFile(savedFile);
    CannedServer hostile;
    hostile.answer("/moregames.json", "application/json",
                   R"({"Sheet1":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
    platform::setSetting("more_games_url", hostile.url("/moregames.json"));
    eng::LogCapture log;
    startMenu();
    ASSERT_TRUE(framesUntil(
        [&] { return log.contains("Refused JSON in the more-games list: nested deeper than 64 levels"); }));
    frames(3);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(MoreGames::isLoaded);
    EXPECT_EQ(eng::readWholeFile(savedFile), before);
}

// Icons are held to limits of their own before any pixel is decoded, and are
// kept (shown and cached) at most AppData::kIconSide pixels on a side.
TEST_F(MoreGamesTest, IconsAreCheckedBeforeDecodingAndKeptAtTheSizeTheyAreDrawn) {
    // Three rows on one picture that says it is 7000 x 7000: a small file
    // that would decode to 196 MB each.
    std::string huge = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width and height go in as four bytes each, highest first: 7000 is 0x1B58, which gives 00 00
    // 1B 58.
    for (uint32_t v : {7000u, 7000u})
        for (int shift = 24; shift >= 0; shift -= 8) huge.push_back(static_cast<char>(v >> shift));
    // The length 5 is given because the literal holds zero bytes, at which a plain conversion
    // would stop.
    huge += std::string("\x08\x06\0\0\0", 5) + std::string(190 * 1024, '\0');
    const auto wide = eng::encodePng(eng::Picture(600, 300, {20, 120, 220, 255}));
    CannedServer icons;
    icons.answer("/huge.png", "image/png", huge);
    icons.answer("/wide.png", "image/png", std::string(wide.begin(), wide.end()));
    Json apps = Json::array();
    for (int i = 1; i <= 3; ++i)
        apps.push_back({{"App_Name", "Huge " + std::to_string(i)},
                        {"Package_Name", "com.example.huge" + std::to_string(i)},
                        {"Image", icons.url("/huge.png")}});
    apps.push_back({{"App_Name", "Wide"}, {"Package_Name", "com.example.wide"}, {"Image", icons.url("/wide.png")}});
    onlinetest::writeFile(moreGamesFile, eng::toJsonText({{"Sheet1", apps}}));
    eng::LogCapture log;
    startMenu();
    ASSERT_TRUE(framesUntil([] { return rows().size() == 4; }));
    ASSERT_TRUE(framesUntil([] { return rows()[3]->iconSprite != nullptr; }));
    // One message for each of the three rows. 7000 x 7000 is 49,000,000 pixels, far above the
    // limit of 1,048,576.
    ASSERT_TRUE(framesUntil([&] {
        return log.count("could not be used: PNG of 7000 x 7000 pixels, more than the 1048576 pixels allowed") == 3;
    }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(rows()[i]->iconSprite) << "the placeholder stays";
        EXPECT_FALSE(std::filesystem::exists(AppData::iconCacheDir() / AppData::iconFileName(rows()[i]->appname)));
    }
    // The longer side comes down to 128 and the other keeps the proportion: 300 x 128 / 600 = 64.
    EXPECT_EQ(rows()[3]->iconSprite->width(), 128);
    EXPECT_EQ(rows()[3]->iconSprite->height(), 64);
    const auto cached = eng::loadImageFile(AppData::iconCacheDir() / AppData::iconFileName("Wide"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->width(), 128);
    EXPECT_EQ(cached->height(), 64);
    // The middle pixel of a picture in one colour, which shrinking must leave as it was.
    EXPECT_EQ(cached->at(64, 32), (eng::Rgba{20, 120, 220, 255}));

    // A cached icon bigger than it is kept (as earlier versions saved them)
    // is shown shrunk.
    ASSERT_TRUE(eng::savePng(eng::Picture(512, 512, {1, 2, 3, 255}),
                             AppData::iconCacheDir() / AppData::iconFileName("Wide")));
    startMenu();
    // The file just written is 512 x 512, so a width of 128 shows that cached icons are shrunk on
    // loading too.
    ASSERT_TRUE(framesUntil([] { return rows().size() == 4 && rows()[3]->iconSprite; }));
    EXPECT_EQ(rows()[3]->iconSprite->width(), 128);
}

TEST_F(MoreGamesTest, TheIconCacheIsBoundedInCountAndBytesLeastRecentlyUsedOutFirst) {
    namespace fs = std::filesystem;
    const fs::path dir = AppData::iconCacheDir();
    fs::create_directories(dir);
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The time is set after writing, since the write itself would stamp the file with the present.
    // Larger minutes mean more recent use.
    auto icon = [&](const std::string& name, size_t bytes, int minute) {
        onlinetest::writeFile(dir / name, std::string(bytes, 'x'));
        fs::last_write_time(dir / name, base + std::chrono::minutes(minute));
    };
    // icon100 is the oldest and icon169 the newest. At 100 bytes each they test the limit on the
    // count, not the one on bytes.
    for (int i = 0; i < 70; ++i) icon("icon" + std::to_string(100 + i) + ".png", 100, i);
    icon("keep.txt", 100, -5);  // not an icon: never counted or removed
    AppData::trimIconCache();
    size_t pngs = 0;
    for (const auto& e : fs::directory_iterator(dir)) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, AppData::kMaxCachedIcons);
    // Seventy files less the six oldest, icon100 to icon105, leaves 64, and icon106 is the first
    // to stay.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(fs::exists(dir / ("icon" + std::to_string(100 + i) + ".png"))) << i;
    EXPECT_TRUE(fs::exists(dir / "icon106.png"));
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));

    // An empty folder, so that the four files below stay far under the count limit and only their
    // size matters.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Three files of 900 KB make 2700 KB, which is over the byte limit, while the two that stay,
    // 1800 KB, are within it.
    for (int i = 0; i < 3; ++i) icon("big" + std::to_string(i) + ".png", 900 * 1024, i);
    icon("small.png", 1000, -10);
    AppData::trimIconCache();
    // Removing 1000 bytes cannot bring the total under the limit, yet the small file goes first
    // because it is the oldest; big0 follows.
    EXPECT_FALSE(fs::exists(dir / "small.png")) << "oldest first, whatever its size";
    EXPECT_FALSE(fs::exists(dir / "big0.png"));
    EXPECT_TRUE(fs::exists(dir / "big1.png"));
    EXPECT_TRUE(fs::exists(dir / "big2.png"));
}

}  // namespace
