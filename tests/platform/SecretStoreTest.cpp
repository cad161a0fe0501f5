// The secret store's contract (answers later, in the order asked, never a
// secret in the log), the local store used where no secret service runs,
// and the kept social login session: restored at the next start, forgotten
// at log out, refused when expired, unreadable, another graph's or one the
// graph no longer accepts.
//
// The tests named DesktopSecretStore* talk to a real secret service; they
// run only under tests/platform/secret-service.sh, which starts a private
// D-Bus session with a GNOME Keyring of its own (and sets
// RUMMY_SECRET_SERVICE_TEST=1). Everywhere else they are skipped.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/LocalSocialSdk.h"
#include "platform/Notifications.h"
#include "platform/PlatformTestSupport.h"
#include "platform/SecretStore.h"
#include "platform/SocialSession.h"
#include "shell/ShellTestSupport.h"

namespace {

using platform::DesktopSecretStore;
using platform::LocalSecretStore;
using platform::SecretStore;
using platform::SocialSession;
using platformtest::framesUntil;

// The text is distinctive, so finding it in a log line or a file means the secret leaked rather
// than a chance match. The fake login hands out this same token.
constexpr const char* kToken = "kept-token-7c1d2e";

// The variable must be exactly "1" and a session bus must be there. The null test comes first
// because a std::string cannot be built from a null pointer.
bool realServiceHere() {
    const char* on = std::getenv("RUMMY_SECRET_SERVICE_TEST");
    return on && std::string(on) == "1" && platform::LocalNotifications::sessionBusAvailable();
}

// Every line the capture saw, and every file of the data folder, free of
// the secret.
void expectNowhere(const std::string& secret, const eng::LogCapture& log, const std::filesystem::path& dataDir) {
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // With the error code passed in, a folder that cannot be opened gives an empty walk instead of
    // an exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dataDir, ec)) {
        if (!e.is_regular_file()) continue;
        const std::string text = eng::readWholeFile(e.path()).value_or("");
        EXPECT_EQ(text.find(secret), std::string::npos) << e.path();
    }
}

// The checks take the store through its base class, so one contract is run against both the local
// and the desktop store. The fixtures for the login session build on this one.
class SecretStoreTest : public platformtest::PlatformTest {
protected:
    // One lookup, run to its answer; checks that it never answers inside
    // the call.
    static std::optional<std::string> lookup(SecretStore& s, const std::string& name) {
        // The flag is read twice: right after the call, when it must still be false, and then
        // frame by frame until it turns true. The callback writes to these locals by reference,
        // which is why the function waits for the answer before it returns.
        bool answered = false;
        std::optional<std::string> got;
        s.lookup(name, [&](std::optional<std::string> v) {
            answered = true;
            got = std::move(v);
        });
        EXPECT_FALSE(answered) << "answered inside the call";
        EXPECT_TRUE(framesUntil([&] { return answered; }));
        return got;
    }

    // The contract every store keeps, whatever keeps the secrets.
    void checkContract(SecretStore& s) {
        eng::LogCapture log;
        // The data folder is freshly made for each test, so its path makes the names unique. A
        // real keyring can still hold entries from other tests, and a fixed name could meet one of
        // those.
        const std::string a = "contract a " + dataDir.string(), b = "contract b " + dataDir.string();
        EXPECT_EQ(lookup(s, a), std::nullopt) << "nothing kept yet";

        // store() gives no answer of its own. The lookup that follows is answered after it, so the
        // value it returns shows that the store was carried out.
        s.store(a, "Contract test", std::string(kToken) + "-1");
        EXPECT_EQ(lookup(s, a), std::string(kToken) + "-1");
        s.store(a, "Contract test", std::string(kToken) + "-2");
        EXPECT_EQ(lookup(s, a), std::string(kToken) + "-2") << "a second store replaces the first";
        EXPECT_EQ(lookup(s, b), std::nullopt) << "names are kept apart";

        // Asked in one go, done in order.
        std::vector<std::optional<std::string>> answers;
        // Four requests are made without a frame between them. The first lookup must see the
        // secret and the second, asked after forget, must not; a store that ran them out of order
        // would give other answers.
        s.store(b, "Contract test", "second secret");
        s.lookup(b, [&](std::optional<std::string> v) { answers.push_back(std::move(v)); });
        s.forget(b);
        s.lookup(b, [&](std::optional<std::string> v) { answers.push_back(std::move(v)); });
        ASSERT_TRUE(framesUntil([&] { return answers.size() == 2; }));
        EXPECT_EQ(answers[0], "second secret");
        EXPECT_EQ(answers[1], std::nullopt);

        s.forget(a);
        EXPECT_EQ(lookup(s, a), std::nullopt);
        s.forget(a);  // forgetting nothing is no failure
        EXPECT_EQ(lookup(s, a), std::nullopt);
        expectNowhere(kToken, log, dataDir);
        // This counts the wording of a failure report, which must not appear at any point since
        // the capture was opened at the top.
        EXPECT_EQ(log.count("did not"), 0) << "a working store reports no failure";
    }
};

