// The player-record client: the exact requests it sends and what it makes of
// each answer, against a loopback server that records the requests and
// answers as told.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>

#include "core/UserPrefs.h"
#include "engine/Coroutine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "online/DatabaseHelper.h"
#include "online/MenuFixture.h"
#include "platform/Settings.h"
#include "shell/ShellTestSupport.h"

namespace {

// One request as the server thread saw it; the tests only get copies, taken under the fixture's
// lock.
struct Recorded {
    std::string path, body, contentType;
    bool authorization = false;  // an Authorization header came
};

class PlayerRecordTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        shelltest::addHttpPumpOnce();
        // The handler runs on a server thread while the test runs on its own, so the request list
        // and the answer to give are touched under the mutex. One handler serves every route; the
        // recorded path tells which one was called.
        auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_);
            requests_.push_back({req.path, req.body, req.get_header_value("Content-Type"), req.has_header("Authorization")});
            res.status = status_;
            res.set_content(reply_, "text/plain");
        };
        // The routes begin with /base/ because the setting written below ends in it, which checks
        // that a path in the setting is kept and that its closing slash is not doubled.
        for (const char* route : {"/base/plumdropv1/gameaddplayer", "/base/plumdropv1/gamegetplayer",
                                  "/base/plumdropv1/gameupdateplayer"})
            server_.Post(route, answer);
        // Each connection closes after one request, so no idle connection keeps a server thread
        // busy when TearDown joins.
        server_.set_keep_alive_max_count(1);
        // Binding before the thread starts makes the port known here, in time for the setting
        // below.
        const int port = server_.bind_to_any_port("127.0.0.1");
        // The call blocks until stop(), hence its own thread; the loop after it keeps a test from
        // sending before the server runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
        platform::setSetting("backend_url", "http://127.0.0.1:" + std::to_string(port) + "/base/");
        eng::GameObject* host = eng::GameObject::create("Helpers");
        add_ = host->addComponent<AddDataHelper>();
        get_ = host->addComponent<GetDataHelper>();
        update_ = host->addComponent<UpdateDataHelper>();
    }
    void TearDown() override {
        // The order matters: the client ends first, then stop() makes the listening call return,
        // and only then can join() finish. The setting is cleared last so that the address does
        // not leak into the next test.
        eng::Http::shutdown();
        server_.stop();
        thread_.join();
        platform::clearSettingOverrides();
        MenuFixture::TearDown();
    }
    void answerWith(int status, std::string body) {
        std::lock_guard lock(m_);
        status_ = status;
        reply_ = std::move(body);
    }
    // Waits for the request and its answer to be handled (a log line after it).
    Recorded sendAndWait(const std::function<void()>& send, eng::LogCapture& log, const std::string& line) {
        // The wait looks at the whole captured log, so a line left by an earlier call would end it
        // at once. A test that expects the same line twice must clear the log in between.
        const size_t before = requests_.size();
        send();
        EXPECT_TRUE(shelltest::framesUntil([&] { return log.contains(line); })) << line;
        std::lock_guard lock(m_);
        // Exactly one more request: a silent retry or a double send fails here.
        EXPECT_EQ(requests_.size(), before + 1);
        // The empty record keeps back() from being called on an empty list when nothing arrived;
        // the checks above have then already failed.
        return requests_.empty() ? Recorded{} : requests_.back();
    }

    httplib::Server server_;
    std::thread thread_;
    std::mutex m_;
    std::vector<Recorded> requests_;
    int status_ = 200;
    std::string reply_ = "Registered";
    AddDataHelper* add_ = nullptr;
    GetDataHelper* get_ = nullptr;
    UpdateDataHelper* update_ = nullptr;
};

TEST_F(PlayerRecordTest, TheAddressesFollowTheSetting) {
    // No closing slash here, unlike in SetUp; both forms must give a single slash before the first
    // path part.
    platform::setSetting("backend_url", "http://127.0.0.1:3333");
    EXPECT_EQ(DatabaseHelper::SERVER(), "http://127.0.0.1:3333/plumdropv1");
    EXPECT_EQ(DatabaseHelper::ADDPLAYER(), "http://127.0.0.1:3333/plumdropv1/gameaddplayer");
    EXPECT_EQ(DatabaseHelper::GETPLAYER(), "http://127.0.0.1:3333/plumdropv1/gamegetplayer");
    EXPECT_EQ(DatabaseHelper::UPDATEPLAYER(), "http://127.0.0.1:3333/plumdropv1/gameupdateplayer");
}

TEST_F(PlayerRecordTest, AddSendsTheSavedProfileAndLogsWhatTheServerSaid) {
    eng::LogCapture log;
    // Nothing saved yet: empty strings, never null.
    auto r = sendAndWait([&] { add_->AddNewPlayer(); }, log, "User Registered");
    EXPECT_EQ(r.path, "/base/plumdropv1/gameaddplayer");
    EXPECT_EQ(r.contentType, "application/json");
    // The body is compared as text, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(r.body, R"({"GAME":"VezovoRozaz","NAME":"","FBID":"","EMAIL":""})");
    EXPECT_FALSE(r.authorization) << "logged out: no token to send";
    EXPECT_TRUE(log.contains("<color=green> AddNewPlayer: is called  </color>"));
    EXPECT_TRUE(log.contains("Result: Registered"));

    eng::Prefs::setString("playerName", "Asha \"Ace\" \\ Patel");
    eng::Prefs::setString("fbID", "1000001");
    eng::Prefs::setString("email", "asha@example.com");
    // Status 200 alone does not mean a new player: the text decides between "User Registered" and
    // "Updating User".
    answerWith(200, "Exist");
    r = sendAndWait([&] { add_->AddNewPlayer(); }, log, "Updating User");
    EXPECT_EQ(r.body, R"({"GAME":"VezovoRozaz","NAME":"Asha \"Ace\" \\ Patel","FBID":"1000001","EMAIL":"asha@example.com"})");

    // The first add logged "User Registered"; without this the check after the failed one would
    // find that old line.
    log.clear();
    answerWith(500, "Error");
    sendAndWait([&] { add_->AddNewPlayer(); }, log, "HTTP status 500: Error");
    EXPECT_FALSE(log.contains("User Registered")) << "a failure is never reported as success";
}

