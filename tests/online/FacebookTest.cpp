// Facebook on the main menu, against the social stand-in and the record
// server on loopback: login, the player record, invitations, the reward for
// friends who join, the bell, collecting; and the safe handling of what the
// graph answers.
#include <regex>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "online/DatabaseHelper.h"
#include "online/FriendsData.h"
#include "online/OnlineFixture.h"
#include "platform/Toast.h"

namespace {

using eng::GameObject;
using onlinetest::framesUntil;

class FacebookTest : public onlinetest::OnlineFixture {
protected:
    static GameObject* find(const std::string& name) {
        GameObject* c = GameObject::find("Canvas");
        return c ? c->findChild(name) : nullptr;
    }
    // A reference that is not set counts as hidden, so a false result does not prove that the
    // object exists.
    static bool shown(const eng::Ref<GameObject>& g) { return g && g->activeSelf(); }

    // The rows under the reward list, and the ones still to collect.
    static std::vector<FriendsData*> rows(bool onlyOpen = true) {
        // Collecting hides a row but leaves it under the list, which is why the default filter
        // drops collected rows and rows(false) still returns them. The pointers are borrowed from
        // the game objects.
        std::vector<FriendsData*> out;
        if (auto* c = fb().content.get())
            for (const auto& ch : c->children())
                if (auto* r = ch->getComponent<FriendsData>(); r && !ch->destroyed() && (!onlyOpen || !r->collected))
                    out.push_back(r);
        return out;
    }

    // Invites the friends through the request dialog, as the player would.
    void invite(const std::vector<std::string>& ids) {
        // Needs a logged-in player: while logged out, the same call opens the login panel first.
        fb().OnSharePopup();
        // Waits for the ids as well as the dialog, because recipients are ticked by id in the
        // loaded list.
        ASSERT_TRUE(framesUntil([] { return sdk().requestDialogShown() && !sdk().listedIds().empty(); }));
        for (const auto& id : ids) ASSERT_TRUE(sdk().setRecipient(id, true)) << id;
        ASSERT_TRUE(sdk().sendRequest());
        ASSERT_TRUE(framesUntil([] { return !sdk().requestDialogShown(); }));
        frames(1);
    }
    void refreshFriends() {
        // Emptying the saved list first is what makes the wait below meaningful; the old list
        // would satisfy it at once, before the new answer came.
        eng::Prefs::setString("friends", "");
        fb().GetFriends();
        ASSERT_TRUE(framesUntil([] { return !eng::Prefs::getString("friends").empty(); }));
    }
};

TEST_F(FacebookTest, LoggingInSavesTheProfileRegistersThePlayerAndSwapsTheButtons) {
    startMenu();
    ASSERT_NE(FacebookManager::instance, nullptr);
    EXPECT_TRUE(shown(fb().loginButton));
    EXPECT_FALSE(shown(fb().logoutButton));
    EXPECT_FALSE(shown(fb().redDot));

    eng::LogCapture log;
    loginAs("1000001");
    EXPECT_EQ(eng::Prefs::getString("playerName"), "Asha Patel");
    EXPECT_EQ(eng::Prefs::getString("email"), "asha@example.com");
    EXPECT_FALSE(shown(fb().loginButton));
    EXPECT_TRUE(shown(fb().logoutButton));
    // Registration is a separate trip to the record server after login, so the store is read only
    // once the log reports it.
    ASSERT_TRUE(framesUntil([&] { return log.contains("User Registered"); }));
    const auto records = store->get("1000001");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (rserver::PlayerRecord{"VezovoRozaz", "Asha Patel", "1000001", "asha@example.com"}));

    // The token never shows up in the log or in the saved state.
    const std::regex token("[0-9a-f]{40}");
    // The pattern matches any run of 40 lower-case hex digits, wherever it stands in the line.
    for (const auto& line : log.lines()) EXPECT_FALSE(std::regex_search(line, token)) << line;
    // SQLite can hold recent writes in the -wal file until a checkpoint, so the main file alone
    // could miss a saved token. A file that is absent reads as empty.
    const auto prefs = eng::readWholeFile(dir / "prefs.sqlite").value_or("") +
                       eng::readWholeFile(dir / "prefs.sqlite-wal").value_or("");
    EXPECT_FALSE(std::regex_search(prefs, token));

