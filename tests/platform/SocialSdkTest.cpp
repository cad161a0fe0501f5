// The desktop social SDK against a loopback graph that answers as the test
// tells it: what it makes of good and of malformed answers, its panels, and
// where the access token may go (only into the Authorization header).
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>

#include "engine/ImageCodec.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/LocalSocialSdk.h"
#include "platform/PlatformTestSupport.h"
#include "shell/ShellTestSupport.h"

namespace {

using platform::LocalSocialSdk;
using platform::SocialResult;

// Runs a LocalSocialSdk against an HTTP server inside the test process and checks what comes back
// through its callbacks, its panels, its requests and the log. The fixture keeps a table from
// route to status and body; a test changes an entry, starts an SDK call, then runs frames until
// the callback has filled an optional result. The server answers on threads of its own, so the
// reply table and the recorded requests sit behind one mutex. Most calls need a login first, which
// the login() helper performs by working the panel as a player would.
constexpr const char* kToken = "secret-token-3f9a";
constexpr const char* kPassword = "pass-7c1e";

class SocialSdkTest : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        shelltest::addHttpPumpOnce();
        // One request per connection, so no idle kept-alive connection holds a server thread when
        // TearDown() stops the server.
        server_.set_keep_alive_max_count(1);
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            // This handler runs on the server's threads while the test thread swaps replies and
            // reads the records.
            std::lock_guard lock(m_);
            // req.path leaves out the query, so "/me?fields=id,name" is recorded as "GET /me
            // Bearer ..." and is looked up under "GET /me". Without an Authorization header the
            // entry ends in a blank.
            seen_.push_back(req.method + " " + req.path + " " + req.get_header_value("Authorization"));
            if (req.path == "/login") loginBodies_.push_back(req.body);
            auto it = replies_.find(req.method + " " + req.path);
            // A route without a reply gets an empty 404, so a test must call reply() for each path
            // it expects to succeed.
            if (it == replies_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, req.path.find("picture") != std::string::npos ? "image/png" : "application/json");
        };
        server_.Get(R"(/.*)", handle);
        server_.Post(R"(/.*)", handle);
        // Binding comes before the thread starts, because the port the system picks has to be
        // known for the setting below.
        const int port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
        // Set before the SDK is built, so the address is in place whenever the SDK reads it.
        platform::setSetting("social_url", "http://127.0.0.1:" + std::to_string(port) + "/");
        sdk_ = std::make_unique<LocalSocialSdk>();
        // Needs sdk_ to exist already, because resetReplies() also logs out through it.
        resetReplies();
        // The callback gets false when the game is to be hidden, so covered_ holds the opposite of
        // its argument.
        sdk_->init(nullptr, [this](bool shown) { covered_ = !shown; });
    }
    void TearDown() override {
        // The order matters: the SDK goes first because its callback writes to this fixture. The
        // server must be stopped before the join, since its thread stays in listen_after_bind()
        // until then.
        sdk_.reset();
        eng::Http::shutdown();
        server_.stop();
        thread_.join();
        PlatformTest::TearDown();
    }
    // Restores the two login routes and ends any login. Other entries in replies_ stay as the test
    // left them.
    void resetReplies() {
        // The second name carries markup on purpose; the cancelling test looks for it unaltered on
        // the panel.
        reply("GET /accounts", 200, R"([{"id":"1","name":"Asha"},{"id":"2","name":"<color=red>Ravi</color>"}])");
        reply("POST /login", 200, std::string(R"({"access_token":")") + kToken + R"(","user_id":"1","granted_permissions":["email"]})");
        sdk_->logOut();
    }
    // The key is method, blank and path without the query, such as "GET /me". A second call for
    // the same route replaces the first, which lets a test lay a bad answer over a good one.
    void reply(const std::string& what, int status, std::string body) {
        std::lock_guard lock(m_);
        replies_[what] = {status, std::move(body)};
    }
    // Runs one SDK call to its answer.
    SocialResult await(const std::function<void(platform::SocialSdk::Callback)>& call) {
        std::optional<SocialResult> got;
        call([&](const SocialResult& r) { got = r; });
        // Frames have to run for the answer to arrive. If it doesn't, the expectation fails but
        // the test goes on with a default result.
        EXPECT_TRUE(shelltest::framesUntil([&] { return got.has_value(); }));
        return got.value_or(SocialResult{});
    }
    // Logs in through the panel and returns the final result. It suits logins that end: after a
    // refusal that asks for the password again, got stays empty and the last wait fails.
    SocialResult login(const std::string& id = "1") {
        std::optional<SocialResult> got;
        sdk_->logInWithReadPermissions({"public_profile", "email"}, [&](const SocialResult& r) { got = r; });
        // Two ways out: a bad accounts answer fills got before anything is listed, while a good
        // one fills the list and the panel still has to be worked.
        EXPECT_TRUE(shelltest::framesUntil([&] { return got || !sdk_->listedIds().empty(); }));
        if (!got) {
            EXPECT_TRUE(covered_) << "the login panel covers the game";
            EXPECT_TRUE(sdk_->chooseAccount(id));
            EXPECT_TRUE(sdk_->passwordAsked());
            EXPECT_TRUE(sdk_->enterPassword(kPassword));
            EXPECT_TRUE(shelltest::framesUntil([&] { return got.has_value(); }));
        }
        return got.value_or(SocialResult{});
    }

    httplib::Server server_;
    std::thread thread_;
    // Guards replies_, seen_ and loginBodies_, which the server's threads share with the test.
    std::mutex m_;
    std::map<std::string, std::pair<int, std::string>> replies_;
    std::vector<std::string> seen_;
    std::vector<std::string> loginBodies_;
    std::unique_ptr<LocalSocialSdk> sdk_;
    // True while the SDK has the game hidden behind a panel.
    bool covered_ = false;
};