TEST_F(SecretStoreTest, TheLocalStoreKeepsTheContractForTheRunOnly) {
    LocalSecretStore s;
    EXPECT_FALSE(s.keepsAcrossRestarts());
    checkContract(s);
    LocalSecretStore other;
    eng::LogCapture log;
    // Two names are stored under one label, and the log line names the label. The capture was
    // opened after the contract check, so only these two calls can add to the count.
    other.store("a", "Login test", kToken);
    other.store("b", "Login test", kToken);
    EXPECT_EQ(log.count("\"Login test\" is kept for this run only"), 1) << "said once, naming what is not kept";
    expectNowhere(kToken, log, dataDir);
}

TEST_F(SecretStoreTest, WithoutASessionBusTheProgramUsesTheLocalStoreAndSaysSo) {
    // A precondition of the test: with a bus present, the program would choose the other store.
    ASSERT_FALSE(platform::LocalNotifications::sessionBusAvailable()) << "the tests run without a desktop bus";
    // The capture has to exist before the first secretStore() call, because the line is logged
    // while the store is being chosen.
    eng::LogCapture log;
    SecretStore& s = platform::secretStore();
    // A dynamic_cast on a pointer gives null for another type, so this asks which class was chosen
    // without throwing.
    EXPECT_NE(dynamic_cast<LocalSecretStore*>(&s), nullptr);
    EXPECT_TRUE(log.contains("no secret store: nothing is kept across restarts"));
}

TEST_F(SecretStoreTest, AServiceThatCannotBeReachedKeepsNothingAndSaysSo) {
    // A bus address that leads nowhere: libsecret itself fails.
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied because the pointer from getenv may no longer hold it once setenv
    // changes the variable.
    const std::string saved = old ? old : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/rummy-bus", 1);
    {
        eng::LogCapture log;
        // The inner block destroys the store while the dead address is still in place, before the
        // old one is put back.
        DesktopSecretStore s;
        s.store("unreachable", "Unreachable test", kToken);
        EXPECT_EQ(lookup(s, "unreachable"), std::nullopt);
        // Either message will do: the library may be absent altogether, or it loads and then fails
        // to reach the bus.
        EXPECT_TRUE(framesUntil([&] { return log.contains("it is not kept across restarts") || log.contains("libsecret cannot be loaded"); }));
        expectNowhere(kToken, log, dataDir);
    }
    // A null pointer means the variable was not set at all, so it is removed again rather than
    // left behind as an empty string.
    if (old)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(SecretStoreTest, AKeptSessionIsReadBackOnlyWhileItIsWhole) {
    // The clock is passed in, so the result does not depend on the day of the run. Here the
    // session ends at 1800003600 and is read at 1800000000.
    const int64_t now = 1'800'000'000;
    const SocialSession s{kToken, "1000001", now + 3600};
    auto back = platform::readSocialSession(platform::socialSessionText(s), now);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token, kToken);
    EXPECT_EQ(back->userId, "1000001");
    EXPECT_EQ(back->expiresAt, now + 3600);

    eng::LogCapture log;
    // A session that ends exactly at "now" already counts as expired, as the first row shows.
    // Other rows leave out the expiry, give the user id as a number, use an array, or break off in
    // the middle; all of them are unreadable as a whole, and no part of them is used.
    const struct {
        std::string text;
        const char* why;
    } refused[] = {
        {platform::socialSessionText({kToken, "1000001", now}), "has expired"},
        {platform::socialSessionText({kToken, "1000001", now - 1}), "has expired"},
        {platform::socialSessionText({"", "1000001", now + 60}), "no token or account"},
        {platform::socialSessionText({kToken, "", now + 60}), "no token or account"},
        {std::string("{\"access_token\":\"") + kToken + "\",\"user_id\":\"1\"}", "unreadable"},
        {std::string("{\"access_token\":\"") + kToken + "\",\"user_id\":1,\"expires_at\":5}", "unreadable"},
        {std::string("[\"") + kToken + "\"]", "unreadable"},
        {std::string("{\"access_token\":\"") + kToken, "unreadable"},
        {"", "unreadable"},
    };
    for (const auto& c : refused) {
        // Without clearing, a reason logged for an earlier row would satisfy the check for a later
        // one.
        log.clear();
        EXPECT_FALSE(platform::readSocialSession(c.text, now)) << c.text;
        EXPECT_TRUE(log.contains(c.why)) << c.text;
        // Even a text that cannot be read must not be quoted in the log, since it may still hold
        // the token.
        for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
    }
}

