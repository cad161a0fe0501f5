// The social graph stand-in and the more-games list, on real loopback servers.
#include <gtest/gtest.h>
#include <httplib.h>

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

// Runs the social graph and the more-games routes on HTTP servers inside the test process and
// checks their answers through a real client. The fixture writes the accounts below to a temporary
// file, loads them into a graph, installs its routes and starts the server on a free port. Tests
// then log in for a token, send it along with their requests and compare the parsed answers, or
// read the graph's own records directly. Two tests outside the fixture cover account files that
// are refused and the more-games document with its icons.
const char* kAccounts = R"({"accounts": [
  {"id": "1", "name": "Asha", "email": "asha@example.com", "uses_game": false, "friends": ["2", "3"]},
  {"id": "2", "name": "Ravi", "email": "ravi@example.com", "uses_game": false},
  {"id": "3", "name": "Vikram", "email": "vikram@example.com", "uses_game": true},
  {"id": "4", "name": "Neha", "email": "neha@example.com", "friends": ["2"]}
]})";

// The stream is a temporary, so it is closed and flushed when the statement ends; a request sent
// right after the call reads the whole new text.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

class SocialStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        rserver::setLogQuiet(true);
        dir_ = servertest::makeTempDir("rummy-social");
        file_ = dir_ / "social.json";
        writeFile(file_, kAccounts);
        graph_ = std::make_unique<rserver::SocialGraph>(file_);
        std::string error;
        // A fatal failure here makes googletest skip the test body but still run TearDown, so the
        // temporary folder is removed either way.
        ASSERT_TRUE(graph_->load(error)) << error;
        graph_->install(runner_.server());
        // Port 0 lets the system pick a free port, and start() returns the one it got. The routes
        // are installed before this, so the first request already finds them.
        port_ = runner_.start("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        // The server stops first, while the graph behind its routes and the folder with its file
        // still exist.
        runner_.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A new client for each call, so nothing but the token ties one request to the next.
    httplib::Client client() { return httplib::Client("127.0.0.1", port_); }

    // Logs in over HTTP and returns the access token. It asks for four permissions and expects
    // three granted and "publish" declined. The id is pasted into the JSON as it is, so it must
    // need no escaping.
    std::string login(const std::string& id) {
        auto r = client().Post("/login", R"({"id":")" + id + R"(","permissions":["public_profile","email","user_friends","publish"]})",
                               "application/json");
        EXPECT_TRUE(r && r->status == 200);
        auto j = Json::parse(r->body);
        EXPECT_EQ(j["user_id"], id);
        EXPECT_EQ(j["granted_permissions"], Json({"public_profile", "email", "user_friends"}));
        EXPECT_EQ(j["declined_permissions"], Json({"publish"}));
        return j["access_token"].get<std::string>();
    }

    // GET with the token; (status, parsed body).
    std::pair<int, Json> get(const std::string& path, const std::string& token) {
        httplib::Headers h;
        // An empty token sends no Authorization header at all, which is how the tests make
        // anonymous requests.
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        auto r = client().Get(path.c_str(), h);
        EXPECT_TRUE(r) << path;
        if (!r) return {0, Json()};
        // With exceptions off, a body that is not JSON gives a discarded value instead of
        // throwing, so the caller can still check the status.
        return {r->status, Json::parse(r->body, nullptr, false)};
    }

    std::filesystem::path dir_, file_;
    std::unique_ptr<rserver::SocialGraph> graph_;
    rserver::HttpRunner runner_{4};
    int port_ = 0;
};

TEST_F(SocialStandIn, TheGraphAnswersTheGamesRequestsInItsShapes) {
    auto accounts = get("/accounts", "");
    EXPECT_EQ(accounts.second, Json::parse(R"([{"id":"1","name":"Asha"},{"id":"2","name":"Ravi"},
                                               {"id":"3","name":"Vikram"},{"id":"4","name":"Neha"}])"));
    const std::string token = login("1");
    EXPECT_EQ(token.size(), 40u);

    EXPECT_EQ(get("/me?fields=id,name,email", token).second,
              Json::parse(R"({"id":"1","name":"Asha","email":"asha@example.com"})"));
    // Friends who use the game; the list goes both ways (Neha named Ravi, not Asha).
    EXPECT_EQ(get("/me?fields=friends", token).second,
              Json::parse(R"({"friends":{"data":[{"name":"Vikram","id":"3"}],"summary":{"total_count":2}},"id":"1"})"));
    // The counterpart of the friends list: of Asha's two friends, Ravi does not use the game and
    // can be invited, while Vikram already plays and is left out.
    EXPECT_EQ(get("/me/invitable_friends", token).second, Json::parse(R"({"data":[{"id":"2","name":"Ravi"}]})"));
    EXPECT_EQ(get("/2", token).second, Json::parse(R"({"id":"2","name":"Ravi"})"));
    EXPECT_EQ(get("/2?fields=email", token).second, Json::parse(R"({"id":"2"})")) << "only one's own e-mail";

    auto missing = get("/77", token);
    EXPECT_EQ(missing.first, 404);
    EXPECT_EQ(missing.second["error"]["type"], "GraphMethodException");
    // An unknown field is an error with code 100, unlike the e-mail of another account above,
    // which is just left out of the answer.
    auto badField = get("/me?fields=birthday", token);
    EXPECT_EQ(badField.first, 400);
    EXPECT_EQ(badField.second["error"]["code"], 100);

    auto pic = client().Get("/2/picture?type=square&height=128&width=128");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
    // A PNG has 8 signature bytes, then 8 bytes of chunk length and type, then width and height in
    // bytes 16 to 23. The size is checked first because be32 reads up to byte 23.
    ASSERT_GT(pic->body.size(), 24u);
    EXPECT_EQ(pic->body.substr(1, 3), "PNG");
    // Reads four bytes, highest first. The cast to unsigned char matters where char is signed: 128
    // is stored as 00 00 00 80, and the last byte would otherwise count as -128.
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
    // Six requests have gone out by now: two refused ones, the login, the token as a parameter,
    // the logout and the one with the dead token.
    ASSERT_GE(recorded.size(), 6u);
    EXPECT_EQ(recorded.back().path, "/me");
    EXPECT_EQ(recorded.back().user, "") << "made with the dead token";
    bool withUser = false;
    // One of these requests carried the token in its query, so the loop shows that both the value
    // and the parameter name are taken out before recording.
    for (const auto& r : recorded) {
        EXPECT_EQ(r.query.find(token), std::string::npos);
        EXPECT_EQ(r.query.find("access_token"), std::string::npos);
        withUser |= r.user == "1";
    }
    EXPECT_TRUE(withUser);
    auto listed = client().Get("/__requests");
    EXPECT_EQ(listed->body.find(token), std::string::npos);
}