TEST_F(SocialSdkTest, InitialisingAnswersLaterNeverInsideTheCall) {
    LocalSocialSdk other;
    bool done = false;
    // isInitialized() is already true when init() returns; the callback follows in the next frame.
    // Game code may therefore finish its own setup after calling init().
    other.init([&] { done = true; }, nullptr);
    EXPECT_FALSE(done);
    EXPECT_TRUE(other.isInitialized());
    frame();
    EXPECT_TRUE(done);
    EXPECT_FALSE(other.isLoggedIn());
}

TEST_F(SocialSdkTest, LoginKeepsTheTokenToItselfAndSendsItOnlyAsAHeader) {
    // Captures from before the login, so the log check further down covers the login as well as
    // the graph call.
    eng::LogCapture log;
    const SocialResult r = login();
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(covered_);
    EXPECT_TRUE(sdk_->isLoggedIn());
    EXPECT_EQ(sdk_->userId(), "1");
    EXPECT_EQ(r.rawResult.find(kToken), std::string::npos) << "the game never sees the token";
    EXPECT_EQ((*r.resultDictionary)["user_id"], "1");

    reply("GET /me", 200, R"({"id":"1","name":"Asha"})");
    // Written with a leading slash here and without one below; both forms are acceptable queries.
    const SocialResult me = await([&](auto cb) { sdk_->api("/me?fields=id,name", cb); });
    EXPECT_EQ((*me.resultDictionary)["name"], "Asha");
    {
        std::lock_guard lock(m_);
        EXPECT_EQ(seen_.back(), std::string("GET /me Bearer ") + kToken);
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;

    sdk_->logOut();
    EXPECT_FALSE(sdk_->isLoggedIn());
    // The query itself is fine, so the error can come from the missing login alone.
    const SocialResult after = await([&](auto cb) { sdk_->api("me", cb); });
    EXPECT_EQ(after.error, "not logged in");
}

TEST_F(SocialSdkTest, LoginAnswersThatCannotBeUsedFailTheLogin) {
    // Each row spoils one route and leaves the other good. In the second row the id is the number
    // 1 instead of the string "1", which is enough to make the list unreadable.
    const struct {
        const char* route;
        int status;
        const char* body;
        const char* error;
    } cases[] = {{"GET /accounts", 200, "not json", "unreadable"},
                 {"GET /accounts", 200, R"([{"id":1,"name":"A"}])", "unreadable"},
                 {"GET /accounts", 503, R"({"error":{"message":"down for a while"}})", "down for a while"},
                 {"POST /login", 200, R"({"user_id":"1"})", "no access token"},
                 {"POST /login", 200, R"({"access_token":"","user_id":"1"})", "no access token"},
                 {"POST /login", 503, R"({"error":{"message":"try later"}})", "try later"}};
    for (const auto& c : cases) {
        resetReplies();
        // Has to follow resetReplies(), which would otherwise put the good answer back over this
        // one.
        reply(c.route, c.status, c.body);
        const SocialResult r = login();
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.route << " " << c.body << " -> " << r.error;
        EXPECT_FALSE(sdk_->isLoggedIn()) << c.body;
        EXPECT_FALSE(sdk_->loginPanelShown());
        EXPECT_FALSE(covered_);
    }
    // Cancelling is no error, but no login either.
    resetReplies();
    std::optional<SocialResult> got;
    sdk_->logInWithReadPermissions({}, [&](const SocialResult& r) { got = r; });
    ASSERT_TRUE(shelltest::framesUntil([&] { return !sdk_->listedIds().empty(); }));
    // Names are shown as text, never read as markup.
    bool nameShown = false;
    for (auto* t : platform::overlayRoot()->getComponentsInChildren<eng::Text>())
        if (t->text == "<color=red>Ravi</color>") {
            nameShown = true;
            EXPECT_FALSE(t->richText);
        }
    EXPECT_TRUE(nameShown);
    // No frame runs between this and the check of got, so cancelling must call back before
    // cancelPanel() returns.
    EXPECT_TRUE(sdk_->cancelPanel());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->cancelled);
    EXPECT_TRUE(got->error.empty());
    EXPECT_FALSE(sdk_->isLoggedIn());
}

