// The social graph stand-in and the more-games list, on real loopback servers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <mutex>

#include "HttpRunner.h"
#include "MoreGamesService.h"
#include "ServerLog.h"
#include "SocialGraph.h"
#include "engine/Json.h"
#include "server/ServerTestSupport.h"

namespace {

using eng::Json;

// Each password is "pw-" and the id; Sam has none and cannot log in.
const char* kAccounts = R"({"accounts": [
  {"id": "1", "name": "Asha", "email": "asha@example.com", "password": "pw-1", "uses_game": false, "friends": ["2", "3"]},
  {"id": "2", "name": "Ravi", "email": "ravi@example.com", "password": "pw-2", "uses_game": false},
  {"id": "3", "name": "Vikram", "email": "vikram@example.com", "password": "pw-3", "uses_game": true},
  {"id": "4", "name": "Neha", "email": "neha@example.com", "password": "pw-4", "friends": ["2"]},
  {"id": "5", "name": "Sam", "email": "sam@example.com"}
]})";

// The stream is a temporary that closes at the end of the statement, so the new content is on disk
// before the caller changes the file's time or sends a request.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Fixture that gives each test its own folder, accounts file, graph and HTTP server. Tests send
// real requests through client(), and read graph_ directly for what the answers don't show, such
// as the token count.
class SocialStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        rserver::setLogQuiet(true);
        dir_ = servertest::makeTempDir("rummy-social");
        file_ = dir_ / "social.json";
        // The file has to exist before restart(), which loads it and asserts that the load
        // succeeded.
        writeFile(file_, kAccounts);
        restart({});
    }
    // A stand-in with these options (the clock is the test's).
    void restart(rserver::SocialGraph::Options o) {
        // Stops the running server before graph_ is reassigned below, because that destroys the
        // graph whose routes the server was given. On the call from SetUp there is no runner yet.
        if (runner_) runner_->stop();
        runner_ = std::make_unique<rserver::HttpRunner>(4);
        // Replaces whatever clock the options carried. Time stands still at base_ until a test
        // raises offset_, so expiry can be tested without sleeping.
        o.now = [this] { return base_ + std::chrono::seconds(offset_.load()); };
        // Kept so that login() can check expires_in against the options in force, also after a
        // restart with another lifetime.
        tokenSeconds_ = static_cast<int>(o.tokenSeconds);
        graph_ = std::make_unique<rserver::SocialGraph>(file_, o);
        std::string error;
        // A failed assertion here returns from restart() only. After a failure in SetUp the test
        // body is skipped, but a test that calls restart() itself goes on to its next line.
        ASSERT_TRUE(graph_->load(error)) << error;
        graph_->install(runner_->server());
        // Port 0 lets the system pick a free port, so a restart usually changes port_ and
        // addresses built earlier no longer hold.
        port_ = runner_->start("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
    }
    // The server stops before its folder is removed. The error_code overload keeps a failed
    // removal from throwing out of the teardown.
    void TearDown() override {
        runner_->stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Makes a new client for each call, so none holds on to the port of a server that restart()
    // has replaced.
    httplib::Client client() { return httplib::Client("127.0.0.1", port_); }

    // The permissions are pasted in as raw JSON, so pass a whole array such as ["public_profile"].
    // The id and password are put between quotes without escaping and must not contain quotes or
    // backslashes.
    httplib::Result postLogin(const std::string& id, const std::string& password, const std::string& permissions,
                              const char* type = "application/json") {
        return client().Post("/login",
                             R"({"id":")" + id + R"(","password":")" + password + R"(","permissions":)" + permissions + "}",
                             type);
    }

    // Logs in with the password derived from the id ("4" gives "pw-4"), so it works for accounts 1
    // to 4 but not for Sam. It asks for "publish" on purpose, to see it declined while the other
    // three are granted. Logging in also marks the account as using the game, which changes the
    // friend lists other accounts see.
    std::string login(const std::string& id) {
        auto r = postLogin(id, "pw-" + id, R"(["public_profile","email","user_friends","publish"])");
        EXPECT_TRUE(r && r->status == 200);
        auto j = Json::parse(r->body);
        EXPECT_EQ(j["user_id"], id);
        EXPECT_EQ(j["expires_in"], tokenSeconds_);
        EXPECT_EQ(j["granted_permissions"], Json({"public_profile", "email", "user_friends"}));
        EXPECT_EQ(j["declined_permissions"], Json({"publish"}));
        return j["access_token"].get<std::string>();
    }

    // GET with the token; (status, parsed body).
    std::pair<int, Json> get(const std::string& path, const std::string& token) {
        httplib::Headers h;
        // An empty token sends no Authorization header at all, which is how tests make an
        // anonymous request.
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        auto r = client().Get(path.c_str(), h);
        EXPECT_TRUE(r) << path;
        // Status 0 stands for no answer, so a comparison with an expected HTTP status fails
        // instead of reading an empty result.
        if (!r) return {0, Json()};
        // Parsing without exceptions turns a body that is not JSON into a discarded value, so the
        // caller's comparison fails rather than the test being aborted by a throw.
        return {r->status, Json::parse(r->body, nullptr, false)};
    }

    std::filesystem::path dir_, file_;
    std::unique_ptr<rserver::HttpRunner> runner_;
    std::unique_ptr<rserver::SocialGraph> graph_;
    int port_ = 0;
    std::chrono::steady_clock::time_point base_ = std::chrono::steady_clock::now();
    // Atomic because the test thread changes it while the server's threads may read it through the
    // clock.
    std::atomic<long long> offset_{0};  // seconds the test's clock has moved on
    int tokenSeconds_ = 0;
};

TEST_F(SocialStandIn, TheGraphAnswersTheGamesRequestsInItsShapes) {
    // The account list is open to callers without a token. Comparing parsed values makes spacing
    // irrelevant, but the order of the accounts still counts.
    auto accounts = get("/accounts", "");
    EXPECT_EQ(accounts.second, Json::parse(R"([{"id":"1","name":"Asha"},{"id":"2","name":"Ravi"},
                                               {"id":"3","name":"Vikram"},{"id":"4","name":"Neha"},
                                               {"id":"5","name":"Sam"}])"));
    const std::string token = login("1");
    EXPECT_EQ(token.size(), 40u);

    EXPECT_EQ(get("/me?fields=id,name,email", token).second,
              Json::parse(R"({"id":"1","name":"Asha","email":"asha@example.com"})"));
    // Friends who use the game; the list goes both ways (Neha named Ravi, not Asha).
    EXPECT_EQ(get("/me?fields=friends", token).second,
              Json::parse(R"({"friends":{"data":[{"name":"Vikram","id":"3"}],"summary":{"total_count":2}},"id":"1"})"));
    // The complement of the list above: Asha has two friends, hence total_count 2. Vikram uses the
    // game and is in "data", while Ravi does not and is offered here.
    EXPECT_EQ(get("/me/invitable_friends", token).second, Json::parse(R"({"data":[{"id":"2","name":"Ravi"}]})"));
    EXPECT_EQ(get("/2", token).second, Json::parse(R"({"id":"2","name":"Ravi"})"));
    // A field the caller may not see is left out of the answer, unlike the unknown field below,
    // which makes the whole request fail.
    EXPECT_EQ(get("/2?fields=email", token).second, Json::parse(R"({"id":"2"})")) << "only one's own e-mail";

    auto missing = get("/77", token);
    EXPECT_EQ(missing.first, 404);
    EXPECT_EQ(missing.second["error"]["type"], "GraphMethodException");
    auto badField = get("/me?fields=birthday", token);
    EXPECT_EQ(badField.first, 400);
    EXPECT_EQ(badField.second["error"]["code"], 100);

    auto pic = client().Get("/2/picture?type=square&height=128&width=128");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
    // A PNG starts with an 8-byte signature, then the header chunk's length and type (4 bytes
    // each), then width at offset 16 and height at offset 20. More than 24 bytes therefore makes
    // the reads below valid.
    ASSERT_GT(pic->body.size(), 24u);
    // Byte 0 of the signature is not a letter, so the name starts at offset 1.
    EXPECT_EQ(pic->body.substr(1, 3), "PNG");
    // Reads a big-endian 32-bit number. The casts matter where char is signed: 128 is stored as 0,
    // 0, 0, 0x80, and without them the last byte would extend to a negative number.
    const auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(pic->body[at]) << 24) | (static_cast<unsigned char>(pic->body[at + 1]) << 16) |
               (static_cast<unsigned char>(pic->body[at + 2]) << 8) | static_cast<unsigned char>(pic->body[at + 3]);
    };
    EXPECT_EQ(be32(16), 128);
    EXPECT_EQ(be32(20), 128);
    EXPECT_EQ(client().Get("/2/picture?width=big")->status, 400);
}

