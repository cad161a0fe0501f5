// The player store and the record routes, against both engines: the same
// table of tests runs on SQLite and on a throwaway PostgreSQL cluster.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "HttpRunner.h"
#include "PlayerStore.h"
#include "RecordService.h"
#include "ServerLog.h"
#include "engine/Json.h"
#include "online/DatabaseHelper.h"
#include "server/ServerTestSupport.h"

using rserver::AddOutcome;
using rserver::PlayerRecord;

namespace {

const auto* g_pgEnvironment = ::testing::AddGlobalTestEnvironment(new servertest::PostgresEnvironment);

// Takes the log sink away before the test's locals it writes into go (a
// server thread may still be logging the last request).
struct SinkGuard {
    ~SinkGuard() { rserver::setLogSink(nullptr); }
};

class EngineTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        rserver::setLogQuiet(true);
        dir_ = servertest::makeTempDir("rummy-store");
        ASSERT_FALSE(dir_.empty());
        if (GetParam() == "PostgreSQL") {
            RUMMY_POSTGRES_OR_SKIP(spec_);
        } else {
            spec_ = (dir_ / "players.sqlite").string();
        }
    }
    void TearDown() override {
        rserver::setLogSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::unique_ptr<rserver::PlayerStore> open(int connections = 4) { return rserver::openStore(spec_, connections); }

    std::filesystem::path dir_;
    std::string spec_;
};

std::string engineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values("SQLite", "PostgreSQL"), engineName);

TEST_P(EngineTest, APlayerIsRegisteredOnceAndRefreshedOnEveryLaterAdd) {
    auto store = open();
    EXPECT_EQ(store->add({"VezovoRozaz", "Asha", "1001", "asha@example.com"}), AddOutcome::Registered);
    EXPECT_EQ(store->add({"VezovoRozaz", "Asha Patel", "1001", "asha.p@example.com"}), AddOutcome::Existed);
    // The same id in another game is another record.
    EXPECT_EQ(store->add({"OtherGame", "Asha", "1001", ""}), AddOutcome::Registered);
    const auto records = store->get("1001");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (PlayerRecord{"OtherGame", "Asha", "1001", ""}));
    EXPECT_EQ(records[1], (PlayerRecord{"VezovoRozaz", "Asha Patel", "1001", "asha.p@example.com"}));
    EXPECT_TRUE(store->get("9999").empty());

    EXPECT_FALSE(store->update({"VezovoRozaz", "Nobody", "9999", ""})) << "no such record";
    EXPECT_TRUE(store->update({"VezovoRozaz", "Asha P.", "1001", "new@example.com"}));
    EXPECT_EQ(store->get("1001")[1].name, "Asha P.");
    EXPECT_TRUE(store->get("9999").empty()) << "an update never creates a record";

    // Records outlive the store object (and the server holding it).
    store.reset();
    EXPECT_EQ(open()->get("1001").size(), 2u);
}

TEST_P(EngineTest, TextsAreKeptExactlyAndNeverReadAsSql) {
    auto store = open();
    const std::vector<PlayerRecord> tricky = {
        {"VezovoRozaz", "O'Brien \"Bob\" \\ back", "1\"2\\3", "x@y"},
        {"VezovoRozaz", "'); DROP TABLE players; --", "' OR '1'='1", "a'b"},
        {"VezovoRozaz", "अपने फोन में ગુજરાતી", "2002", ""},
        {"VezovoRozaz", "", "3003", ""},
    };
    for (const auto& r : tricky) EXPECT_EQ(store->add(r), AddOutcome::Registered) << r.fbid;
    for (const auto& r : tricky) {
        const auto got = store->get(r.fbid);
        ASSERT_EQ(got.size(), 1u) << r.fbid;
        EXPECT_EQ(got[0], r);
    }
    EXPECT_TRUE(store->get("%").empty()) << "no pattern matching";
    EXPECT_EQ(store->add({"VezovoRozaz", "Still here", "4004", ""}), AddOutcome::Registered);
}