TEST_F(SecretStoreTest, TheSessionNameBelongsToOneGraphAndOneDataFolder) {
    platform::setSetting("social_url", "http://127.0.0.1:3334/");
    const std::string here = platform::socialSessionName();
    platform::setSetting("social_url", "http://127.0.0.1:3334");
    EXPECT_EQ(platform::socialSessionName(), here) << "a trailing slash is the same graph";
    platform::setSetting("social_url", "http://127.0.0.1:4444");
    EXPECT_NE(platform::socialSessionName(), here);
    platform::setSetting("social_url", "http://127.0.0.1:3334");
    // The data folder is part of the name, so two installations that use one graph keep separate
    // sessions. Going back to the first folder must give the first name again, so the name depends
    // on nothing that changes between calls.
    eng::Paths::setDataDir(dataDir / "other");
    EXPECT_NE(platform::socialSessionName(), here);
    eng::Paths::setDataDir(dataDir);
    EXPECT_EQ(platform::socialSessionName(), here);
}

// ---- the session through the SDK, against a loopback graph ----

class KeptSessionTest : public SecretStoreTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it clears all overrides; a social_url set before it
        // would be lost.
        SecretStoreTest::SetUp();
        shelltest::addHttpPumpOnce();
        // Each connection serves a single request, so no idle connection is left to hold up the
        // server when it is stopped.
        server_.set_keep_alive_max_count(1);
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_);
            // The request is noted before its reply is looked up, so requests that end in a 404
            // are listed too. The path comes without its query, so "/me?fields=id,name" is noted
            // and answered as "GET /me".
            seen_.push_back(req.method + " " + req.path + " " + req.get_header_value("Authorization"));
            auto it = replies_.find(req.method + " " + req.path);
            if (it == replies_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/json");
        };
        server_.Get(R"(/.*)", handle);
        server_.Post(R"(/.*)", handle);
        // Binding here, ahead of the thread, lets the system pick a free port and makes it known
        // at once. The wait below makes sure the server is running before a test can send to it or
        // stop it.
        const int port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
        platform::setSetting("social_url", "http://127.0.0.1:" + std::to_string(port));
        reply("GET /accounts", 200, R"([{"id":"1","name":"Asha"}])");
        loginAnswer("");
        reply("GET /me", 200, R"({"id":"1","name":"Asha"})");
        reply("POST /logout", 200, R"({"success":true})");
    }
    void TearDown() override {
        // The order matters: the SDK goes first, then the HTTP client, and only then the server
        // they talk to. The thread must be joined before the fixture is destroyed, because
        // destroying a joinable std::thread ends the program.
        sdk_.reset();
        eng::Http::shutdown();
        server_.stop();
        if (thread_.joinable()) thread_.join();
        SecretStoreTest::TearDown();
    }
    // A later call for the same method and path replaces the earlier answer, so a test can change
    // the graph's behaviour while the server runs.
    void reply(const std::string& what, int status, std::string body) {
        std::lock_guard lock(m_);
        replies_[what] = {status, std::move(body)};
    }
    // The extra text is pasted in just before the closing brace, so it must be empty or begin with
    // a comma. With ,"expires_in":3600 the body ends in "user_id":"1","expires_in":3600}.
    void loginAnswer(const std::string& extra) {
        reply("POST /login", 200, std::string(R"({"access_token":")") + kToken + R"(","user_id":"1")" + extra + "}");
    }
    std::string lastSeen() {
        std::lock_guard lock(m_);
        return seen_.empty() ? "" : seen_.back();
    }

    // A new SDK, as at a start of the program, initialised to the end.
    void start() {
        // Resetting first destroys the old SDK before the new one is built. Assigning alone would
        // let the two overlap, which a restart of the program does not.
        sdk_.reset();
        sdk_ = std::make_unique<platform::LocalSocialSdk>();
        bool ready = false;
        sdk_->init([&] { ready = true; }, nullptr);
        // A failed ASSERT here leaves only this helper, not the test that called it; the calling
        // test continues with its next line.
        ASSERT_TRUE(framesUntil([&] { return ready; }));
    }
    void login() {
        std::optional<platform::SocialResult> got;
        sdk_->logInWithReadPermissions({"public_profile"}, [&](const platform::SocialResult& r) { got = r; });
        // The account list is fetched from the graph and arrives some frames later, and an account
        // can be chosen only from that list. After the password the result again takes frames, so
        // there are two waits.
        ASSERT_TRUE(framesUntil([&] { return !sdk_->listedIds().empty(); }));
        ASSERT_TRUE(sdk_->chooseAccount("1"));
        ASSERT_TRUE(sdk_->passwordAsked());
        ASSERT_TRUE(sdk_->enterPassword("asha-test"));
        ASSERT_TRUE(framesUntil([&] { return got.has_value(); }));
        ASSERT_TRUE(got->error.empty()) << got->error;
        ASSERT_TRUE(sdk_->isLoggedIn());
    }
    platform::SocialResult me() {
        std::optional<platform::SocialResult> got;
        sdk_->api("/me?fields=id,name", [&](const platform::SocialResult& r) { got = r; });
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(framesUntil([&] { return got.has_value(); }));
        return got.value_or(platform::SocialResult{});
    }
    // What the store keeps under the session's name now.
    std::optional<std::string> kept() { return lookup(platform::secretStore(), platform::socialSessionName()); }

    // The whole round: log in, start again logged in with the same token,
    // log out, start again logged out.
    void checkRestartRound() {
        eng::LogCapture log;
        start();
        EXPECT_FALSE(sdk_->isLoggedIn());
        login();
        // Only the SDK is replaced. The secret store belongs to the platform layer and stays, so
        // it is the only way the token can reach the new SDK.
        start();
        EXPECT_TRUE(sdk_->isLoggedIn()) << "the kept session logs in again";
        EXPECT_EQ(sdk_->userId(), "1");
        EXPECT_TRUE(me().error.empty());
        EXPECT_EQ(lastSeen(), std::string("GET /me Bearer ") + kToken) << "the kept token is the one sent";
        EXPECT_TRUE(log.contains("logged in again with the kept login session"));

        sdk_->logOut();
        // The lookup is asked after logOut has asked the store to forget. As the store works in
        // order, the answer already reflects the forgetting.
        EXPECT_EQ(kept(), std::nullopt) << "logging out forgets the session";
        start();
        EXPECT_FALSE(sdk_->isLoggedIn());
        expectNowhere(kToken, log, dataDir);
    }

    httplib::Server server_;
    std::thread thread_;
    // The handler runs on the server's threads while the tests run on their own, so replies_ and
    // seen_ are touched only with this lock held.
    std::mutex m_;
    // The key is the method and path, as in "GET /me"; the value is the HTTP status and the JSON
    // body.
    std::map<std::string, std::pair<int, std::string>> replies_;
    std::vector<std::string> seen_;
    std::unique_ptr<platform::LocalSocialSdk> sdk_;
};