TEST_F(SocialStandIn, RequestsNeedAValidTokenAndAreRecordedWithoutIt) {
    auto anonymous = get("/me?fields=id", "");
    EXPECT_EQ(anonymous.first, 400);
    EXPECT_EQ(anonymous.second["error"]["type"], "OAuthException");
    EXPECT_EQ(get("/me", "not-a-token").first, 400);

    const std::string token = login("1");
    EXPECT_EQ(get("/me?access_token=" + token, "").first, 200) << "the token may also come as a parameter";
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    EXPECT_EQ(client().Post("/logout", auth, "", "application/json")->status, 200);
    EXPECT_EQ(get("/me", token).first, 400) << "a logged-out token is dead";

    const auto recorded = graph_->requests();
    // Six requests were made so far: two refused ones, the login, the one with the token as a
    // parameter, the logout and the last one. The assertion also guards back() against an empty
    // list.
    ASSERT_GE(recorded.size(), 6u);
    EXPECT_EQ(recorded.back().path, "/me");
    EXPECT_EQ(recorded.back().user, "") << "made with the dead token";
    bool withUser = false;
    for (const auto& r : recorded) {
        EXPECT_EQ(r.query.find(token), std::string::npos);
        // Not even the parameter's name may remain, so the query has to be recorded with the whole
        // parameter removed, not with its value masked.
        EXPECT_EQ(r.query.find("access_token"), std::string::npos);
        withUser |= r.user == "1";
    }
    EXPECT_TRUE(withUser);
}