    fb().FacebookLogout();
    EXPECT_TRUE(shown(fb().loginButton));
    EXPECT_FALSE(sdk().isLoggedIn());
    EXPECT_EQ(platform::toast().history().back(), "Facebook Loged Out");

    // A second login of the same account: the server knows the player.
    log.clear();
    loginAs("1000001");
    ASSERT_TRUE(framesUntil([&] { return log.contains("Updating User"); }));
    // The second login updates the existing record; a count of 2 would mean it had been registered
    // again.
    EXPECT_EQ(store->get("1000001").size(), 1u);
}

TEST_F(FacebookTest, TheRecordRequestsCarryTheLoginsTokenAndReachOnlyThePlayersOwnRecord) {
    store->add({"VezovoRozaz", "Ravi Kumar", "1000002", "ravi@example.com"});
    startMenu();
    eng::LogCapture log;
    // Logged out: the request goes without a token and is refused.
    eng::Prefs::setString("fbID", "1000001");
    UpdateDataHelper::instance->UpdatePlayer();
    ASSERT_TRUE(framesUntil([&] { return log.contains("HTTP status 401"); }));
    EXPECT_TRUE(store->get("1000001").empty());

    loginAs("1000001");
    ASSERT_TRUE(framesUntil([&] { return log.contains("User Registered"); }));
    eng::Prefs::setString("playerName", "Asha P.");
    UpdateDataHelper::instance->UpdatePlayer();
    ASSERT_TRUE(framesUntil([&] { return log.contains("Result: Updated"); }));
    EXPECT_EQ(store->get("1000001")[0].name, "Asha P.");
    GetDataHelper::instance->GetPlayerAllData("1000001");
    ASSERT_TRUE(framesUntil([&] { return log.contains("Got PLayer All Data"); }));
    EXPECT_TRUE(log.contains("asha@example.com")) << "the player reads their own record";

    // Another player's record: refused, and Ravi's e-mail never arrives.
    log.clear();
    GetDataHelper::instance->GetPlayerAllData("1000002");
    ASSERT_TRUE(framesUntil([&] { return log.contains("HTTP status 403"); }));
    EXPECT_FALSE(log.contains("ravi@example.com"));
    eng::Prefs::setString("fbID", "1000002");
    UpdateDataHelper::instance->UpdatePlayer();
    ASSERT_TRUE(framesUntil([&] { return log.count("HTTP status 403") == 2; }));
    EXPECT_EQ(store->get("1000002")[0].name, "Ravi Kumar") << "never overwritten by another account";

    // Logged out again, the token is gone from the requests too.
    fb().FacebookLogout();
    GetDataHelper::instance->GetPlayerAllData("1000001");
    ASSERT_TRUE(framesUntil([&] { return log.contains("HTTP status 401"); }));
}