TEST_F(SocialSdkTest, TheLoginAsksForThePasswordMaskedAndAsksAgainWhenItIsRefused) {
    eng::LogCapture log;
    std::optional<SocialResult> got;
    sdk_->logInWithReadPermissions({"public_profile", "email"}, [&](const SocialResult& r) { got = r; });
    ASSERT_TRUE(shelltest::framesUntil([&] { return !sdk_->listedIds().empty(); }));
    EXPECT_FALSE(sdk_->passwordAsked());
    ASSERT_TRUE(sdk_->chooseAccount("1"));
    ASSERT_TRUE(sdk_->passwordAsked());
    // Once the password is asked for, the choice is fixed and a second one returns false.
    EXPECT_FALSE(sdk_->chooseAccount("2")) << "one account at a time";
    {
        std::lock_guard lock(m_);
        EXPECT_TRUE(loginBodies_.empty()) << "nothing is sent before the password";
    }

    // Typed, the field shows one bullet per character, never the text.
    eng::InputField* field = nullptr;
    for (auto* f : platform::overlayRoot()->getComponentsInChildren<eng::InputField>()) field = f;
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->focused()) << "the field takes the keyboard";
    // Eight characters but nine bytes in UTF-8, as the umlaut takes two. Eight bullets show that
    // the mask counts characters, not bytes.
    field->setText("pässword");
    ASSERT_TRUE(field->textComponent);
    EXPECT_EQ(field->textComponent->text, "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");

    // A refused password: said on the panel, asked again; the panel stays.
    reply("POST /login", 400, R"({"error":{"message":"The account or its password is wrong.","code":1}})");
    ASSERT_TRUE(sdk_->enterPassword("wrong-one"));
    // The graph's message ends in a full stop and the panel's text does not. The text must also be
    // active, since a hidden component with the right words tells the player nothing.
    ASSERT_TRUE(shelltest::framesUntil([&] {
        for (auto* t : platform::overlayRoot()->getComponentsInChildren<eng::Text>())
            if (t->text == "The account or its password is wrong" && t->go().activeInHierarchy()) return true;
        return false;
    }));
    EXPECT_FALSE(got) << "the player may try again";
    EXPECT_TRUE(sdk_->passwordAsked());
    EXPECT_EQ(field->text, "") << "a sent password leaves the field";

    // This logs out too, while the panel is still open; the panel must survive that and accept the
    // next password.
    resetReplies();
    ASSERT_TRUE(sdk_->enterPassword(kPassword));
    ASSERT_TRUE(shelltest::framesUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->error.empty()) << got->error;
    EXPECT_TRUE(sdk_->isLoggedIn());
    EXPECT_EQ(sdk_->accessToken(), kToken);
    {
        std::lock_guard lock(m_);
        // One body for the refused password and one for the accepted one. The text typed with
        // setText() was replaced by enterPassword() and not sent by itself.
        ASSERT_EQ(loginBodies_.size(), 2u);
        const auto body = eng::parseJsonObject(loginBodies_.back());
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["id"], "1");
        EXPECT_EQ((*body)["password"], kPassword);
        EXPECT_EQ((*body)["permissions"], eng::Json({"public_profile", "email"}));
    }
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong-one"), std::string::npos) << line;
    }
    sdk_->logOut();
    EXPECT_EQ(sdk_->accessToken(), "") << "gone with the logout";
}