TEST_F(SocialStandIn, AFriendJoinsTheGameWhenTheFileSaysSoOrWhenTheyLogIn) {
    const std::string token = login("1");
    std::string changed = kAccounts;
    // Matches with the closing brace, 19 characters in all. Asha's entry comes first but has a
    // comma after false, so the first match is Ravi's.
    changed.replace(changed.find(R"("uses_game": false})"), 19, R"("uses_game": true})");
    writeFile(file_, changed);
    // Moves the time ahead so the change shows even when both writes fall within one tick of the
    // file system's clock.
    std::filesystem::last_write_time(file_, std::filesystem::last_write_time(file_) + std::chrono::seconds(2));
    auto friends = get("/me?fields=friends", token).second["friends"]["data"];
    EXPECT_EQ(friends, Json::parse(R"([{"name":"Ravi","id":"2"},{"name":"Vikram","id":"3"}])"));

    // A broken file keeps the accounts read before.
    writeFile(file_, "{not json");
    // Writing reset the time to the present, behind the 2 seconds added before. Adding 4 puts it
    // past that: with writes near second 100, the earlier version is dated 102 and this one 104.
    std::filesystem::last_write_time(file_, std::filesystem::last_write_time(file_) + std::chrono::seconds(4));
    EXPECT_EQ(get("/me?fields=friends", token).second["friends"]["data"].size(), 2u);

    // Neha logs in: she uses the game from then on, for Ravi among others.
    login("4");
    // Ravi's own entry names no friends; his list comes from Asha and Neha naming him. Asha's
    // entry still says she does not use the game, so she appears because of her login, and that
    // mark has outlived the reload of the file.
    const std::string ravi = login("2");
    EXPECT_EQ(get("/me?fields=friends", ravi).second["friends"]["data"],
              Json::parse(R"([{"name":"Asha","id":"1"},{"name":"Neha","id":"4"}])"));
}