TEST_F(FacebookTest, TwoInvitedFriendsOneJoinsTheBadgeShowsAndCollectingPaysOnce) {
    startMenu();
    loginAs("1000001");
    // Without this wait the hidden dot would prove nothing, since the friends list might not have
    // arrived yet.
    ASSERT_TRUE(framesUntil([] { return !eng::Prefs::getString("friends").empty(); }));
    EXPECT_FALSE(shown(fb().redDot)) << "Vikram uses the game but was never invited";

    invite({"1000002", "1000003"});
    EXPECT_EQ(eng::Prefs::getInt("1000002"), 1);
    EXPECT_EQ(eng::Prefs::getInt("1000003"), 1);
    EXPECT_EQ(eng::Prefs::getInt("1000005"), 0) << "not chosen";
    EXPECT_TRUE(shown(fb().thankyouPopup));
    // Both recipients travel in a single request.
    ASSERT_EQ(graph->appRequests().size(), 1u);
    EXPECT_EQ(graph->appRequests()[0].message, FacebookManager::kInviteText);

    joinGame("1000002");
    // Joining alone changes nothing on the menu; the mark moves from 1 to 2 when the next friends
    // list is processed.
    refreshFriends();
    EXPECT_TRUE(shown(fb().redDot));
    EXPECT_EQ(eng::Prefs::getInt("1000002"), 2) << "found: listed once, whether collected or not";
    EXPECT_EQ(eng::Prefs::getInt("1000003"), 1);
    EXPECT_EQ(eng::Prefs::getInt("1000004"), 0) << "a friend who joined uninvited earns nothing";

    fb().ShowNotifications();
    EXPECT_TRUE(shown(fb().rewardPopup));
    EXPECT_FALSE(shown(fb().redDot));
    auto listed = rows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->fbid, "1000002");
    // The row exists before its name and picture do; each is filled in by a later answer, hence
    // two waits.
    ASSERT_TRUE(framesUntil([&] { return listed[0]->userName->text == "Ravi Kumar"; }));
    ASSERT_TRUE(framesUntil([&] { return listed[0]->dp->sprite && listed[0]->dp->sprite->width() == 128; }));

    const int64_t before = UserPrefs::Coins();
    GameObject* collect = listed[0]->gameObject()->findChild("Collect");
    ASSERT_TRUE(collect->getComponent<eng::Button>()->press());
    // One row is worth 10000 coins, credited within the button press itself.
    EXPECT_EQ(UserPrefs::Coins(), before + 10000);
    EXPECT_FALSE(listed[0]->gameObject()->activeSelf());
    fb().OnCollectAll();
    EXPECT_EQ(UserPrefs::Coins(), before + 10000) << "a collected row pays once";

    // A later check lists nobody; the bell says there is nothing.
    eng::LogCapture log;
    // The friend is still in the fetched list, but the mark is already 2, so no new row is made.
    refreshFriends();
    EXPECT_TRUE(log.contains("No Reward For User"));
    EXPECT_FALSE(shown(fb().redDot));
    // Closed by hand so that the check below can tell whether the bell opened it again.
    fb().rewardPopup->setActive(false);
    fb().ShowNotifications();
    EXPECT_TRUE(shown(fb().noRewardPopup));
    EXPECT_FALSE(shown(fb().rewardPopup));
    EXPECT_EQ(UserPrefs::Coins(), before + 10000);
}

TEST_F(FacebookTest, InvitingWhileLoggedOutLogsInFirstThenOpensTheDialogOnce) {
    startMenu();
    fb().OnSharePopup();
    EXPECT_TRUE(fb().userTryInvite);
    ASSERT_TRUE(framesUntil([] { return sdk().loginPanelShown() && !sdk().listedIds().empty(); }));
    ASSERT_TRUE(sdk().chooseAccount("1000001"));
    ASSERT_TRUE(sdk().enterPassword(passwordOf("1000001")));
    ASSERT_TRUE(framesUntil([] { return sdk().requestDialogShown() && !sdk().listedIds().empty(); }));
    EXPECT_FALSE(fb().userTryInvite);
    // Friends who use the game are not offered.
    EXPECT_EQ(sdk().listedIds(), (std::vector<std::string>{"1000002", "1000003", "1000005"}));
    ASSERT_TRUE(sdk().cancelPanel());
    frames(3);
    EXPECT_FALSE(sdk().requestDialogShown()) << "opened once";
    EXPECT_EQ(platform::toast().history().back(), FacebookManager::kInviteFailedToast) << "nobody was invited";
    EXPECT_EQ(eng::Prefs::getInt("1000002"), 0);

    // A login that is cancelled leaves no invitation waiting for the next one.
    fb().FacebookLogout();
    fb().OnSharePopup();
    ASSERT_TRUE(framesUntil([] { return sdk().loginPanelShown(); }));
    ASSERT_TRUE(sdk().cancelPanel());
    frames(1);
    EXPECT_EQ(platform::toast().history().back(), FacebookManager::kLoginFailedToast);
    EXPECT_FALSE(fb().userTryInvite);
    EXPECT_TRUE(shown(fb().loginButton));
}

