// The player store and the record routes, against both engines: the same
// table of tests runs on SQLite and on a throwaway PostgreSQL cluster.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "HttpRunner.h"
#include "PlayerStore.h"
#include "RecordService.h"
#include "ServerLog.h"
#include "engine/Json.h"
#include "online/DatabaseHelper.h"
#include "server/LoopbackSocial.h"
#include "server/ServerTestSupport.h"

using rserver::AddOutcome;
using rserver::PlayerRecord;

namespace {

// Checks that player records survive repeated adds, awkward text, concurrent writers, a failing
// store and a killed server process. EngineTest gives each test a fresh temporary folder and a
// database spec for the engine under test, and open() can be called repeatedly to put several
// stores on that one database. RoutesTest builds on it, serving such a store over HTTP on a
// loopback port, so its requests pass through JSON parsing, validation and the store before a
// reply comes back. Log lines are collected through a sink that server threads call, hence the
// mutexes and the care over when the sink is removed.
const auto* g_pgEnvironment = ::testing::AddGlobalTestEnvironment(new servertest::PostgresEnvironment);

// Takes the log sink away before the test's locals it writes into go (a
// server thread may still be logging the last request).
struct SinkGuard {
    // Locals are destroyed in reverse order, so a guard has to be declared after the mutex and the
    // vector the sink uses; declared before them, it would clear the sink too late.
    ~SinkGuard() { rserver::setLogSink(nullptr); }
};

class EngineTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        rserver::setLogQuiet(true);
        dir_ = servertest::makeTempDir("rummy-store");
        ASSERT_FALSE(dir_.empty());
        if (GetParam() == "PostgreSQL") {
            // A skip inside SetUp still lets TearDown run, and a derived SetUp has to check for it
            // itself.
            RUMMY_POSTGRES_OR_SKIP(spec_);
        } else {
            spec_ = (dir_ / "players.sqlite").string();
        }
    }
    void TearDown() override {
        rserver::setLogSink(nullptr);
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dir_, ec);
    }
    // Each call makes a separate store on the same database, which lets a test reopen its data or
    // play two servers at once.
    std::unique_ptr<rserver::PlayerStore> open(int connections = 4) { return rserver::openStore(spec_, connections); }

    std::filesystem::path dir_;
    // Accepted both by openStore and by the server's --db option, so a test can look in-process at
    // what a server process wrote.
    std::string spec_;
};

// Supplies the suffix of the test's name, as in Engines/EngineTest.<test>/SQLite; googletest
// allows just letters, digits and underscores there.
std::string engineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

void writeTextFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values("SQLite", "PostgreSQL"), engineName);

TEST_P(EngineTest, APlayerIsRegisteredOnceAndRefreshedOnEveryLaterAdd) {
    auto store = open();
    EXPECT_EQ(store->add({"VezovoRozaz", "Asha", "1001", "asha@example.com"}), AddOutcome::Registered);
    // Existed does not mean ignored: the second add replaces name and email, as the read of
    // records[1] below shows.
    EXPECT_EQ(store->add({"VezovoRozaz", "Asha Patel", "1001", "asha.p@example.com"}), AddOutcome::Existed);
    // The same id in another game is another record.
    EXPECT_EQ(store->add({"OtherGame", "Asha", "1001", ""}), AddOutcome::Registered);
    const auto records = store->get("1001");
    ASSERT_EQ(records.size(), 2u);
    // The checks by index rest on get() ordering records by game: OtherGame comes first although
    // it was added last.
    EXPECT_EQ(records[0], (PlayerRecord{"OtherGame", "Asha", "1001", ""}));
    EXPECT_EQ(records[1], (PlayerRecord{"VezovoRozaz", "Asha Patel", "1001", "asha.p@example.com"}));
    EXPECT_TRUE(store->get("9999").empty());

    EXPECT_FALSE(store->update({"VezovoRozaz", "Nobody", "9999", ""})) << "no such record";
    EXPECT_TRUE(store->update({"VezovoRozaz", "Asha P.", "1001", "new@example.com"}));
    EXPECT_EQ(store->get("1001")[1].name, "Asha P.");
    EXPECT_TRUE(store->get("9999").empty()) << "an update never creates a record";

    // Records outlive the store object (and the server holding it).
    store.reset();
    // The first store is gone by now, so the two records must come from the database and not from
    // memory.
    EXPECT_EQ(open()->get("1001").size(), 2u);
}