TEST_F(SocialSdkTest, MalformedGraphAnswersComeBackAsErrors) {
    // Without a login, api() would answer "not logged in" and the malformed bodies would not be
    // reached.
    ASSERT_TRUE(login().error.empty());
    // Valid JSON, but an array where an object is required.
    reply("GET /me", 200, "[1,2,3]");
    EXPECT_EQ(await([&](auto cb) { sdk_->api("me", cb); }).error, "the graph answered something that is not a JSON object");
    reply("GET /me", 200, "{broken");
    EXPECT_FALSE(await([&](auto cb) { sdk_->api("me", cb); }).error.empty());
    // The j delimiter is needed because the message contains a closing parenthesis followed by a
    // quote, which would end a plain raw string.
    reply("GET /me", 400, R"j({"error":{"message":"(#100) Tried accessing nonexisting field (x)","code":100}})j");
    const SocialResult bad = await([&](auto cb) { sdk_->api("me?fields=x", cb); });
    EXPECT_EQ(bad.error, "(#100) Tried accessing nonexisting field (x)");
    EXPECT_NE(bad.rawResult.find("nonexisting"), std::string::npos);

    // The server labels this image/png because of its path, so the failure has to come from the
    // bytes themselves.
    reply("GET /7/picture", 200, "not a picture");
    const SocialResult noPicture = await([&](auto cb) { sdk_->api("7/picture?type=square&height=128&width=128", cb); });
    EXPECT_FALSE(noPicture.error.empty());
    EXPECT_FALSE(noPicture.texture);
    eng::Picture p(128, 128, {10, 20, 30, 255});
    const auto png = eng::encodePng(p);
    reply("GET /7/picture", 200, std::string(png.begin(), png.end()));
    const SocialResult picture = await([&](auto cb) { sdk_->api("7/picture?type=square&height=128&width=128", cb); });
    ASSERT_TRUE(picture.texture);
    EXPECT_EQ(picture.texture->width(), 128);

    // Queries that could leave the graph's paths never go out.
    const size_t before = seen_.size();
    // Covers climbing out with "..", a full address, a fragment, a blank, a user part, a line
    // break, a backslash and an empty query. The refusal arrives through the callback like any
    // other error, so callers need one error path.
    for (const char* q : {"../admin", "me/../../x", "http://elsewhere/x", "me#x", "a b", "me@evil", "1\n2", "1\\2", ""}) {
        EXPECT_FALSE(LocalSocialSdk::acceptableQuery(q)) << q;
        EXPECT_EQ(await([&](auto cb) { sdk_->api(q, cb); }).error, "refused graph query") << q;
    }
    // An unchanged count shows that none of the refused queries reached the server.
    EXPECT_EQ(seen_.size(), before);
    EXPECT_TRUE(LocalSocialSdk::acceptableQuery("1000002/picture?type=square&height=128&width=128"));
}

TEST_F(SocialSdkTest, TheRequestDialogListsFriendsAndAnswersTheSdksWay) {
    ASSERT_TRUE(login().error.empty());
    reply("GET /me/invitable_friends", 200, R"({"data":[{"id":"2","name":"Ravi"},{"id":"3","name":"Priya"}]})");
    reply("POST /me/apprequests", 200, R"({"request":"5","to":["2","3"]})");
    std::optional<SocialResult> got;
    sdk_->appRequest("Play!", {"app_non_users"}, "Invite Friends", [&](const SocialResult& r) { got = r; });
    ASSERT_TRUE(shelltest::framesUntil([&] { return !sdk_->listedIds().empty(); }));
    EXPECT_TRUE(sdk_->requestDialogShown());
    EXPECT_TRUE(covered_);
    EXPECT_EQ(sdk_->listedIds(), (std::vector<std::string>{"2", "3"}));
    // With no recipient, sendRequest() returns false and the dialog stays open for a choice.
    EXPECT_FALSE(sdk_->sendRequest()) << "nobody chosen yet";
    ASSERT_TRUE(sdk_->setRecipient("2", true));
    ASSERT_TRUE(sdk_->setRecipient("3", true));
    ASSERT_TRUE(sdk_->sendRequest());
    ASSERT_TRUE(shelltest::framesUntil([&] { return got.has_value(); }));
    // The graph sends "to" as an array, ["2","3"], but the game gets it as one string joined by
    // commas, "2,3".
    EXPECT_EQ(got->rawResult, R"({"request":"5","to":"2,3"})");
    EXPECT_FALSE(covered_);

    // A friends list or an answer that cannot be used ends the dialog with an error.
    for (const auto& [route, body] : std::vector<std::pair<std::string, std::string>>{
             {"GET /me/invitable_friends", R"({"data":"x"})"}, {"POST /me/apprequests", R"({"to":"2"})"}}) {
        reply("GET /me/invitable_friends", 200, R"({"data":[{"id":"2","name":"Ravi"}]})");
        // Laid over the good friends list. In the first case it replaces that list, so the dialog
        // ends before listing anyone; in the second the list loads and the answer to the sent
        // request is the bad one.
        reply(route, 200, body);
        // Cleared because the previous answer would satisfy the wait at once.
        got.reset();
        sdk_->appRequest("Play!", {"app_non_users"}, "Invite Friends", [&](const SocialResult& r) { got = r; });
        ASSERT_TRUE(shelltest::framesUntil([&] { return got || !sdk_->listedIds().empty(); }));
        if (!got) {
            sdk_->setRecipient("2", true);
            sdk_->sendRequest();
            ASSERT_TRUE(shelltest::framesUntil([&] { return got.has_value(); }));
        }
        EXPECT_FALSE(got->error.empty()) << route << " " << body;
        EXPECT_FALSE(sdk_->requestDialogShown());
    }
}

// Answers nested 100,000 levels deep: each reader refuses the answer before
// using it (writing it out again would overflow the stack) and says so.
TEST_F(SocialSdkTest, DeeplyNestedAnswersAreRefusedByEveryReader) {
    // Balanced brackets, so the text is well-formed JSON and depth is the one reason to refuse it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string deepObject;
    // The same depth made of objects, each under "data", the key the friends reader looks for. A
    // reader that checks just the outermost type would let this one through.
    for (int i = 0; i < 100000; ++i) deepObject += R"({"data":)";
    deepObject += "[]" + std::string(100000, '}');
    const char* const refused = "nested deeper than 64 levels";

    const struct {
        const char* route;
        int status;
        // A reference to one of the two long strings above, which must outlive this table.
        const std::string& body;
        const char* error;
    } loginCases[] = {{"GET /accounts", 200, deep, "unreadable"},
                      {"GET /accounts", 503, deepObject, "HTTP"},
                      {"POST /login", 200, deepObject, "no access token"},
                      {"POST /login", 400, deep, "Login failed"}};
    for (const auto& c : loginCases) {
        SCOPED_TRACE(std::string(c.route) + " " + std::to_string(c.status));
        resetReplies();
        reply(c.route, c.status, c.body);
        // A fresh capture per case, so a line logged by an earlier case can't satisfy the check
        // for this one.
        eng::LogCapture log;
        const SocialResult r = login();
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_FALSE(sdk_->isLoggedIn());
        EXPECT_TRUE(log.contains(refused));
    }

    resetReplies();
    ASSERT_TRUE(login().error.empty());
    for (const std::string& body : {deep, deepObject}) {
        reply("GET /me", 200, body);
        eng::LogCapture log;
        const SocialResult me = await([&](auto cb) { sdk_->api("me?fields=friends", cb); });
        // The caller sees the same error as for a plain array; the depth is named in the log.
        EXPECT_EQ(me.error, "the graph answered something that is not a JSON object");
        EXPECT_FALSE(me.resultDictionary);
        EXPECT_TRUE(log.contains(refused));
    }

    for (const auto& [route, body] : std::vector<std::pair<std::string, std::string>>{
             {"GET /me/invitable_friends", deepObject}, {"POST /me/apprequests", deepObject}}) {
        SCOPED_TRACE(route);
        reply("GET /me/invitable_friends", 200, R"({"data":[{"id":"2","name":"Ravi"}]})");
        reply(route, 200, body);
        eng::LogCapture log;
        std::optional<SocialResult> got;
        sdk_->appRequest("Play!", {"app_non_users"}, "Invite Friends", [&](const SocialResult& r) { got = r; });
        ASSERT_TRUE(shelltest::framesUntil([&] { return got || !sdk_->listedIds().empty(); }));
        // Reached when the friends list was good: the request has to be sent before its nested
        // answer can be read.
        if (!got) {
            sdk_->setRecipient("2", true);
            sdk_->sendRequest();
            ASSERT_TRUE(shelltest::framesUntil([&] { return got.has_value(); }));
        }
        EXPECT_NE(got->error.find("unreadable"), std::string::npos) << got->error;
        EXPECT_TRUE(log.contains(refused));
    }
}

}  // namespace