TEST_F(SocialStandIn, GameRequestsGoOnlyToFriends) {
    const std::string token = login("1");
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    auto bad = client().Post("/me/apprequests", auth, R"({"to":["4"],"message":"hi"})", "application/json");
    EXPECT_EQ(bad->status, 400) << "Neha is no friend of Asha";
    EXPECT_EQ(client().Post("/me/apprequests", auth, R"({"to":[]})", "application/json")->status, 400);
    EXPECT_EQ(client().Post("/me/apprequests", R"({"to":["2"]})", "application/json")->status, 400) << "no token";
    auto ok = client().Post("/me/apprequests", auth, R"({"to":["2","3"],"message":"Play!","title":"Invite"})",
                            "application/json");
    ASSERT_EQ(ok->status, 200);
    // The number is 1 although three posts were refused before, so refused requests use up no
    // number. Recipients may be friends with the game (Vikram) or without it (Ravi).
    EXPECT_EQ(Json::parse(ok->body), Json::parse(R"({"request":"1","to":["2","3"]})"));
    ASSERT_EQ(graph_->appRequests().size(), 1u);
    EXPECT_EQ(graph_->appRequests()[0].message, "Play!");
}

TEST_F(SocialStandIn, ALoginNeedsTheAccountsOwnPassword) {
    // Covers another account's password, an empty one, wrong case and a trailing space. Sam's rows
    // check that an account without a password matches neither an empty one nor the usual pattern,
    // and id 9 does not exist.
    const struct {
        const char* id;
        const char* password;
        int status;
    } cases[] = {{"1", "pw-1", 200}, {"1", "pw-2", 400}, {"1", "", 400},      {"1", "PW-1", 400},
                 {"1", "pw-1 ", 400}, {"5", "", 400},    {"5", "pw-5", 400}, {"9", "pw-9", 400}};
    for (const auto& c : cases) {
        auto r = postLogin(c.id, c.password, R"(["public_profile"])");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.id << " " << c.password;
        if (c.status != 200) {
            // The message is the same for an unknown id and a wrong password, so the answer does
            // not tell which ids exist.
            EXPECT_EQ(Json::parse(r->body)["error"]["message"], "The account or its password is wrong.");
            EXPECT_EQ(r->body.find("access_token"), std::string::npos);
        }
    }
    auto noPassword = client().Post("/login", R"({"id":"1"})", "application/json");
    EXPECT_EQ(noPassword->status, 400);
    // A login posted as a form or as text (a web page's cross-site post) is refused.
    EXPECT_EQ(postLogin("1", "pw-1", "[]", "text/plain")->status, 415);
    // The id and password are right in these posts, so the content type alone causes the refusal.
    EXPECT_EQ(postLogin("1", "pw-1", "[]", "application/x-www-form-urlencoded")->status, 415);
    // Out of all the logins above, only the first row succeeded, so the refused ones left no token
    // behind.
    EXPECT_EQ(graph_->tokenCount(), 1u);
}