// A database made by an older build had only the (game, fbid) key, which a
// get by FBID cannot use: opening it adds the index, keeps the rows, and the
// engine's own plan for get is an index search, never a scan of the table.
TEST_P(EngineTest, GetByFbidSearchesAnIndexAlsoInADatabaseOfAnOlderBuild) {
    const std::string oldTable =
        std::string("CREATE TABLE players (id ") + (GetParam() == "SQLite" ? "INTEGER" : "BIGSERIAL") +
        " PRIMARY KEY, game TEXT NOT NULL, fbid TEXT NOT NULL, name TEXT NOT NULL,"
        " email TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT '',"
        " UNIQUE (game, fbid));"
        "INSERT INTO players (game, fbid, name, email) VALUES ('Indian Rummy', 'f-old', 'Asha', 'a@example.org')";
    const std::string get = "SELECT game, name, fbid, email FROM players WHERE fbid = 'f-old' ORDER BY game";
    std::string plan;
    if (GetParam() == "SQLite") {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(spec_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, oldTable.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto store = open();
        ASSERT_EQ(store->get("f-old").size(), 1u);
        ASSERT_EQ(sqlite3_open(spec_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + get).c_str(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "\n";
        sqlite3_finalize(st);
        sqlite3_close(db);
        EXPECT_NE(plan.find("USING INDEX players_fbid"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
    } else {
        PGconn* c = PQconnectdb(spec_.c_str());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        PQclear(PQexec(c, "DROP TABLE IF EXISTS players"));
        PGresult* made = PQexec(c, oldTable.c_str());
        ASSERT_EQ(PQresultStatus(made), PGRES_COMMAND_OK) << PQresultErrorMessage(made);
        PQclear(made);
        auto store = open();
        ASSERT_EQ(store->get("f-old").size(), 1u);
        // On a table this small the planner would scan whatever indexes there
        // are; with scans made dear it shows the search it has.
        // Players enough, in three games, for the planner to tell a search
        // of the FBID index from a walk through the whole (game, fbid) key.
        PQclear(PQexec(c, "INSERT INTO players (game, fbid, name, email) SELECT 'g' || (i % 3), 'f' || i, 'n', ''"
                          " FROM generate_series(1, 20000) AS i"));
        PQclear(PQexec(c, "ANALYZE players"));

        PQclear(PQexec(c, "SET enable_seqscan = off"));
        PGresult* r = PQexec(c, ("EXPLAIN " + get).c_str());
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        for (int i = 0; i < PQntuples(r); ++i) plan += std::string(PQgetvalue(r, i, 0)) + "\n";
        PQclear(r);
        PQfinish(c);
        EXPECT_NE(plan.find("players_fbid"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
    }
}

TEST_P(EngineTest, TextsAreKeptExactlyAndNeverReadAsSql) {
    auto store = open();
    const std::vector<PlayerRecord> tricky = {
        {"VezovoRozaz", "O'Brien \"Bob\" \\ back", "1\"2\\3", "x@y"},
        {"VezovoRozaz", "'); DROP TABLE players; --", "' OR '1'='1", "a'b"},
        {"VezovoRozaz", "अपने फोन में ગુજરાતી", "2002", ""},
        {"VezovoRozaz", "", "3003", ""},
    };
    // The ids differ from one another, so each add must register; a mangled id would show up here
    // or in the exact comparison below.
    for (const auto& r : tricky) EXPECT_EQ(store->add(r), AddOutcome::Registered) << r.fbid;
    for (const auto& r : tricky) {
        const auto got = store->get(r.fbid);
        ASSERT_EQ(got.size(), 1u) << r.fbid;
        EXPECT_EQ(got[0], r);
    }
    // In a LIKE comparison "%" would match the stored rows; an equality test finds none.
    EXPECT_TRUE(store->get("%").empty()) << "no pattern matching";
    // A new add still succeeding shows that the DROP TABLE text was stored as a name and not run.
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
            // Odd threads use one store and even threads the other, four each, so the same player
            // arrives through both at once.
            rserver::PlayerStore& store = t % 2 ? *a : *b;
            // A starting gate: each thread counts itself in and spins until all eight are there,
            // so that the adds of the early rounds really collide.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                try {
                    // Everyone logs the same player in, round after round.
                    const PlayerRecord r{"VezovoRozaz", "Round " + std::to_string(round), "r" + std::to_string(round),
                                         "same@example.com"};
                    // Eight threads times 20 rounds make 160 adds for 20 ids; 20 must report
                    // Registered and the other 140 Existed.
                    if (store.add(r) == AddOutcome::Registered) ++registered;
                } catch (const rserver::StoreError& e) {
                    // An exception leaving a thread's function would terminate the whole test
                    // program, so it is counted and reported here.
                    ++failures;
                    ADD_FAILURE() << e.what();
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(registered.load(), kRounds) << "exactly one add per player reports a new record";
    // The total alone could hide one id registered twice and another never, so each id is looked
    // up too.
    for (int round = 0; round < kRounds; ++round) EXPECT_EQ(a->get("r" + std::to_string(round)).size(), 1u) << round;
}

// ---- the routes, on a real server on a loopback port ----

// The record routes, with the social stand-in telling whose a token is.
class RoutesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        social_ = std::make_unique<servertest::LoopbackSocial>(dir_, kTokenSeconds);
        store_ = open();
        rserver::TokenVerifier::Options vo;
        vo.socialUrl = social_->url();
        vo.validSeconds = kValidSeconds;
        vo.refusedSeconds = 5;
        vo.capacity = kCapacity;
        vo.now = [s = social_.get()] { return s->now(); };
        verifier_ = std::make_shared<rserver::TokenVerifier>(vo);
        port_ = runner_.bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        rserver::RecordAccess access;
        access.verifier = verifier_;
        access.hosts = rserver::servedHosts("127.0.0.1", port_);
        rserver::installRecordRoutes(runner_.server(), *store_, std::move(access));
        runner_.serve();
    }
    void TearDown() override {
        runner_.stop();
        social_.reset();
        EngineTest::TearDown();
    }
    httplib::Result post(const std::string& route, const std::string& body, const std::string& token,
                         httplib::Headers headers = {}, const char* type = "application/json") {
        httplib::Client c("127.0.0.1", port_);
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return c.Post((std::string(rserver::kBasePath) + route).c_str(), headers, body, type);
    }

    static constexpr double kTokenSeconds = 600;
    static constexpr double kValidSeconds = 30;
    static constexpr size_t kCapacity = 16;
    std::unique_ptr<servertest::LoopbackSocial> social_;
    std::shared_ptr<rserver::TokenVerifier> verifier_;
    // Declared before runner_ and therefore destroyed after it: the routes were handed a reference
    // to this store.
    std::unique_ptr<rserver::PlayerStore> store_;
    rserver::HttpRunner runner_{4};
    int port_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, RoutesTest, ::testing::Values("SQLite", "PostgreSQL"), engineName);

TEST_P(RoutesTest, TheGamesRequestsGetTheAnswersItKnows) {
    PlayerData player;
    player.NAME = "Odd \"the Ace\"";
    player.FBID = "10\"0\\1";
    player.EMAIL = "odd@example.com";
    const std::string token = social_->login(player.FBID);
    ASSERT_FALSE(token.empty());
    auto r = post("/gameaddplayer", player.toJson(), token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Registered");
    r = post("/gameaddplayer", player.toJson(), token);
    EXPECT_EQ(r->body, "Exist");

    r = post("/gamegetplayer", getPlayerBody(player.FBID), token);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(r->body, R"([{"GAME":"VezovoRozaz","NAME":"Odd \"the Ace\"","FBID":"10\"0\\1","EMAIL":"odd@example.com"}])");

    player.NAME = "Odd";
    r = post("/gameupdateplayer", player.toJson(), token);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Updated");
    r = post("/gameupdateplayer", PlayerData{"OtherGame", "Odd", player.FBID, ""}.toJson(), token);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(r->body, "Not Found");
    // A player with no record yet reads an empty list.
    EXPECT_EQ(post("/gamegetplayer", getPlayerBody("1001"), social_->login("1001"))->body, "[]");
    EXPECT_EQ(social_->meRequests(), 2) << "one check per token, then the kept answer";
}

TEST_P(RoutesTest, WithoutAValidTokenNothingIsReadOrWrittenAndNoEmailLeaves) {
    const std::string asha = social_->login("1001"), ravi = social_->login("1002");
    const PlayerData ashaRecord{"VezovoRozaz", "Asha", "1001", "asha@example.com"};
    ASSERT_EQ(post("/gameaddplayer", ashaRecord.toJson(), asha)->body, "Registered");
    const std::string loggedOut = social_->login("1001");
    social_->logout(loggedOut);

    const PlayerData overwrite{"VezovoRozaz", "Mallory", "1001", "mallory@example.com"};
    const struct {
        const char* what;
        httplib::Headers headers;
        int status;
    } callers[] = {
        {"no Authorization", {}, 401},
        {"another scheme", {{"Authorization", "Basic MTAwMTpwdy0xMDAx"}}, 401},
        {"an empty bearer", {{"Authorization", "Bearer "}}, 401},
        {"a made-up token", {{"Authorization", "Bearer 0123456789abcdef0123456789abcdef01234567"}}, 401},
        {"a logged-out token", {{"Authorization", "Bearer " + loggedOut}}, 401},
        {"a token with a tab in it", {{"Authorization", "Bearer " + asha + "\tx"}}, 401},
        {"the token of another account", {{"Authorization", "Bearer " + ravi}}, 403},
    };
    for (const auto& c : callers) {
        for (const auto& [route, body] : std::vector<std::pair<std::string, std::string>>{
                 {"/gameaddplayer", overwrite.toJson()},
                 {"/gameupdateplayer", overwrite.toJson()},
                 {"/gamegetplayer", getPlayerBody("1001")}}) {
            auto r = post(route, body, "", c.headers);
            ASSERT_TRUE(r) << c.what << " " << route;
            EXPECT_EQ(r->status, c.status) << c.what << " " << route;
            EXPECT_EQ(r->body, c.status == 401 ? "Unauthorized" : "Forbidden") << c.what << " " << route;
            EXPECT_EQ(r->body.find("asha@example.com"), std::string::npos) << c.what << " " << route;
            if (c.status == 401) {
                EXPECT_EQ(r->get_header_value("WWW-Authenticate").rfind("Bearer realm=", 0), 0u) << c.what;
            }
        }
    }
    // Ravi may not register a record under Asha's id either, even a new one.
    EXPECT_EQ(post("/gameaddplayer", PlayerData{"OtherGame", "R", "1001", ""}.toJson(), ravi)->status, 403);
    ASSERT_EQ(store_->get("1001").size(), 1u);
    EXPECT_EQ(store_->get("1001")[0], (PlayerRecord{"VezovoRozaz", "Asha", "1001", "asha@example.com"}))
        << "nothing refused was written";
    // Ravi's own record is his to write and read.
    EXPECT_EQ(post("/gameaddplayer", PlayerData{"VezovoRozaz", "Ravi", "1002", "ravi@example.com"}.toJson(), ravi)->body,
              "Registered");
    EXPECT_EQ(post("/gamegetplayer", getPlayerBody("1002"), ravi)->body,
              R"([{"GAME":"VezovoRozaz","NAME":"Ravi","FBID":"1002","EMAIL":"ravi@example.com"}])");
}

TEST_P(RoutesTest, ExpiredTokensAreRefusedOnceTheKeptAnswerRunsOut) {
    const std::string early = social_->login("1001");
    const PlayerData asha{"VezovoRozaz", "Asha", "1001", "asha@example.com"};
    ASSERT_EQ(post("/gameaddplayer", asha.toJson(), early)->body, "Registered");

    // A token that has expired at the service before its first use.
    const std::string late = social_->login("1002");
    social_->advance(kTokenSeconds + 1);
    EXPECT_EQ(post("/gamegetplayer", getPlayerBody("1002"), late)->status, 401);

    // The one checked before: kept for validSeconds, then asked again.
    social_->advance(kValidSeconds);
    auto r = post("/gamegetplayer", getPlayerBody("1001"), early);
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(r->get_header_value("WWW-Authenticate"), R"(Bearer realm="plumdropv1", error="invalid_token")");
    EXPECT_EQ(r->body.find("asha@example.com"), std::string::npos);
    EXPECT_EQ(post("/gameupdateplayer", asha.toJson(), early)->status, 401);

    // A new login works again.
    EXPECT_EQ(post("/gameupdateplayer", asha.toJson(), social_->login("1001"))->body, "Updated");
}

TEST_P(RoutesTest, ForeignHostsAndOtherBodyTypesAreRefusedBeforeAnyToken) {
    const std::string token = social_->login("1001");
    const std::string record = PlayerData{"VezovoRozaz", "Asha", "1001", "asha@example.com"}.toJson();
    const int before = social_->meRequests();
    const struct {
        const char* host;
        const char* type;
        int status;
    } cases[] = {
        {"evil.example", "application/json", 421},
        {"127.0.0.1:1", "application/json", 421},
        {"rebind.example:0", "application/json", 421},
        {nullptr, "text/plain", 415},
        {nullptr, "application/x-www-form-urlencoded", 415},
        {nullptr, "text/html; charset=utf-8", 415},
        {nullptr, "application/jsonp", 415},
    };
    for (const auto& c : cases) {
        httplib::Headers h;
        if (c.host) h.emplace("Host", c.host);
        for (const char* route : {"/gameaddplayer", "/gamegetplayer"}) {
            auto r = post(route, std::string(route) == "/gameaddplayer" ? record : getPlayerBody("1001"), token, h, c.type);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, c.status) << (c.host ? c.host : "") << " " << c.type << " " << route;
        }
    }
    // A form post in multipart shape, as a web page's form would send it.
    {
        httplib::Client c("127.0.0.1", port_);
        const httplib::MultipartFormDataItems form = {{"FBID", "1001", "", ""}};
        auto r = c.Post("/plumdropv1/gamegetplayer", {{"Authorization", "Bearer " + token}}, form);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 415);
    }
    EXPECT_EQ(social_->meRequests(), before) << "refused before the token was looked at";
    EXPECT_TRUE(store_->get("1001").empty());

    // A request without any Host (HTTP/1.0) is refused too.
    {
        const std::string body = getPlayerBody("1001");
        const std::string raw = "POST /plumdropv1/gamegetplayer HTTP/1.0\r\nContent-Type: application/json\r\n"
                                "Authorization: Bearer " + token + "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
        EXPECT_EQ(servertest::rawExchange(port_, raw).substr(0, 12), "HTTP/1.1 400");
    }
    // The names the server is reached by, in any case, and a charset, are fine.
    httplib::Headers local{{"Host", "LocalHost:" + std::to_string(port_)}};
    EXPECT_EQ(post("/gameaddplayer", record, token, local, "Application/JSON; charset=utf-8")->body, "Registered");
}

TEST_P(RoutesTest, TheKeptAnswersAreBoundedAndAnUnreachableServiceIsNeverKept) {
    // Many made-up tokens: each is asked once, the table stays within its size.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(post("/gamegetplayer", getPlayerBody("1001"), "made-up-" + std::to_string(i))->status, 401);
    EXPECT_LE(verifier_->cached(), kCapacity);
    const int asked = social_->meRequests();
    EXPECT_EQ(post("/gamegetplayer", getPlayerBody("1001"), "made-up-39")->status, 401);
    EXPECT_EQ(social_->meRequests(), asked) << "a refusal is kept for a while too";

    // With the service gone, nothing is accepted and nothing is kept.
    const std::string token = social_->login("1001");
    auto nowhere =
        std::make_shared<rserver::TokenVerifier>("http://127.0.0.1:" + std::to_string(shelltest::closedPort()));
    rserver::HttpRunner other(2);
    const int otherPort = other.bind("127.0.0.1", 0);
    rserver::RecordAccess access;
    access.verifier = nowhere;
    access.hosts = rserver::servedHosts("127.0.0.1", otherPort);
    rserver::installRecordRoutes(other.server(), *store_, std::move(access));
    other.serve();
    httplib::Client c("127.0.0.1", otherPort);
    auto r = c.Post("/plumdropv1/gamegetplayer", {{"Authorization", "Bearer " + token}}, getPlayerBody("1001"),
                    "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->body, "Error");
    EXPECT_EQ(nowhere->cached(), 0u);
    other.stop();

    // Routes with neither a verifier nor the open switch cannot be made.
    rserver::HttpRunner unused(1);
    EXPECT_THROW(rserver::installRecordRoutes(unused.server(), *store_, rserver::RecordAccess{}), std::invalid_argument);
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
    const std::string token = social_->login("1001");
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
        auto r = post(c.route, c.body, token);
        ASSERT_TRUE(r) << c.body;
        EXPECT_EQ(r->status, 400) << c.body;
        EXPECT_NE(r->body.find(c.why), std::string::npos) << c.body << " -> " << r->body;
        EXPECT_TRUE(logged(c.why)) << c.body;
    }
    auto big = post("/gameaddplayer", std::string(5000, ' '), token);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413) << "bodies are limited in size";
    EXPECT_EQ(big->body, "Payload Too Large: the body is larger than 4096 bytes");
    EXPECT_TRUE(logged("larger than 4096 bytes")) << "refused like every other body";
    EXPECT_TRUE(store_->get("1").empty()) << "nothing refused was stored";
    // The server keeps answering.
    EXPECT_EQ(post("/gameaddplayer", PlayerData{"VezovoRozaz", "A", "1001", ""}.toJson(), token)->body, "Registered");
}

TEST(RecordRoutes, TheServerAnswersToItsOwnNamesOnly) {
    using V = std::vector<std::string>;
    const struct {
        const char* host;
        int port;
        const char* publicUrl;
        V names;
    } cases[] = {
        {"127.0.0.1", 3333, "", V{"127.0.0.1:3333", "localhost:3333", "[::1]:3333"}},
        {"::1", 3333, "", V{"[::1]:3333", "127.0.0.1:3333", "localhost:3333"}},
        {"0.0.0.0", 3333, "http://10.0.0.5:3333/", V{"0.0.0.0:3333", "127.0.0.1:3333", "localhost:3333", "[::1]:3333", "10.0.0.5:3333"}},
        {"192.168.1.9", 8080, "https://Rummy.Example.com/base",
         V{"192.168.1.9:8080", "rummy.example.com", "rummy.example.com:443"}},
        {"192.168.1.9", 80, "http://rummy.example.com:80", V{"192.168.1.9:80", "192.168.1.9", "rummy.example.com:80", "rummy.example.com"}},
    };
    for (const auto& c : cases) EXPECT_EQ(rserver::servedHosts(c.host, c.port, c.publicUrl), c.names) << c.host << " " << c.publicUrl;
    EXPECT_EQ(rserver::mediaType(" Application/JSON ; charset=UTF-8"), "application/json");
    EXPECT_EQ(rserver::mediaType(""), "");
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
    const int port = runner.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // Open routes: the store's failure is what is tried here.
    rserver::RecordAccess open;
    open.open = true;
    open.hosts = rserver::servedHosts("127.0.0.1", port);
    rserver::installRecordRoutes(runner.server(), store, std::move(open));
    runner.serve();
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
    // Open routes: many writers with ids of their own, no accounts needed.
    ASSERT_TRUE(server.start({"--db", spec_, "--threads", "8", "--open-records"}));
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
    ASSERT_TRUE(again.start({"--db", spec_, "--open-records"}));
    httplib::Client c("127.0.0.1", again.port());
    auto r = c.Post("/plumdropv1/gameaddplayer", PlayerData{"VezovoRozaz", "W", acknowledged.front(), ""}.toJson(),
                    "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "Exist");
    EXPECT_EQ(again.stop(), 0) << "SIGTERM stops the server cleanly";
}

// ---- the two programs together ----

TEST_P(EngineTest, TheServerProgramAsksTheSocialServiceItIsGivenWhoseATokenIs) {
    writeTextFile(dir_ / "social.json", servertest::kLoopbackAccounts);
    writeTextFile(dir_ / "admin.key", "k3y-0f-the-l0cal-admin\n");
    servertest::ServerProcess social;
    ASSERT_TRUE(social.start({"--social", "--social-data", (dir_ / "social.json").string(), "--admin-key-file",
                              (dir_ / "admin.key").string(), "--token-seconds", "60"}));
    servertest::ServerProcess records;
    ASSERT_TRUE(records.start({"--db", spec_, "--social-url", "http://127.0.0.1:" + std::to_string(social.port())}));

    httplib::Client sc("127.0.0.1", social.port());
    auto login = [&](const std::string& id, const std::string& password) {
        auto r = sc.Post("/login", eng::toJsonText(eng::Json{{"id", id}, {"password", password}, {"permissions", {"email"}}}),
                         "application/json");
        auto j = r ? eng::parseJsonObject(r->body) : std::nullopt;
        return r && r->status == 200 && j ? (*j)["access_token"].get<std::string>() : std::string();
    };
    EXPECT_EQ(login("1001", "pw-1002"), "") << "another account's password";
    const std::string asha = login("1001", "pw-1001");
    ASSERT_FALSE(asha.empty());

    httplib::Client rc("127.0.0.1", records.port());
    const std::string record = PlayerData{"VezovoRozaz", "Asha", "1001", "asha@example.com"}.toJson();
    EXPECT_EQ(rc.Post("/plumdropv1/gameaddplayer", record, "application/json")->status, 401);
    auto added = rc.Post("/plumdropv1/gameaddplayer", {{"Authorization", "Bearer " + asha}}, record, "application/json");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->body, "Registered");
    EXPECT_EQ(rc.Post("/plumdropv1/gamegetplayer", {{"Authorization", "Bearer " + login("1002", "pw-1002")}},
                      getPlayerBody("1001"), "application/json")
                  ->status,
              403);

    // The request list is the admin's, and it never shows a token.
    EXPECT_EQ(sc.Get("/__requests")->status, 403);
    EXPECT_EQ(sc.Get("/__requests", {{"X-Admin-Key", "k3y-0f-the-l0cal-admin-not"}})->status, 403);
    auto listed = sc.Get("/__requests", {{"X-Admin-Key", "k3y-0f-the-l0cal-admin"}});
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
    EXPECT_NE(listed->body.find("\"/me\""), std::string::npos) << "the record server's check";
    EXPECT_EQ(listed->body.find(asha), std::string::npos);
    EXPECT_EQ(records.stop(), 0);
    EXPECT_EQ(social.stop(), 0);

    // Settings that cannot work stop the program at once.
    writeTextFile(dir_ / "short.key", "short\n");
    const auto out = dir_ / "refused.log";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--social", "--admin-key-file", (dir_ / "short.key").string()},
             {"--social", "--admin-key-file", (dir_ / "missing.key").string()},
             {"--social", "--token-seconds", "0"},
             {"--social-url", "ftp://127.0.0.1:1"},
             {"--social-url", "http://"}}) {
        std::vector<std::string> argv = {RUMMY_SERVER_BIN, "--port", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(servertest::run(argv, out), 2) << args.back();
    }
}