TEST_F(FacebookTest, TheBellWhileLoggedOutAsksToLogInAndChangesNothing) {
    // Seeds exactly the state that would earn a reward, an invited friend present in the saved
    // list. The mark staying at 1 shows that the bell did not process it while logged out.
    eng::Prefs::setInt("1000002", 1);
    eng::Prefs::setString("friends", R"([{"id":"1000002","name":"Ravi Kumar"}])");
    startMenu();
    fb().ShowNotifications();
    EXPECT_TRUE(shown(fb().LoginPopup));
    EXPECT_FALSE(shown(fb().rewardPopup));
    EXPECT_FALSE(shown(fb().noRewardPopup));
    EXPECT_EQ(eng::Prefs::getInt("1000002"), 1);
    EXPECT_TRUE(rows().empty());
}

TEST_F(FacebookTest, CollectingAllWithThreeRowsPaysThirtyThousandAndHidesThem) {
    startMenu();
    // Friends are marked as invited and joined before the login, so the first friends list yields
    // all three rows together.
    for (const char* id : {"1000002", "1000003", "1000005"}) {
        eng::Prefs::setInt(id, 1);
        joinGame(id);
    }
    loginAs("1000001");
    ASSERT_TRUE(framesUntil([] { return rows().size() == 3; }));
    EXPECT_TRUE(shown(fb().redDot));
    fb().ShowNotifications();
    EXPECT_TRUE(shown(fb().rewardPopup));
    const int64_t before = UserPrefs::Coins();
    fb().OnCollectAll();
    // Three open rows at 10000 each make 30000.
    EXPECT_EQ(UserPrefs::Coins(), before + 30000);
    EXPECT_TRUE(rows().empty());
    // The collected rows remain as hidden children, so a second collect-all meets them again and
    // must add nothing.
    EXPECT_EQ(rows(false).size(), 3u);
    for (auto* r : rows(false)) EXPECT_FALSE(r->gameObject()->activeSelf());
    for (const char* id : {"1000002", "1000003", "1000005"}) EXPECT_EQ(eng::Prefs::getInt(id), 2) << id;
    fb().OnCollectAll();
    EXPECT_EQ(UserPrefs::Coins(), before + 30000);
}

TEST_F(FacebookTest, OfflineTheButtonsSaySoAndNothingWaits) {
    // Both servers stop before the menu starts, so its start-up requests fail as well.
    social.stop();
    records.stop();
    startMenu();
    eng::LogCapture log;
    fb().FacebookLogin();
    ASSERT_TRUE(framesUntil([] { return !sdk().loginPanelShown(); }));
    EXPECT_EQ(platform::toast().history().back(), FacebookManager::kLoginFailedToast);
    EXPECT_TRUE(log.contains("cannot be reached"));
    EXPECT_TRUE(shown(fb().loginButton));
    // A failed login must leave the game running at normal speed.
    EXPECT_EQ(eng::Time::timeScale(), 1.f);

    fb().OnSharePopup();  // logs in first, which fails the same way
    ASSERT_TRUE(framesUntil([] { return !sdk().loginPanelShown(); }));
    // The failed login also drops the remembered invitation, just as a cancelled one does.
    EXPECT_FALSE(fb().userTryInvite);
    fb().ShowNotifications();
    EXPECT_TRUE(shown(fb().LoginPopup));
}

// ---- what the graph answers, scripted ----

// An SDK whose answers the test writes.
class ScriptedSdk : public platform::SocialSdk {
public:
    // Looked up by the exact query text; a query with no entry gets an error result, not an empty
    // answer.
    std::map<std::string, std::string> answers;  // query -> raw answer
    std::string requestAnswer;
    std::vector<std::string> queries;
    bool loggedIn = true;