TEST_P(EngineTest, LoginsFromTwoServersAtOnceLeaveOneRecord) {
    // Two stores on one database stand for two servers behind a load balancer.
    auto a = open(4), b = open(4);
    constexpr int kThreads = 8, kRounds = 20;
    std::atomic<int> registered{0}, failures{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            rserver::PlayerStore& store = t % 2 ? *a : *b;
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                try {
                    // Everyone logs the same player in, round after round.
                    const PlayerRecord r{"VezovoRozaz", "Round " + std::to_string(round), "r" + std::to_string(round),
                                         "same@example.com"};
                    if (store.add(r) == AddOutcome::Registered) ++registered;
                } catch (const rserver::StoreError& e) {
                    ++failures;
                    ADD_FAILURE() << e.what();
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(registered.load(), kRounds) << "exactly one add per player reports a new record";
    for (int round = 0; round < kRounds; ++round) EXPECT_EQ(a->get("r" + std::to_string(round)).size(), 1u) << round;
}

// ---- the routes, on a real server on a loopback port ----

class RoutesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store_ = open();
        rserver::installRecordRoutes(runner_.server(), *store_);
        port_ = runner_.start("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        runner_.stop();
        EngineTest::TearDown();
    }
    httplib::Result post(const std::string& route, const std::string& body) {
        httplib::Client c("127.0.0.1", port_);
        return c.Post((std::string(rserver::kBasePath) + route).c_str(), body, "application/json");
    }

    std::unique_ptr<rserver::PlayerStore> store_;
    rserver::HttpRunner runner_{4};
    int port_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, RoutesTest, ::testing::Values("SQLite", "PostgreSQL"), engineName);

TEST_P(RoutesTest, TheGamesRequestsGetTheAnswersItKnows) {
    PlayerData player;
    player.NAME = "Asha \"the Ace\"";
    player.FBID = "10\\01";
    player.EMAIL = "asha@example.com";
    auto r = post("/gameaddplayer", player.toJson());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Registered");
    r = post("/gameaddplayer", player.toJson());
    EXPECT_EQ(r->body, "Exist");

    r = post("/gamegetplayer", getPlayerBody(player.FBID));
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(r->body, R"([{"GAME":"VezovoRozaz","NAME":"Asha \"the Ace\"","FBID":"10\\01","EMAIL":"asha@example.com"}])");
    r = post("/gamegetplayer", getPlayerBody("nobody"));
    EXPECT_EQ(r->body, "[]");

    player.NAME = "Asha";
    r = post("/gameupdateplayer", player.toJson());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Updated");
    player.FBID = "unknown";
    r = post("/gameupdateplayer", player.toJson());
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(r->body, "Not Found");
}

TEST_P(RoutesTest, MalformedBodiesGetABadRequestAndALogLine) {
    std::mutex m;
    std::vector<std::string> lines;
    const SinkGuard guard;
    rserver::setLogSink([&](const std::string& l) {
        std::lock_guard lock(m);
        lines.push_back(l);
    });
    const struct {
        const char* route;
        std::string body;
        const char* why;
    } cases[] = {
        {"/gameaddplayer", "", "not JSON"},
        {"/gameaddplayer", "{\"GAME\":", "not JSON"},
        {"/gameaddplayer", "[1,2]", "not a JSON object"},
        {"/gameaddplayer", R"({"GAME":"VezovoRozaz","NAME":"A","FBID":"1"})", "EMAIL is missing"},
        {"/gameaddplayer", R"({"GAME":"VezovoRozaz","NAME":"A","FBID":1,"EMAIL":""})", "FBID is not a string"},
        {"/gameaddplayer", R"({"GAME":"VezovoRozaz","NAME":null,"FBID":"1","EMAIL":""})", "NAME is not a string"},
        {"/gameaddplayer", R"({"GAME":"","NAME":"A","FBID":"1","EMAIL":""})", "GAME is empty"},
        {"/gameupdateplayer", R"({"GAME":"VezovoRozaz","NAME":"A","FBID":"","EMAIL":""})", "FBID is empty"},
        {"/gameaddplayer", R"({"GAME":"VezovoRozaz","NAME":"A\u0000B","FBID":"1","EMAIL":""})", "control character"},
        {"/gameaddplayer", "{\"GAME\":\"VezovoRozaz\",\"NAME\":\"\xff\xfe\",\"FBID\":\"1\",\"EMAIL\":\"\"}", "not JSON"},
        {"/gameaddplayer", R"({"GAME":"VezovoRozaz","NAME":")" + std::string(201, 'n') + R"(","FBID":"1","EMAIL":""})",
         "longer than 200"},
        {"/gamegetplayer", R"({"FBID":["1"]})", "FBID is not a string"},
        {"/gamegetplayer", R"({"fbid":"1"})", "FBID is missing"},
    };
    auto logged = [&](const char* why) {
        std::lock_guard lock(m);
        for (const auto& l : lines)
            if (l.find("refused a request") != std::string::npos && l.find(why) != std::string::npos) return true;
        return false;
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(m);
            lines.clear();
        }
        auto r = post(c.route, c.body);
        ASSERT_TRUE(r) << c.body;
        EXPECT_EQ(r->status, 400) << c.body;
        EXPECT_NE(r->body.find(c.why), std::string::npos) << c.body << " -> " << r->body;
        EXPECT_TRUE(logged(c.why)) << c.body;
    }
    auto big = post("/gameaddplayer", std::string(5000, ' '));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413) << "bodies are limited in size";
    EXPECT_EQ(big->body, "Payload Too Large: the body is larger than 4096 bytes");
    EXPECT_TRUE(logged("larger than 4096 bytes")) << "refused like every other body";
    EXPECT_TRUE(store_->get("1").empty()) << "nothing refused was stored";
    // The server keeps answering.
    EXPECT_EQ(post("/gameaddplayer", PlayerData{"VezovoRozaz", "A", "1", ""}.toJson())->body, "Registered");
}