TEST_F(SocialStandIn, TheEmailIsGivenOnlyWithItsPermission) {
    // Uses postLogin() because login() always asks for the e-mail permission.
    auto r = postLogin("1", "pw-1", R"(["public_profile","user_friends"])");
    ASSERT_EQ(r->status, 200);
    const std::string token = Json::parse(r->body)["access_token"].get<std::string>();
    EXPECT_EQ(get("/me?fields=id,name,email", token).second, Json::parse(R"({"id":"1","name":"Asha"})"));
    // Asking by one's own id follows the same rule as /me, so the permission cannot be bypassed
    // that way.
    EXPECT_EQ(get("/1?fields=email", token).second, Json::parse(R"({"id":"1"})"));
    const std::string withEmail = login("1");
    EXPECT_EQ(get("/me?fields=email", withEmail).second["email"], "asha@example.com");
    EXPECT_EQ(get("/2?fields=email", withEmail).second, Json::parse(R"({"id":"2"})")) << "never another's";
}

TEST_F(SocialStandIn, TokensExpireAndTheTableStaysBounded) {
    rserver::SocialGraph::Options o;
    o.tokenSeconds = 60;
    o.tokensPerAccount = 3;
    o.maxTokens = 5;
    restart(o);
    std::vector<std::string> asha;
    for (int i = 0; i < 5; ++i) asha.push_back(login("1"));
    EXPECT_EQ(graph_->tokenCount(), 3u) << "an account keeps its newest tokens";
    for (int i = 0; i < 5; ++i) {
        auto [status, body] = get("/me", asha[i]);
        // With five logins and three tokens per account, tokens 0 and 1 were pushed out, while 2,
        // 3 and 4 still work.
        EXPECT_EQ(status, i < 2 ? 400 : 200) << i;
        if (i < 2) {
            EXPECT_EQ(body["error"]["code"], 190);
        }
    }
    // Other accounts share the table; it never holds more than its size.
    for (const char* id : {"2", "3", "4", "2", "3", "4"}) {
        login(id);
        // Asha's three tokens plus one each for Ravi and Vikram fill the five places, so Neha's
        // first login is already the one that needs room made for it.
        EXPECT_LE(graph_->tokenCount(), 5u);
    }
    const std::string fresh = login("4");
    EXPECT_EQ(get("/me", fresh).first, 200) << "the newest token always fits";

    // One second past the 60-second lifetime. The clock has not moved before this, so every token
    // issued so far expires together.
    offset_ += 61;
    auto [status, body] = get("/me", fresh);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(body["error"]["code"], 190);
    EXPECT_EQ(body["error"]["message"], "Error validating access token: Session has expired.");
    // The first use after expiry reports the expiry and removes the token; from then on it is as
    // unknown as one never issued.
    EXPECT_EQ(get("/me", fresh).second["error"]["message"], "Invalid OAuth access token.") << "dropped when found expired";
    login("1");
    EXPECT_EQ(graph_->tokenCount(), 1u) << "a full table sweeps out the expired tokens";
}

TEST_F(SocialStandIn, TheRequestListNeedsTheAdminKeySetAtStart) {
    EXPECT_EQ(client().Get("/__requests")->status, 404) << "off without a key";
    rserver::SocialGraph::Options o;
    o.adminKey = "an-admin-key-of-the-test";
    restart(o);
    const std::string token = login("1");
    get("/me", token);
    EXPECT_EQ(client().Get("/__requests")->status, 403);
    // The key without its last character, so a comparison that accepted a prefix would fail here.
    EXPECT_EQ(client().Get("/__requests", {{"X-Admin-Key", "an-admin-key-of-the-tes"}})->status, 403);
    EXPECT_EQ(client().Get("/__requests", {{"Authorization", "Bearer " + token}})->status, 403) << "no player's token";
    auto listed = client().Get("/__requests", {{"X-Admin-Key", "an-admin-key-of-the-test"}});
    ASSERT_EQ(listed->status, 200);
    // Shows that the list has content for Asha's token; without it, the two checks for absent
    // secrets below would pass on an empty list.
    EXPECT_NE(listed->body.find(R"("user":"1")"), std::string::npos);
    EXPECT_EQ(listed->body.find(token), std::string::npos) << "tokens are never recorded";
    EXPECT_EQ(listed->body.find("pw-1"), std::string::npos) << "nor passwords";
}