    void init(std::function<void()> done, std::function<void(bool)>) override {
        initialized = true;
        if (done) done();
    }
    bool isInitialized() const override { return initialized; }
    void activateApp() override {}
    bool isLoggedIn() const override { return loggedIn; }
    std::string userId() const override { return "1000001"; }
    std::string accessToken() const override { return loggedIn ? "scripted-token" : ""; }
    void logInWithReadPermissions(const std::vector<std::string>&, Callback done) override {
        loggedIn = true;
        done(result("{}"));
    }
    void logOut() override { loggedIn = false; }
    void api(const std::string& query, Callback done) override {
        queries.push_back(query);
        auto it = answers.find(query);
        done(it == answers.end() ? failure("no answer") : result(it->second));
    }
    void appRequest(const std::string&, const std::vector<std::string>&, const std::string&, Callback done) override {
        done(result(requestAnswer));
    }
    static platform::SocialResult result(const std::string& raw) {
        platform::SocialResult r;
        r.rawResult = raw;
        if (auto j = eng::parseJson(raw); j && j->is_object()) r.resultDictionary = *j;
        return r;
    }
    static platform::SocialResult failure(const std::string& why) {
        platform::SocialResult r;
        r.error = why;
        return r;
    }
    bool initialized = false;
};

TEST_F(FacebookTest, MalformedGraphAnswersAreLoggedSkippedAndChangeNothing) {
    auto owned = std::make_unique<ScriptedSdk>();
    // Ownership moves to the platform on the next line; this pointer stays usable for as long as
    // that SDK remains installed.
    ScriptedSdk* s = owned.get();
    // Installed before startMenu so that the menu initialises against the scripted answers.
    platform::setSocialSdk(std::move(owned));
    eng::Prefs::setString("friends", R"([{"id":"1000002"}])");
    startMenu();
    eng::LogCapture log;

    // Friends lists that cannot be used keep the saved one.
    for (const char* bad : {"not json", "[1,2]", R"({"friends":{"data":{"id":"1"}}})", R"({"friends":"x"})"}) {
        // The cases fail at different depths: no JSON, an array at the top, an object where the
        // list of friends belongs, and a string in place of "friends".
        s->answers["me?fields=friends"] = bad;
        fb().GetFriends();
        EXPECT_EQ(eng::Prefs::getString("friends"), R"([{"id":"1000002"}])") << bad;
    }
    EXPECT_TRUE(log.contains("Exception:"));

    // Ids that are not made of digits never become preference keys.
    s->answers["me?fields=friends"] =
        R"({"friends":{"data":[{"id":"coin"},{"id":"../1"},{"id":"12a"},{"id":7},{"name":"x"},{"id":"1000002"}]}})";
    eng::Prefs::setInt("1000002", 1);
    // Set to 1, the invited mark, so that treating "coin" as a friend id would show up as a 2.
    eng::Prefs::setInt("coin", 1);
    fb().GetFriends();
    EXPECT_EQ(eng::Prefs::getInt("1000002"), 2);
    EXPECT_EQ(eng::Prefs::getInt("coin"), 1) << "a game key is never touched";
    // The three are "coin", "../1" and "12a". The numeric id and the entry with no id are passed
    // over without this message.
    EXPECT_EQ(log.count("Skipped the friend id"), 3);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0]->fbid, "1000002");

    // Invitation answers.
    s->requestAnswer = R"({"request":"9","to":"1000003,coin,../x,,1000005"})";
    fb().FacebookGameRequest();
    EXPECT_EQ(eng::Prefs::getInt("1000003"), 1);
    EXPECT_EQ(eng::Prefs::getInt("1000005"), 1);
    EXPECT_FALSE(eng::Prefs::hasKey("../x"));
    // The text splits at commas into five pieces; "coin", "../x" and the empty piece are refused
    // and the two numeric ids are marked.
    EXPECT_EQ(log.count("Skipped the invited id"), 3);
    // A mark of 2 must survive a repeated invitation: falling back to 1 would let the next friends
    // list pay for the same friend again.
    eng::Prefs::setInt("1000003", 2);
    fb().FacebookGameRequest();
    EXPECT_EQ(eng::Prefs::getInt("1000003"), 2) << "an invitation never takes a reward back";
    // No recipients, recipients as an array instead of comma-separated text, and no JSON at all:
    // each counts as a failed invitation.
    for (const char* bad : {R"({"request":"9"})", R"({"to":["1000006"]})", "garbage"}) {
        // Emptied on each pass, so the toast checked below must come from this answer and not from
        // the one before.
        platform::toast().clearHistory();
        s->requestAnswer = bad;
        fb().FacebookGameRequest();
        ASSERT_FALSE(platform::toast().history().empty()) << bad;
        EXPECT_EQ(platform::toast().history().back(), FacebookManager::kInviteFailedToast) << bad;
    }
    EXPECT_FALSE(eng::Prefs::hasKey("1000006"));

    // A profile without its e-mail is saved up to there and never sent.
    s->answers["/me?fields=id,name,email"] = R"({"id":"1000001","name":"Asha"})";
    s->loggedIn = false;
    eng::Prefs::setString("email", "old@example.com");
    fb().FacebookLogin();
    // Frames run so that a registration, had one been started, could reach the server before its
    // hits are counted.
    frames(2);
    EXPECT_EQ(eng::Prefs::getString("playerName"), "Asha");
    // The name was stored before the missing field was met, and the older e-mail is left as it
    // was.
    EXPECT_EQ(eng::Prefs::getString("email"), "old@example.com");
    EXPECT_FALSE(log.contains("AddNewPlayer: is called"));
    EXPECT_EQ(hitsOf("POST /plumdropv1"), 0);
}