TEST_F(KeptSessionTest, ASessionIsKeptAtLoginRestoredAtStartAndForgottenAtLogout) {
    platform::setSecretStore(std::make_unique<LocalSecretStore>());
    checkRestartRound();
}

TEST_F(KeptSessionTest, TheKeptSessionExpiresWhenTheLoginSaysSo) {
    platform::setSecretStore(std::make_unique<LocalSecretStore>());
    start();
    // Read before the login, this gives the lower bound, and the clock read afterwards gives the
    // upper one. With 1000 before and 1002 after, the expiry must lie between 4600 and 4602.
    const int64_t before = platform::socialClockNow();
    loginAnswer(R"(,"expires_in":3600)");
    login();
    // If nothing was kept, the empty text is unreadable and gives no session, so the assertion
    // below fails instead of an empty optional being used.
    auto s = platform::readSocialSession(kept().value_or(""), before);
    ASSERT_TRUE(s);
    EXPECT_GE(s->expiresAt, before + 3600);
    EXPECT_LE(s->expiresAt, platform::socialClockNow() + 3600);

    // Logging out removes the first session, so the one read below can only come from the second
    // login, whose answer names no lifetime.
    sdk_->logOut();
    loginAnswer("");
    login();
    s = platform::readSocialSession(kept().value_or(""), before);
    ASSERT_TRUE(s);
    EXPECT_GE(s->expiresAt, before + platform::kDefaultSessionSeconds) << "no lifetime given: the default";
}

