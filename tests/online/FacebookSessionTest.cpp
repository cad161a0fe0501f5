// The menu's Facebook login across restarts of the program and the bell's
// fresh friends list, against the social stand-in and the record server on
// loopback: a friend who joins after the login is seen at the bell without
// logging in again; the login session comes back at the next start (through
// the secret store, never the save or the log) until the player logs out.
#include <regex>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "online/FriendsData.h"
#include "online/OnlineFixture.h"
#include "platform/SecretStore.h"
#include "platform/SocialSession.h"
#include "platform/Toast.h"

namespace {

using eng::GameObject;
using onlinetest::framesUntil;

class FacebookSessionTest : public onlinetest::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // One store for every "run" of the test, as the desktop's keyring is.
        platform::setSecretStore(std::make_unique<platform::LocalSecretStore>());
        FacebookManager::clock = [this] { return now_; };
    }
    void TearDown() override {
        FacebookManager::clock = nullptr;
        OnlineFixture::TearDown();
    }

    static bool shown(const eng::Ref<GameObject>& g) { return g && g->activeSelf(); }

    static std::vector<std::string> listedIds() {
        std::vector<std::string> out;
        if (auto* c = fb().content.get())
            for (const auto& ch : c->children())
                if (auto* r = ch->getComponent<FriendsData>(); r && !ch->destroyed() && !r->collected)
                    out.push_back(r->fbid);
        return out;
    }

    void invite(const std::vector<std::string>& ids) {
        fb().OnSharePopup();
        ASSERT_TRUE(framesUntil([] { return sdk().requestDialogShown() && !sdk().listedIds().empty(); }));
        for (const auto& id : ids) ASSERT_TRUE(sdk().setRecipient(id, true)) << id;
        ASSERT_TRUE(sdk().sendRequest());
        ASSERT_TRUE(framesUntil([] { return !sdk().requestDialogShown(); }));
        frames(1);
    }

    // The clock the bell reads the list's age on stands still but for this.
    void letTimePass(double seconds) {
        now_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    FacebookManager::TimePoint now_ = std::chrono::steady_clock::now();

    int friendsFetches() {
        int n = 0;
        for (const auto& r : graph->requests()) n += r.path == "/me" && r.query == "fields=friends";
        return n;
    }

    // The program starts again on the same data folder and keyring: a new
    // SDK and a new menu.
    void restart() {
        eng::Engine::reset();
        platform::setSocialSdk(std::make_unique<platform::LocalSocialSdk>());
        startMenu();
        ASSERT_NE(FacebookManager::instance, nullptr);
        frames(2);
    }

    // The token of the session kept in the secret store ("" for none).
    static std::string keptToken() {
        std::optional<std::string> got;
        bool done = false;
        platform::secretStore().lookup(platform::socialSessionName(), [&](std::optional<std::string> v) {
            got = std::move(v);
            done = true;
        });
        EXPECT_TRUE(framesUntil([&] { return done; }));
        auto s = platform::readSocialSession(got.value_or(""), platform::socialClockNow());
        return s ? s->token : "";
    }

    std::string savedState() {
        return eng::readWholeFile(dir / "prefs.sqlite").value_or("") +
               eng::readWholeFile(dir / "prefs.sqlite-wal").value_or("");
    }
};

TEST_F(FacebookSessionTest, TheBellFetchesAFriendsListOlderThanAMinuteAndSeesAFriendWhoJoined) {
    startMenu();
    loginAs("1000001");
    ASSERT_TRUE(framesUntil([] { return !eng::Prefs::getString("friends").empty(); }));
    invite({"1000002"});
    const int fetches = friendsFetches();

    // Ravi joins; within the minute the bell answers from the list it has.
    joinGame("1000002");
    letTimePass(FacebookManager::kFriendsMaxAge - 1);
    EXPECT_FALSE(FacebookManager::friendsListStale());
    fb().ShowNotifications();
    EXPECT_TRUE(shown(fb().noRewardPopup));
    EXPECT_EQ(friendsFetches(), fetches) << "a list under a minute old is not fetched again";
    fb().noRewardPopup->setActive(false);

    // A minute later the bell fetches the list first, then shows Ravi.
    letTimePass(2);
    EXPECT_TRUE(FacebookManager::friendsListStale());
    fb().ShowNotifications();
    fb().ShowNotifications();  // a second press while it waits asks nothing more
    EXPECT_FALSE(shown(fb().rewardPopup)) << "the bell waits for the fresh list";
    EXPECT_FALSE(shown(fb().noRewardPopup));
    ASSERT_TRUE(framesUntil([] { return shown(fb().rewardPopup); }));
    EXPECT_EQ(friendsFetches(), fetches + 1);
    EXPECT_FALSE(shown(fb().noRewardPopup));
    EXPECT_FALSE(shown(fb().redDot));
    EXPECT_EQ(listedIds(), std::vector<std::string>{"1000002"});
    EXPECT_EQ(eng::Prefs::getInt("1000002"), 2);
}