TEST_F(SocialStandIn, AFriendJoinsTheGameWhenTheFileSaysSoOrWhenTheyLogIn) {
    const std::string token = login("1");
    std::string changed = kAccounts;
    // Asha's line has a comma after false, so the first match with a closing brace is Ravi's. The
    // 19 characters are exactly the length of the searched text.
    changed.replace(changed.find(R"("uses_game": false})"), 19, R"("uses_game": true})");
    writeFile(file_, changed);
    // Both writes may fall within one tick of the file system's clock; moving the time ahead gives
    // the changed file a time that surely differs.
    std::filesystem::last_write_time(file_, std::filesystem::last_write_time(file_) + std::chrono::seconds(2));
    auto friends = get("/me?fields=friends", token).second["friends"]["data"];
    EXPECT_EQ(friends, Json::parse(R"([{"name":"Ravi","id":"2"},{"name":"Vikram","id":"3"}])"));

    // A broken file keeps the accounts read before.
    writeFile(file_, "{not json");
    // Four seconds, because the time set before was already about two seconds ahead.
    std::filesystem::last_write_time(file_, std::filesystem::last_write_time(file_) + std::chrono::seconds(4));
    EXPECT_EQ(get("/me?fields=friends", token).second["friends"]["data"].size(), 2u);

    // Neha logs in: she uses the game from then on, for Ravi among others.
    login("4");
    const std::string ravi = login("2");
    // Ravi has no friends list of his own; both names come from the lists of Asha and Neha. Asha
    // appears although the file says she does not play, because she logged in at the start.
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
    // The accepted request gets number 1, so the three refused before it used up no number. Ravi,
    // who does not play, and Vikram, who does, are both allowed.
    EXPECT_EQ(Json::parse(ok->body), Json::parse(R"({"request":"1","to":["2","3"]})"));
    ASSERT_EQ(graph_->appRequests().size(), 1u);
    EXPECT_EQ(graph_->appRequests()[0].message, "Play!");
}

TEST(SocialStandInFile, AccountsFilesThatCannotBeUsedAreRefused) {
    const auto dir = servertest::makeTempDir("rummy-social");
    // Each row pairs the text of a file with a part of the message that load() must give for it.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {{"[]", "array \"accounts\""},
                 {R"({"accounts":[{"id":"1"}]})", "\"id\" and \"name\""},
                 {R"({"accounts":[{"id":"1/2","name":"A"}]})", "cannot be part of a path"},
                 {R"({"accounts":[{"id":"1","name":"A"},{"id":"1","name":"B"}]})", "listed twice"}};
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
    // Compared as text, not as parsed JSON, so the order of the keys and the unrelated member
    // "Other" must survive too. Just the address that starts with a slash gets the server's
    // address in front.
    EXPECT_EQ(*doc, R"({"Sheet1":[{"App_Name":"A","Package_Name":"com.a","Image":"http://127.0.0.1:3333/icons/a.png"},)"
                    R"({"App_Name":"B","Package_Name":"com.b","Image":"https://cdn.example.com/b.png"}],"Other":1})");
    EXPECT_FALSE(rserver::moreGamesDocument("[]", "http://x", error));
    EXPECT_FALSE(rserver::moreGamesDocument(R"({"Sheet1":{}})", "http://x", error));

    rserver::setLogQuiet(true);
    const auto dir = servertest::makeTempDir("rummy-more");
    writeFile(dir / "more.json", R"({"Sheet1":[]})");
    rserver::HttpRunner runner(2);
    rserver::installMoreGamesRoutes(runner.server(), {(dir / "more.json").string(), "http://127.0.0.1:1"});
    const int port = runner.start("127.0.0.1", 0);
    httplib::Client c("127.0.0.1", port);
    EXPECT_EQ(c.Get("/moregames.json")->body, R"({"Sheet1":[]})");
    // The folder holds nothing but more.json, so this picture is made by the route and not read
    // from a file there.
    auto icon = c.Get("/icons/ludo-party.png?size=64");
    ASSERT_EQ(icon->status, 200);
    EXPECT_EQ(icon->body.substr(1, 3), "PNG");
    EXPECT_EQ(c.Get("/icons/Ludo.png")->status, 404) << "icon names are ours: lower case only";
    EXPECT_EQ(c.Get("/icons/a.b.png")->status, 404);
    EXPECT_EQ(c.Get("/icons/a.png?size=9999")->status, 400);
    writeFile(dir / "more.json", "broken");
    // The list is read again on request: a file broken after the start gives an error, where the
    // social graph would keep its earlier accounts.
    EXPECT_EQ(c.Get("/moregames.json")->status, 500);
    runner.stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