TEST_F(KeptSessionTest, AnExpiredOrUnreadableKeptSessionIsDroppedAndTheRunStartsLoggedOut) {
    platform::setSecretStore(std::make_unique<LocalSecretStore>());
    // The first text is well formed but ended ten seconds ago; the second breaks off before its
    // closing brace.
    const std::string unusable[] = {
        platform::socialSessionText({kToken, "1", platform::socialClockNow() - 10}),
        std::string("{\"access_token\":\"") + kToken + "\"",
    };
    for (const auto& text : unusable) {
        // The text is put straight into the store under the session's name, without a login, so
        // that the start below finds it as if an earlier run had left it.
        platform::secretStore().store(platform::socialSessionName(), "test", text);
        eng::LogCapture log;
        start();
        EXPECT_FALSE(sdk_->isLoggedIn()) << text;
        EXPECT_EQ(kept(), std::nullopt) << "dropped from the store: " << text;
        expectNowhere(kToken, log, dataDir);
    }
}

TEST_F(KeptSessionTest, AnotherGraphsSessionIsNotRestored) {
    platform::setSecretStore(std::make_unique<LocalSecretStore>());
    start();
    login();
    const std::string mine = platform::socialSessionName();
    const std::string url = platform::setting("social_url");
    // The longer address gives another session name, so this start finds nothing under it and must
    // leave the first graph's entry alone.
    platform::setSetting("social_url", url + "/other-graph");
    start();
    EXPECT_FALSE(sdk_->isLoggedIn());
    platform::setSetting("social_url", url);
    EXPECT_EQ(platform::socialSessionName(), mine);
    start();
    EXPECT_TRUE(sdk_->isLoggedIn()) << "its own graph's session is still kept";
}