TEST_F(FacebookSessionTest, TheBellAnswersWithTheListItHasWhenTheFetchFails) {
    startMenu();
    loginAs("1000001");
    ASSERT_TRUE(framesUntil([] { return !eng::Prefs::getString("friends").empty(); }));
    letTimePass(FacebookManager::kFriendsMaxAge + 1);
    social.stop();
    fb().ShowNotifications();
    ASSERT_TRUE(framesUntil([] { return shown(fb().noRewardPopup) || shown(fb().LoginPopup); }));
    EXPECT_TRUE(shown(fb().noRewardPopup));
}

TEST_F(FacebookSessionTest, TheLoginComesBackAfterARestartUntilLogoutAndNeverLandsInTheSaveOrTheLog) {
    eng::LogCapture log;
    startMenu();
    loginAs("1000001");
    ASSERT_TRUE(framesUntil([] { return !eng::Prefs::getString("friends").empty(); }));
    const std::string token = keptToken();
    ASSERT_FALSE(token.empty()) << "the login is kept in the secret store";

    // Invited, joined while the game was closed: seen at the next start.
    invite({"1000003"});
    joinGame("1000003");
    restart();
    EXPECT_TRUE(sdk().isLoggedIn()) << "logged in again without the login panel";
    EXPECT_FALSE(sdk().loginPanelShown());
    EXPECT_FALSE(shown(fb().loginButton));
    EXPECT_TRUE(shown(fb().logoutButton));
    ASSERT_TRUE(framesUntil([] { return shown(fb().redDot); }));
    EXPECT_EQ(listedIds(), std::vector<std::string>{"1000003"});

    fb().FacebookLogout();
    EXPECT_TRUE(shown(fb().loginButton));
    restart();
    EXPECT_FALSE(sdk().isLoggedIn()) << "logging out forgets the session";
    EXPECT_TRUE(shown(fb().loginButton));
    EXPECT_FALSE(shown(fb().logoutButton));

    for (const auto& line : log.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(savedState().find(token), std::string::npos) << "the token is not in the preference file";
    const std::regex anyToken("[0-9a-f]{40}");
    EXPECT_FALSE(std::regex_search(savedState(), anyToken));
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(eng::readWholeFile(e.path()).value_or("").find(token), std::string::npos) << e.path();
    }
}

TEST_F(FacebookSessionTest, AKeptSessionTheGraphNoLongerAcceptsEndsTheLogin) {
    startMenu();
    loginAs("1000001");
    ASSERT_TRUE(framesUntil([] { return !eng::Prefs::getString("friends").empty(); }));

    // While the game is closed the token stops working (revoked at the
    // graph, as a restarted stand-in forgets its tokens).
    const auto token = keptToken();
    ASSERT_FALSE(token.empty());
    httplib::Client c(platform::setting("social_url"));
    auto r = c.Post("/logout", httplib::Headers{{"Authorization", "Bearer " + token}}, "", "application/json");
    ASSERT_TRUE(r && r->status == 200);

    eng::LogCapture log;
    restart();
    ASSERT_TRUE(framesUntil([] { return !sdk().isLoggedIn(); }));
    EXPECT_TRUE(log.contains("no longer accepts the login session"));
    EXPECT_TRUE(shown(fb().loginButton)) << "the menu offers the login again";
    EXPECT_FALSE(shown(fb().logoutButton));
    EXPECT_TRUE(keptToken().empty()) << "the refused session is forgotten";
    loginAs("1000001");
    EXPECT_TRUE(sdk().isLoggedIn());
}

}  // namespace