// A friends answer, an invitation answer or a saved friends list nested
// 100,000 levels deep is refused before anything uses it: nothing is saved
// or changed, and the game goes on.
TEST_F(FacebookTest, DeeplyNestedFriendsAnswersAndSavedListsAreRefused) {
    auto owned = std::make_unique<ScriptedSdk>();
    ScriptedSdk* s = owned.get();
    platform::setSocialSdk(std::move(owned));
    eng::Prefs::setString("friends", R"([{"id":"1000002"}])");
    startMenu();
    std::string deepFriends = R"({"friends":{"data":)";
    for (int i = 0; i < 100000; ++i) deepFriends += R"([{"id":)";
    deepFriends += "1";
    for (int i = 0; i < 100000; ++i) deepFriends += "}]";
    deepFriends += "}}";
    const std::string deepList = std::string(100000, '[') + std::string(100000, ']');
    std::string deepRequest = R"({"request":"9","to":)";
    for (int i = 0; i < 100000; ++i) deepRequest += R"({"a":)";
    deepRequest += "1" + std::string(100000, '}') + "}";

    for (const std::string& bad : {deepFriends, deepList}) {
        eng::LogCapture log;
        s->answers["me?fields=friends"] = bad;
        fb().GetFriends();
        EXPECT_TRUE(log.contains("Refused JSON in the friends list: nested deeper than 64 levels"));
        EXPECT_EQ(eng::Prefs::getString("friends"), R"([{"id":"1000002"}])");
    }

    platform::toast().clearHistory();
    s->requestAnswer = deepRequest;
    {
        eng::LogCapture log;
        fb().FacebookGameRequest();
        EXPECT_TRUE(log.contains("Refused JSON in the invitation answer"));
    }
    ASSERT_FALSE(platform::toast().history().empty());
    EXPECT_EQ(platform::toast().history().back(), FacebookManager::kInviteFailedToast);

    eng::Prefs::setString("friends", deepList);
    eng::Prefs::setInt("1000002", 1);
    eng::LogCapture log;
    fb().CheckForReward();
    EXPECT_TRUE(log.contains("Refused JSON in the saved friends list: nested deeper than 64 levels"));
    EXPECT_FALSE(fb().IsRewardFound);
    EXPECT_EQ(eng::Prefs::getInt("1000002"), 1);
}

}  // namespace