// ---- several server processes on one database ----

TEST(ServerProcesses, APlayersRequestsMayLandOnEitherOfTwoProcessesOnOnePostgres) {
    std::string spec;
    RUMMY_POSTGRES_OR_SKIP(spec);
    const auto dir = servertest::makeTempDir("rummy-procs");
    ASSERT_FALSE(dir.empty());
    {
        servertest::LoopbackSocial social(dir);
        servertest::ServerProcess a, b;
        const std::vector<std::string> args = {"--db", spec, "--threads", "2", "--social-url", social.url()};
        ASSERT_TRUE(a.start(args));
        ASSERT_TRUE(b.start(args));
        auto post = [](servertest::ServerProcess& s, const std::string& route, const std::string& body,
                       const std::string& token) {
            httplib::Client c("127.0.0.1", s.port());
            c.set_read_timeout(5);
            auto r = c.Post((std::string(rserver::kBasePath) + route).c_str(), {{"Authorization", "Bearer " + token}},
                            body, "application/json");
            return r ? std::make_pair(r->status, r->body) : std::make_pair(0, httplib::to_string(r.error()));
        };
        const std::string asha = social.login("1001");
        ASSERT_FALSE(asha.empty());
        // The login's add on one process, the player's next requests on the other and back.
        EXPECT_EQ(post(a, "/gameaddplayer", PlayerData{"VezovoRozaz", "Asha", "1001", "asha@example.com"}.toJson(), asha),
                  std::make_pair(200, std::string("Registered")));
        EXPECT_EQ(post(b, "/gameaddplayer", PlayerData{"VezovoRozaz", "Asha", "1001", "asha@example.com"}.toJson(), asha),
                  std::make_pair(200, std::string("Exist")));
        EXPECT_EQ(post(b, "/gameupdateplayer", PlayerData{"VezovoRozaz", "Asha P", "1001", "asha@example.com"}.toJson(), asha),
                  std::make_pair(200, std::string("Updated")));
        const auto got = post(a, "/gamegetplayer", getPlayerBody("1001"), asha);
        EXPECT_EQ(got.first, 200);
        EXPECT_NE(got.second.find(R"("NAME":"Asha P")"), std::string::npos) << got.second;
        // Another account's token is refused by either.
        const std::string ravi = social.login("1002");
        for (auto* s : {&a, &b}) EXPECT_EQ(post(*s, "/gamegetplayer", getPlayerBody("1001"), ravi).first, 403);
        // A logout is seen at once by a process that has not kept the token's answer.
        const std::string again = social.login("1001");
        EXPECT_EQ(post(a, "/gamegetplayer", getPlayerBody("1001"), again).first, 200);
        social.logout(again);
        EXPECT_EQ(post(b, "/gamegetplayer", getPlayerBody("1001"), again).first, 401);
        EXPECT_EQ(a.stop(), 0);
        EXPECT_EQ(b.stop(), 0);
    }
    // --reuse-port: processes that all ask for it share one port.
    servertest::ServerProcess first, second;
    ASSERT_TRUE(first.start({"--db", spec, "--open-records", "--reuse-port"}));
    const std::string port = std::to_string(first.port());
    ASSERT_TRUE(second.start({"--port", port, "--db", spec, "--open-records", "--reuse-port"}));
    EXPECT_EQ(second.port(), first.port());
    EXPECT_EQ(servertest::run({RUMMY_SERVER_BIN, "--port", port, "--db", spec, "--open-records"}, dir / "taken.log"), 1)
        << "one that does not ask for it finds the port taken";
    EXPECT_EQ(first.stop(), 0);
    httplib::Client c("127.0.0.1", second.port());
    auto r = c.Post("/plumdropv1/gamegetplayer", getPlayerBody("1001"), "application/json");
    ASSERT_TRUE(r) << "the second goes on serving the port";
    EXPECT_NE(r->body.find(R"("NAME":"Asha P")"), std::string::npos) << r->body;
    EXPECT_EQ(second.stop(), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