TEST_F(KeptSessionTest, ASessionTheGraphNoLongerAcceptsEndsAndIsForgotten) {
    platform::setSecretStore(std::make_unique<LocalSecretStore>());
    start();
    login();
    // The graph restarted and forgot its tokens.
    reply("GET /me", 400,
          R"({"error":{"message":"An active access token must be used","type":"OAuthException","code":2500}})");
    start();
    // The graph already refuses the token here, yet the start still counts as logged in: a kept
    // session is taken over without asking the graph. The refusal is noticed at the first request,
    // in me() below.
    ASSERT_TRUE(sdk_->isLoggedIn());
    eng::LogCapture log;
    EXPECT_FALSE(me().error.empty());
    EXPECT_FALSE(sdk_->isLoggedIn());
    EXPECT_TRUE(log.contains("no longer accepts the login session"));
    EXPECT_EQ(kept(), std::nullopt);

    // Any other graph error leaves the session alone.
    reply("GET /me", 200, R"({"id":"1","name":"Asha"})");
    login();
    // Status and error type are the same as in the refusal above; only the message and the code
    // differ. Neither the status nor the type alone may therefore end a session.
    reply("GET /me", 400, R"({"error":{"message":"(#100) Tried accessing nonexisting field","type":"OAuthException","code":100}})");
    EXPECT_FALSE(me().error.empty());
    EXPECT_TRUE(sdk_->isLoggedIn());
    EXPECT_NE(kept(), std::nullopt);
}

TEST_F(KeptSessionTest, ALoginOrLogoutDuringTheLookupWins) {
    platform::setSecretStore(std::make_unique<LocalSecretStore>());
    start();
    login();
    // A start whose lookup is still under way when the player logs out.
    sdk_.reset();
    sdk_ = std::make_unique<platform::LocalSocialSdk>();
    bool ready = false;
    sdk_->init([&] { ready = true; }, nullptr);
    // No frame has run since init, so the lookup has not been answered yet. Its answer arrives
    // later with a session that was valid when asked for and must be ignored, while the ready
    // callback must still come.
    sdk_->logOut();
    ASSERT_TRUE(framesUntil([&] { return ready; }));
    EXPECT_FALSE(sdk_->isLoggedIn()) << "the late lookup does not log in again";
    EXPECT_EQ(kept(), std::nullopt);
}

// ---- a real secret service (tests/platform/secret-service.sh) ----

class DesktopSecretStoreTest : public KeptSessionTest {
protected:
    void SetUp() override {
        if (!realServiceHere()) {
            // GTEST_SKIP returns from SetUp at once, so the flag has to be set before it. The test
            // framework still calls TearDown after a skip, and the flag keeps it from taking down
            // what was not set up.
            skipped_ = true;
            GTEST_SKIP() << "no secret service started for this test (see secret-service.sh)";
        }
        KeptSessionTest::SetUp();
    }
    void TearDown() override {
        if (!skipped_) KeptSessionTest::TearDown();
    }
    bool skipped_ = false;
};

TEST_F(DesktopSecretStoreTest, TheProgramChoosesTheDesktopStoreWhenABusIsThere) {
    // No store was set by hand in this test, so this is the one the program picks for itself.
    EXPECT_NE(dynamic_cast<DesktopSecretStore*>(&platform::secretStore()), nullptr);
    EXPECT_TRUE(platform::secretStore().keepsAcrossRestarts());
}

TEST_F(DesktopSecretStoreTest, TheContractHoldsOnTheRealService) {
    DesktopSecretStore s;
    checkContract(s);
}

TEST_F(DesktopSecretStoreTest, ASecretOutlivesTheStoreThatKeptIt) {
    // The keyring outlives a single test, so the name carries this test's own data folder.
    const std::string name = "restart " + dataDir.string();
    {
        DesktopSecretStore s;
        s.store(name, "Restart test", kToken);
    }  // waits for the store to be done, as at the program's end
    {
        DesktopSecretStore s;
        EXPECT_EQ(lookup(s, name), kToken);
        // Forgetting the entry also leaves the keyring as it was found. The third store below
        // shows that the forgetting, too, was finished before this one was gone.
        s.forget(name);
    }
    DesktopSecretStore s;
    EXPECT_EQ(lookup(s, name), std::nullopt);
}

TEST_F(DesktopSecretStoreTest, TheLoginSessionOutlivesARestartUntilLogout) {
    // Each start gets a store of its own, as a new process would.
    platform::setSecretStore(std::make_unique<DesktopSecretStore>());
    eng::LogCapture log;
    start();
    login();
    // Replacing the store right after the login means the session must have reached the keyring
    // through the old one, because the new store starts with nothing of its own.
    platform::setSecretStore(std::make_unique<DesktopSecretStore>());
    start();
    EXPECT_TRUE(sdk_->isLoggedIn());
    EXPECT_TRUE(me().error.empty());
    EXPECT_EQ(lastSeen(), std::string("GET /me Bearer ") + kToken);
    sdk_->logOut();
    // The same holds for logging out: a new store asks the keyring afresh, so a session that was
    // only dropped in memory would come back at this start.
    platform::setSecretStore(std::make_unique<DesktopSecretStore>());
    start();
    EXPECT_FALSE(sdk_->isLoggedIn());
    expectNowhere(kToken, log, dataDir);
    EXPECT_EQ(log.count("did not keep"), 0);
}

}  // namespace