// ---- a store that fails ----

class BrokenStore : public rserver::PlayerStore {
public:
    AddOutcome add(const PlayerRecord&) override { throw rserver::StoreError("disk full"); }
    std::vector<PlayerRecord> get(const std::string&) override { throw rserver::StoreError("disk full"); }
    bool update(const PlayerRecord&) override { throw rserver::StoreError("disk full"); }
    std::string describe() const override { return "broken"; }
};

TEST(RecordRoutes, AFailingStoreAnswersErrorAndLogsWhy) {
    rserver::setLogQuiet(true);
    std::vector<std::string> lines;
    std::mutex m;
    const SinkGuard guard;
    rserver::setLogSink([&](const std::string& l) {
        std::lock_guard lock(m);
        lines.push_back(l);
    });
    BrokenStore store;
    rserver::HttpRunner runner(2);
    rserver::installRecordRoutes(runner.server(), store);
    const int port = runner.start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    httplib::Client c("127.0.0.1", port);
    const std::string record = PlayerData{"VezovoRozaz", "A", "1", ""}.toJson();
    for (const auto& [route, body] : std::vector<std::pair<std::string, std::string>>{
             {"/gameaddplayer", record}, {"/gamegetplayer", getPlayerBody("1")}, {"/gameupdateplayer", record}}) {
        auto r = c.Post((std::string(rserver::kBasePath) + route).c_str(), body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 500) << route;
        EXPECT_EQ(r->body, "Error") << route;
    }
    runner.stop();
    rserver::setLogSink(nullptr);
    int failures = 0;
    for (const auto& l : lines) failures += l.find("store failure: disk full") != std::string::npos;
    EXPECT_EQ(failures, 3);
}

// ---- a server killed in the middle of writing ----

TEST_P(EngineTest, AServerKilledWhileWritingLosesNoAcknowledgedRecord) {
    servertest::ServerProcess server;
    ASSERT_TRUE(server.start({"--db", spec_, "--threads", "8"}));
    std::mutex m;
    std::vector<std::string> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 6; ++w)
        writers.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", server.port());
            c.set_connection_timeout(2);
            c.set_read_timeout(2);
            for (int i = 0; !stop; ++i) {
                const std::string id = std::to_string(w) + "-" + std::to_string(i);
                auto r = c.Post("/plumdropv1/gameaddplayer", PlayerData{"VezovoRozaz", "W", id, ""}.toJson(),
                                "application/json");
                if (!r) break;  // the server is gone
                if (r->status == 200 && r->body == "Registered") {
                    std::lock_guard lock(m);
                    acknowledged.push_back(id);
                }
            }
        });
    // Kill it once a good number of records is acknowledged, writes still going.
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(m);
            if (acknowledged.size() >= 300) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.kill9();
    stop = true;
    for (auto& t : writers) t.join();
    ASSERT_GE(acknowledged.size(), 300u);

    auto store = open(1);
    size_t missing = 0;
    for (const auto& id : acknowledged) missing += store->get(id).size() != 1;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged records";

    // A new server on the same database carries on.
    servertest::ServerProcess again;
    ASSERT_TRUE(again.start({"--db", spec_}));
    httplib::Client c("127.0.0.1", again.port());
    auto r = c.Post("/plumdropv1/gameaddplayer", PlayerData{"VezovoRozaz", "W", acknowledged.front(), ""}.toJson(),
                    "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "Exist");
    EXPECT_EQ(again.stop(), 0) << "SIGTERM stops the server cleanly";
}

}  // namespace