TEST_F(PlayerRecordTest, AnIdWithAQuoteOrABackslashStillMakesValidJson) {
    // The last id is split in two literals because a hex escape takes all hex digits that follow:
    // "\x01b" would be the one character 0x1b.
    for (const std::string id : {"12\"34", "12\\34", "\"\\\"", "a\x01" "b"}) {
        const std::string body = getPlayerBody(id);
        auto parsed = eng::parseJsonObject(body);
        ASSERT_TRUE(parsed) << body;
        EXPECT_EQ(parsed->size(), 1u);
        EXPECT_EQ((*parsed)["FBID"], id);
        EXPECT_EQ(body.find(' '), std::string::npos) << "compact";
    }
    EXPECT_EQ(getPlayerBody("12\"34"), R"({"FBID":"12\"34"})");
}

TEST_F(PlayerRecordTest, GetAndUpdateLogTheAnswersAndChangeNothing) {
    eng::LogCapture log;
    // Kept to show at the end that no answer touched the wallet.
    const int64_t coins = UserPrefs::Coins();
    answerWith(200, R"([{"GAME":"VezovoRozaz","NAME":"Asha","FBID":"1","EMAIL":""}])");
    auto r = sendAndWait([&] { get_->GetPlayerAllData("1"); }, log, "Got PLayer All Data");
    EXPECT_EQ(r.body, R"({"FBID":"1"})");
    EXPECT_TRUE(log.contains("<color=green> GetPlayerAllData : is called  </color>"));
    // The answer came with GAME first and is logged with its keys in alphabetical order, so the
    // line shows the parsed list and not the raw text.
    EXPECT_TRUE(log.contains(R"([{"EMAIL":"","FBID":"1","GAME":"VezovoRozaz","NAME":"Asha"}])"));

    // The text "Error" counts as a failure even with status 200, and gives the same line as the
    // 500 below.
    answerWith(200, "Error");
    sendAndWait([&] { get_->GetPlayerAllData("1"); }, log, "Ther was internal server error !!!");
    log.clear();
    answerWith(500, "Error");
    sendAndWait([&] { get_->GetPlayerAllData("1"); }, log, "Ther was internal server error !!!");
    answerWith(200, "not a list");
    sendAndWait([&] { get_->GetPlayerAllData("1"); }, log, "not a JSON array");
    // An empty answer ends the routine without a word.
    log.clear();
    answerWith(200, "");
    get_->GetPlayerAllData("1");
    // No line is logged that sendAndWait could wait for, so the end of the last running coroutine
    // marks the answer as handled.
    ASSERT_TRUE(shelltest::framesUntil([&] { return get_ && eng::Scheduler::activeCount() == 0; }));
    EXPECT_FALSE(log.contains("Got PLayer All Data"));

    eng::Prefs::setString("fbID", "7");
    answerWith(200, "Updated");
    r = sendAndWait([&] { update_->UpdatePlayer(); }, log, "Result: Updated");
    EXPECT_EQ(r.path, "/base/plumdropv1/gameupdateplayer");
    EXPECT_EQ(r.body, R"({"GAME":"VezovoRozaz","NAME":"","FBID":"7","EMAIL":""})");
    EXPECT_EQ(UserPrefs::Coins(), coins);
}

TEST_F(PlayerRecordTest, AnAnswerNestedTooDeepIsRefused) {
    eng::LogCapture log;
    const int64_t coins = UserPrefs::Coins();
    // The brackets balance, so only the depth can make the parser refuse this text.
    answerWith(200, std::string(100000, '[') + std::string(100000, ']'));
    sendAndWait([&] { get_->GetPlayerAllData("1"); }, log, "not a JSON array");
    EXPECT_TRUE(log.contains("Refused JSON in the player records: nested deeper than 64 levels"));
    EXPECT_EQ(UserPrefs::Coins(), coins);
}

TEST_F(PlayerRecordTest, WithoutAServerTheFailureIsOnlyLogged) {
    platform::setSetting("backend_url", "http://127.0.0.1:" + std::to_string(shelltest::closedPort()));
    eng::LogCapture log;
    add_->AddNewPlayer();
    // Waiting for the routine to end, not for a line, makes the missing "User Registered"
    // meaningful: nothing more can be logged by it.
    ASSERT_TRUE(shelltest::framesUntil([] { return eng::Scheduler::activeCount() == 0; }));
    EXPECT_FALSE(log.contains("User Registered"));
    EXPECT_TRUE(log.contains("Web request failed"));
}

}  // namespace