TEST(SocialStandInFile, AccountsFilesThatCannotBeUsedAreRefused) {
    const auto dir = servertest::makeTempDir("rummy-social");
    const struct {
        const char* text;
        const char* why;
    } cases[] = {{"[]", "array \"accounts\""},
                 {R"({"accounts":[{"id":"1"}]})", "\"id\" and \"name\""},
                 {R"({"accounts":[{"id":"1/2","name":"A"}]})", "cannot be part of a path"},
                 {R"({"accounts":[{"id":"1","name":"A"},{"id":"1","name":"B"}]})", "listed twice"},
                 {R"({"accounts":[{"id":"1","name":"A","password":""}]})", "password"},
                 {R"({"accounts":[{"id":"1","name":"A","password":7}]})", "password"}};
    // Each case is loaded by a graph of its own, without a server. An empty password is refused
    // while a missing one is allowed, as Sam's entry shows; an id with a slash would break paths
    // such as /2/picture.
    for (const auto& c : cases) {
        writeFile(dir / "s.json", c.text);
        rserver::SocialGraph g(dir / "s.json");
        std::string error;
        EXPECT_FALSE(g.load(error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    rserver::SocialGraph none(dir / "missing.json");
    std::string error;
    EXPECT_FALSE(none.load(error));
    std::filesystem::remove_all(dir);
}

// ---- more games ----

TEST(MoreGamesList, IconAddressesOnTheServerBecomeAbsoluteAndIconsAreDrawn) {
    std::string error;
    auto doc = rserver::moreGamesDocument(
        R"({"Sheet1":[{"App_Name":"A","Package_Name":"com.a","Image":"/icons/a.png"},
                      {"App_Name":"B","Package_Name":"com.b","Image":"https://cdn.example.com/b.png"}],"Other":1})",
        "http://127.0.0.1:3333", error);
    ASSERT_TRUE(doc) << error;
    // Compared as text, so this also fixes the key order and compact form, and that keys other
    // than "Sheet1" pass through unchanged.
    EXPECT_EQ(*doc, R"({"Sheet1":[{"App_Name":"A","Package_Name":"com.a","Image":"http://127.0.0.1:3333/icons/a.png"},)"
                    R"({"App_Name":"B","Package_Name":"com.b","Image":"https://cdn.example.com/b.png"}],"Other":1})");
    EXPECT_FALSE(rserver::moreGamesDocument("[]", "http://x", error));
    // "Sheet1" has to be an array; an object under that name is refused like a document that is
    // not an object.
    EXPECT_FALSE(rserver::moreGamesDocument(R"({"Sheet1":{}})", "http://x", error));

    rserver::setLogQuiet(true);
    const auto dir = servertest::makeTempDir("rummy-more");
    writeFile(dir / "more.json", R"({"Sheet1":[]})");
    rserver::HttpRunner runner(2);
    rserver::installMoreGamesRoutes(runner.server(), {(dir / "more.json").string(), "http://127.0.0.1:1"});
    const int port = runner.start("127.0.0.1", 0);
    httplib::Client c("127.0.0.1", port);
    EXPECT_EQ(c.Get("/moregames.json")->body, R"({"Sheet1":[]})");
    auto icon = c.Get("/icons/ludo-party.png?size=64");
    ASSERT_EQ(icon->status, 200);
    EXPECT_EQ(icon->body.substr(1, 3), "PNG");
    EXPECT_EQ(c.Get("/icons/Ludo.png")->status, 404) << "icon names are ours: lower case only";
    EXPECT_EQ(c.Get("/icons/a.b.png")->status, 404);
    // A size out of range is a bad request (400), whereas a name that breaks the rules is simply
    // not found (404).
    EXPECT_EQ(c.Get("/icons/a.png?size=9999")->status, 400);
    writeFile(dir / "more.json", "broken");
    // The file was good when the routes were installed and at the first request, so this failure
    // shows that it is read again later.
    EXPECT_EQ(c.Get("/moregames.json")->status, 500);
    runner.stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
