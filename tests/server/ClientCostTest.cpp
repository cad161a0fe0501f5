// What one client can cost the server: the request framer's limits, and the
// HTTP front on real loopback servers (slow, endless and flooding clients,
// the rate and connection limits, refusals with their reason), the picture
// cache's bounds, data files that are no files, and command lines.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "DataFile.h"
#include "HttpRunner.h"
#include "MoreGamesService.h"
#include "PlayerStore.h"
#include "RecordService.h"
#include "RequestFramer.h"
#include "ServerLog.h"
#include "ServerPictures.h"
#include "SocialGraph.h"
#include "engine/Json.h"
#include "online/DatabaseHelper.h"
#include "server/ServerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using rserver::RequestFramer;
using State = RequestFramer::State;

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

std::string deep(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Until the parser's entry has its depth limit, a deep document that is
// written out again overflows the stack: those cases wait for it.
bool parserLimitsDepth() { return !eng::parseJson(deep(100000)); }

// ---- the framer ----

TEST(RequestFramer, FindsWhereARequestEndsAndRefusesWhatPassesTheLimits) {
    const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string post = "POST /p HTTP/1.1\r\nHost: a\r\n";
    const std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    std::string manyHeaders = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 65; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    std::string manySmallChunks = chunked;
    for (int i = 0; i < 257; ++i) manySmallChunks += "1\r\na\r\n";
    const struct {
        std::string bytes;
        State state;
        int status;
        size_t length;  // when complete
        const char* why;
    } cases[] = {
        {get, State::Complete, 0, get.size(), ""},
        {get + "GET /next HTTP/1.1\r\n", State::Complete, 0, get.size(), "a pipelined request is left"},
        {"GET / HTTP/1.1\r\nHost: a\r\n", State::NeedMore, 0, 0, ""},
        {post + "Content-Length: 5\r\n\r\nabc", State::NeedMore, 0, 0, ""},
        {post + "Content-Length: 5\r\n\r\nabcdeGET", State::Complete, 0, post.size() + 21 + 5, ""},
        {post + "Content-Length: 477000000\r\n\r\n", State::Refused, 413, 0, "larger than 4096 bytes"},
        {chunked + "3\r\nabc\r\n0\r\n\r\n", State::Complete, 0, chunked.size() + 13, ""},
        {chunked + "3;name=x\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n", State::Complete, 0, chunked.size() + 34, ""},
        {chunked + "1001\r\n", State::Refused, 413, 0, "larger than 4096 bytes"},
        {chunked + "800\r\n" + std::string(2048, 'a') + "\r\n800\r\n" + std::string(2048, 'a') + "\r\n1\r\n",
         State::Refused, 413, 0, "larger than 4096 bytes"},
        {chunked + "ffffffffffffffffffffffff\r\n", State::Refused, 413, 0, "larger than 4096 bytes"},
        {manySmallChunks, State::Refused, 413, 0, "more than 256 chunks"},
        {chunked + "zz\r\n", State::Refused, 400, 0, "hexadecimal"},
        {chunked + "3\r\nabcX\r\n", State::Refused, 400, 0, "CR LF"},
        {chunked + std::string(70, '0'), State::Refused, 400, 0, "longer than 64"},
        {post + "Transfer-Encoding: gzip\r\n\r\n", State::Refused, 501, 0, "not supported"},
        {post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", State::Refused, 400, 0, "together"},
        {post + "Content-Length: 3\r\nContent-Length: 4\r\n\r\n", State::Refused, 400, 0, "two different"},
        {post + "Content-Length: -3\r\n\r\n", State::Refused, 400, 0, "not a number"},
        {"GET / HTTP/2.0\r\n\r\n", State::Refused, 505, 0, "version"},
        {"GET /\r\n\r\n", State::Refused, 400, 0, "malformed"},
        {"GET / HTTP/1.1\nHost: a\r\n\r\n", State::Refused, 400, 0, "CR LF"},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", State::Refused, 400, 0, "header line is malformed"},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n", State::Refused, 414, 0, "longer than 8192"},
        {"GET /" + std::string(9000, 'a'), State::Refused, 414, 0, "longer than 8192"},
        {manyHeaders, State::Refused, 431, 0, "more than 64 header lines"},
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(17000, 'a'), State::Refused, 431, 0, "larger than 16384"},
    };
    for (const auto& c : cases) {
        const std::string label = c.bytes.substr(0, 80);
        RequestFramer whole;
        EXPECT_EQ(whole.feed(c.bytes), c.state) << label;
        EXPECT_EQ(whole.status(), c.status) << label;
        if (c.state == State::Complete) {
            EXPECT_EQ(whole.length(), c.length) << label;
        }
        if (c.state == State::Refused) {
            EXPECT_NE(whole.reason().find(c.why), std::string::npos) << whole.reason();
        }
        // Byte by byte, the same outcome, and no later than the bytes that decide it.
        RequestFramer drip;
        State s = State::NeedMore;
        size_t used = 0;
        while (s == State::NeedMore && used < c.bytes.size()) s = drip.feed(std::string_view(c.bytes).substr(0, ++used));
        EXPECT_EQ(s, c.state) << label;
        EXPECT_EQ(drip.status(), c.status) << label;
        if (c.state == State::Complete) {
            EXPECT_EQ(used, c.length) << label;
        }
    }
}

TEST(RequestFramer, HandsOnTheRequestWithoutTheAwaitedContinueAndKnowsWhenToClose) {
    const std::string head = "POST /p HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    RequestFramer f;
    EXPECT_EQ(f.feed(head), State::NeedMore);
    EXPECT_TRUE(f.headComplete());
    EXPECT_TRUE(f.expectsContinue());
    EXPECT_EQ(f.method(), "POST");
    EXPECT_EQ(f.target(), "/p");
    EXPECT_EQ(f.feed(head + "{}"), State::Complete);
    EXPECT_EQ(f.request(head + "{}"), "POST /p HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_FALSE(f.wantsClose());

    const struct {
        const char* bytes;
        bool close;
    } cases[] = {{"GET / HTTP/1.0\r\n\r\n", true},
                 {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", false},
                 {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", true},
                 {"GET / HTTP/1.1\r\nConnection: TE, close\r\n\r\n", true},
                 {"GET / HTTP/1.1\r\n\r\n", false}};
    for (const auto& c : cases) {
        RequestFramer g;
        ASSERT_EQ(g.feed(c.bytes), State::Complete) << c.bytes;
        EXPECT_EQ(g.wantsClose(), c.close) << c.bytes;
    }
}

// ---- the front, on a loopback server in this process ----

class FrontTest : public ::testing::Test {
protected:
    void start(rserver::HttpLimits limits = {}, int threads = 4) {
        rserver::setLogQuiet(true);
        rserver::setLogSink([this](const std::string& l) {
            std::lock_guard lock(m_);
            lines_.push_back(l);
        });
        dir_ = servertest::makeTempDir("rummy-front");
        ASSERT_FALSE(dir_.empty());
        store_ = rserver::openSqliteStore((dir_ / "players.sqlite").string(), 2);
        runner_ = std::make_unique<rserver::HttpRunner>(threads, rserver::kMaxRecordBody, limits);
        port_ = runner_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        // What one client may cost is the front's, whoever the client is: open records.
        rserver::RecordAccess access;
        access.open = true;
        access.hosts = rserver::servedHosts("127.0.0.1", port_);
        access.hosts.push_back("127.0.0.1");  // the raw requests here name the host alone
        rserver::installRecordRoutes(runner_->server(), *store_, std::move(access));
        writeFile(dir_ / "more.json", R"({"Sheet1":[]})");
        rserver::installMoreGamesRoutes(runner_->server(), {(dir_ / "more.json").string(), "http://127.0.0.1:1"});
        runner_->serve();
    }
    void TearDown() override {
        if (runner_) runner_->stop();
        rserver::setLogSink(nullptr);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    bool logged(const std::string& needle) {
        std::lock_guard lock(m_);
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

    // A client from another loopback address (127.0.0.1 by default), with
    // limits on every wait.
    httplib::Client client(const std::string& source = "127.0.0.1") {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(3);
        c.set_read_timeout(3);
        c.set_write_timeout(3);
        c.set_socket_options([source](socket_t sock) {
            sockaddr_in src{};
            src.sin_family = AF_INET;
            ::inet_pton(AF_INET, source.c_str(), &src.sin_addr);
            ::bind(sock, reinterpret_cast<sockaddr*>(&src), sizeof src);
        });
        return c;
    }

    // A game's requests: its player added and read back, the list fetched.
    void expectServed(const std::string& id) {
        auto c = client();
        auto add = c.Post("/plumdropv1/gameaddplayer", PlayerData{"VezovoRozaz", "A", id, ""}.toJson(), "application/json");
        ASSERT_TRUE(add) << httplib::to_string(add.error());
        EXPECT_EQ(add->status, 200);
        EXPECT_EQ(add->body, "Registered");
        auto get = client().Post("/plumdropv1/gamegetplayer", getPlayerBody(id), "application/json");
        ASSERT_TRUE(get) << httplib::to_string(get.error());
        EXPECT_NE(get->body.find(id), std::string::npos);
        auto more = client().Get("/moregames.json");
        ASSERT_TRUE(more) << httplib::to_string(more.error());
        EXPECT_EQ(more->status, 200);
    }

    fs::path dir_;
    std::unique_ptr<rserver::PlayerStore> store_;
    std::unique_ptr<rserver::HttpRunner> runner_;
    int port_ = 0;
    std::mutex m_;
    std::vector<std::string> lines_;
};

const std::string kAddHead = "POST /plumdropv1/gameaddplayer HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";

TEST_F(FrontTest, ANormalClientIsServedWhile500SlowConnectionsAreHeld) {
    rserver::HttpLimits limits;
    limits.requestSeconds = 60;  // held for the whole test
    start(limits, 4);
    // 500 clients, 100 from each of five addresses, each with a request
    // begun and never finished.
    std::vector<servertest::RawConnection> slow;
    for (int i = 0; i < 500; ++i) {
        slow.emplace_back(port_, "127.0.0." + std::to_string(2 + i % 5));
        ASSERT_TRUE(slow.back().ok()) << i;
        ASSERT_TRUE(slow.back().send(kAddHead + "X-Slow: 1\r\n"));
    }
    for (int round = 0; round < 3; ++round) {
        expectServed("normal-" + std::to_string(round));
        for (auto& s : slow) ASSERT_TRUE(s.send("X-Slow-" + std::to_string(round) + ": still coming\r\n"));
    }
    int answered = 0;
    for (auto& s : slow) answered += s.readable();
    EXPECT_EQ(answered, 0) << "the slow connections are held, not refused";
}

TEST_F(FrontTest, ARequestMustArriveWholeWithinItsTime) {
    rserver::HttpLimits limits;
    limits.requestSeconds = 1;
    start(limits);
    servertest::RawConnection trickle(port_, "127.0.0.2"), silent(port_, "127.0.0.3");
    ASSERT_TRUE(trickle.send(kAddHead));
    std::string answer;
    for (int i = 0; i < 40 && answer.empty(); ++i) {
        trickle.send("X-Line-" + std::to_string(i) + ": 1\r\n");
        if (trickle.readable(200)) answer = trickle.readAll(3);
    }
    EXPECT_EQ(servertest::statusOf(answer), 408) << answer;
    EXPECT_NE(answer.find("Request Timeout: the request was not complete within 1 s"), std::string::npos) << answer;
    EXPECT_TRUE(logged("POST /plumdropv1/gameaddplayer: refused a request from 127.0.0.2: the request was not complete"));
    EXPECT_EQ(silent.readAll(5), "") << "a connection that never sent anything is closed without an answer";
    expectServed("after");
}

TEST_F(FrontTest, BodiesAndHeadsTooLargeAreRefusedAtOnceWithTheReason) {
    start();
    {
        servertest::RawConnection c(port_);
        ASSERT_TRUE(c.send(kAddHead + "Content-Length: 477000000\r\n\r\n"));
        const std::string answer = c.readAll(5);
        EXPECT_EQ(servertest::statusOf(answer), 413) << answer;
        EXPECT_NE(answer.find("\r\n\r\nPayload Too Large: the body is larger than 4096 bytes"), std::string::npos) << answer;
        EXPECT_TRUE(logged("POST /plumdropv1/gameaddplayer: refused a request from 127.0.0.1: the body is larger than 4096 bytes"));
    }
    // Endless senders: a chunked body, and header lines. Each must be
    // answered long before it has sent what it would (64 MB).
    const std::string piece = "4000\r\n" + std::string(0x4000, 'a') + "\r\n";
    std::string lines;
    for (int i = 0; i < 16; ++i) lines += "X-Flood-" + std::to_string(i) + ": " + std::string(1000, 'b') + "\r\n";
    const struct {
        std::string head, piece;
        int status;
        const char* why;
    } floods[] = {{kAddHead + "Transfer-Encoding: chunked\r\n\r\n", piece, 413, "the body is larger than 4096 bytes"},
                  {kAddHead, lines, 431, "headers are larger than 16384 bytes"}};
    for (const auto& f : floods) {
        servertest::RawConnection c(port_, "127.0.0.2");
        ASSERT_TRUE(c.send(f.head));
        size_t sent = 0;
        while (sent < (64u << 20) && !c.readable() && c.send(f.piece)) sent += f.piece.size();
        const std::string answer = c.readAll(5);
        EXPECT_EQ(servertest::statusOf(answer), f.status) << answer.substr(0, 200);
        EXPECT_NE(answer.find(f.why), std::string::npos) << answer.substr(0, 200);
        EXPECT_LT(sent, 8u << 20) << "the refusal came only after " << sent << " bytes";
    }
    EXPECT_TRUE(store_->get("1").empty());
    expectServed("after");
}

TEST_F(FrontTest, DeepBodiesAreRefusedWithAReasonAndTheServerGoesOn) {
    start();
    auto c = client();
    auto huge = c.Post("/plumdropv1/gameaddplayer", deep(100000), "application/json");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(huge->body, "Payload Too Large: the body is larger than 4096 bytes");
    // As deep as fits in a body.
    for (const char* route : {"/plumdropv1/gameaddplayer", "/plumdropv1/gamegetplayer"}) {
        auto r = client().Post(route, deep(2000), "application/json");
        ASSERT_TRUE(r) << route;
        EXPECT_EQ(r->status, 400) << route;
        EXPECT_EQ(r->body.rfind("Bad Request: the body is not", 0), 0u) << r->body;
    }
    EXPECT_TRUE(logged(": refused a request from 127.0.0.1: the body is not"));
    expectServed("after");
}

TEST_F(FrontTest, OneClientsRateAndConnectionsAreLimitedWhileOthersAreServed) {
    rserver::HttpLimits limits;
    limits.clientRate = 1;
    limits.clientBurst = 10;
    limits.maxClientConnections = 3;
    start(limits);
    auto greedy = client("127.0.0.2");
    int ok = 0, limited = 0;
    std::string refusal, retryAfter;
    for (int i = 0; i < 40; ++i) {
        auto r = greedy.Get("/");
        ASSERT_TRUE(r) << i;
        if (r->status == 200) ++ok;
        if (r->status == 429) {
            ++limited;
            refusal = r->body;
            retryAfter = r->get_header_value("Retry-After");
        }
    }
    EXPECT_GE(ok, 10) << "the burst is served";
    EXPECT_GE(limited, 1);
    EXPECT_EQ(ok + limited, 40);
    EXPECT_EQ(refusal, "Too Many Requests: more requests from 127.0.0.2 than the limit of 1 a second");
    EXPECT_EQ(retryAfter, "1");
    EXPECT_TRUE(logged("GET /: refused a request from 127.0.0.2: more requests from 127.0.0.2 than the limit"));
    {
        std::lock_guard lock(m_);
        EXPECT_LE(std::count_if(lines_.begin(), lines_.end(),
                                [](const std::string& l) { return l.find("than the limit of 1 a second") != std::string::npos; }),
                  5)
            << "refusals of one client are not logged one by one";
    }

    std::vector<servertest::RawConnection> held;
    for (int i = 0; i < 3; ++i) held.emplace_back(port_, "127.0.0.3");
    expectServed("while-held");  // the server has taken the three
    servertest::RawConnection fourth(port_, "127.0.0.3");
    const std::string answer = fourth.readAll(5);
    EXPECT_EQ(servertest::statusOf(answer), 503) << answer;
    EXPECT_NE(answer.find("more than 3 connections from 127.0.0.3 are open"), std::string::npos) << answer;
    for (auto& h : held) EXPECT_FALSE(h.readable());
    expectServed("other");
}

TEST_F(FrontTest, AClientThatReconnectsOnReadingItsAnswerIsNotRefusedForTheConnectionBeingClosed) {
    rserver::HttpLimits limits;
    limits.maxClientConnections = 1;
    start(limits);
    // The answer is out and the server only waits for this client to close
    // its side; a new connection from the same address is a new request.
    servertest::RawConnection done(port_, "127.0.0.4");
    ASSERT_TRUE(done.send("GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    ASSERT_EQ(servertest::statusOf(done.readAll(5)), 200);
    servertest::RawConnection next(port_, "127.0.0.4");
    ASSERT_TRUE(next.send("GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(servertest::statusOf(next.readAll(5)), 200);
}

TEST_F(FrontTest, KeptAlivePipelinedAndContinuedRequestsAreAnsweredInOrder) {
    start();
    servertest::RawConnection c(port_);
    const std::string body = PlayerData{"VezovoRozaz", "A", "p1", ""}.toJson();
    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n" + kAddHead + "Content-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body + "GET /moregames.json HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    const std::string answers = c.readAll(5);
    const size_t first = answers.find("rummy-server\n"), second = answers.find("Registered"),
                 third = answers.find(R"({"Sheet1":[]})");
    ASSERT_NE(first, std::string::npos) << answers;
    ASSERT_NE(second, std::string::npos) << answers;
    ASSERT_NE(third, std::string::npos) << answers;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);

    servertest::RawConnection waiting(port_);
    const std::string other = PlayerData{"VezovoRozaz", "A", "p2", ""}.toJson();
    ASSERT_TRUE(waiting.send(kAddHead + "Expect: 100-continue\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(other.size()) + "\r\n\r\n"));
    ASSERT_TRUE(waiting.readable(3000));
    char buf[64] = {};
    const ssize_t n = ::recv(waiting.fd(), buf, sizeof buf - 1, 0);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(waiting.send(other));
    const std::string answer = waiting.readAll(5);
    EXPECT_EQ(servertest::statusOf(answer), 200) << answer;
    EXPECT_NE(answer.find("Registered"), std::string::npos);
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << "one interim answer only";
}

TEST_F(FrontTest, KeptAliveConnectionsIdleBetweenRequestsHoldNoRequestThread) {
    start({}, 1);  // a single request thread
    // Reads one whole answer (head and Content-Length body) off a connection.
    auto answerOn = [](servertest::RawConnection& c) {
        std::string in;
        while (c.readable(3000)) {
            char buf[4096];
            const ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
            const size_t head = in.find("\r\n\r\n");
            const size_t len = in.find("Content-Length: ");
            if (head != std::string::npos && len != std::string::npos &&
                in.size() >= head + 4 + std::stoul(in.substr(len + 16)))
                break;
        }
        return in;
    };
    // Clients that asked once and keep their connection open, saying nothing.
    std::vector<servertest::RawConnection> idle;
    for (int i = 0; i < 4; ++i) {
        idle.emplace_back(port_, "127.0.0.2");
        ASSERT_TRUE(idle.back().send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
        EXPECT_EQ(servertest::statusOf(answerOn(idle.back())), 200) << i;
    }
    expectServed("while-idle");
    // The idle ones were kept open all along: their next request is answered
    // on the same connection.
    for (auto& c : idle) {
        EXPECT_FALSE(c.readable()) << "not closed";
        ASSERT_TRUE(c.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
        EXPECT_EQ(servertest::statusOf(answerOn(c)), 200);
    }
}

// ---- the social stand-in behind the same front ----

TEST(SocialFront, DeepAndLargeBodiesAreRefusedAndTheStandInGoesOn) {
    rserver::setLogQuiet(true);
    const auto dir = servertest::makeTempDir("rummy-social-front");
    writeFile(dir / "social.json", R"({"accounts":[{"id":"1","name":"Asha","password":"asha-test","friends":[]}]})");
    rserver::SocialGraph graph(dir / "social.json");
    std::string error;
    ASSERT_TRUE(graph.load(error)) << error;
    rserver::HttpRunner runner(2, rserver::kMaxRecordBody);
    graph.install(runner.server());
    const int port = runner.start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(3);
    auto huge = c.Post("/login", deep(100000), "application/json");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    auto nested = c.Post("/login", deep(2000), "application/json");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->status, 400);
    EXPECT_EQ(eng::Json::parse(nested->body)["error"]["type"], "OAuthException");
    auto login = c.Post("/login", R"({"id":"1","password":"asha-test","permissions":["public_profile"]})", "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    runner.stop();
    fs::remove_all(dir);
}

// ---- pictures ----

TEST(PictureCache, KeepsTheLatelyAskedForWithinItsCountAndBytes) {
    struct Restore {
        ~Restore() { rserver::setPictureCacheLimits(rserver::kPictureCacheCount, rserver::kPictureCacheBytes); }
    } restore;
    rserver::setPictureCacheLimits(0, 0);  // empty
    rserver::setPictureCacheLimits(4, 1u << 20);
    auto draws = [] { return rserver::pictureCacheStats().draws; };
    const std::string first = rserver::appIconPng("kept", 64);
    const size_t afterFirst = draws();
    EXPECT_EQ(rserver::appIconPng("kept", 64), first);
    EXPECT_EQ(draws(), afterFirst) << "asked again, not drawn again";
    for (int i = 0; i < 10; ++i) {
        rserver::appIconPng("kept", 100 + i);
        rserver::appIconPng("kept", 64);  // asked for all along: stays
    }
    EXPECT_EQ(draws(), afterFirst + 10);
    EXPECT_LE(rserver::pictureCacheStats().count, 4u);
    for (int i = 0; i < 4; ++i) rserver::appIconPng("kept", 200 + i);
    const size_t beforeAgain = draws();
    EXPECT_EQ(rserver::appIconPng("kept", 64), first) << "drawn again the same";
    EXPECT_EQ(draws(), beforeAgain + 1) << "the least recently asked for went first";

    // By bytes: room for two and a half of these.
    const size_t one = rserver::appIconPng("big", 256).size();
    rserver::setPictureCacheLimits(1000, one * 5 / 2 + 64);
    for (int i = 1; i < 6; ++i) rserver::appIconPng("big", 256 + i);
    const auto stats = rserver::pictureCacheStats();
    EXPECT_LE(stats.bytes, one * 5 / 2 + 64);
    EXPECT_GE(stats.count, 1u);
    EXPECT_LE(stats.count, 3u);

    // A flood of names costs no more drawings than there are looks.
    rserver::setPictureCacheLimits(1000, 16u << 20);
    const size_t beforeNames = draws();
    for (int i = 0; i < 200; ++i) EXPECT_EQ(rserver::appIconPng("name-" + std::to_string(i), 16).substr(1, 3), "PNG");
    EXPECT_LE(draws() - beforeNames, 48u);

    // Eight threads asking for one new picture at once draw it once.
    const size_t beforeCrowd = draws();
    std::vector<std::thread> crowd;
    std::atomic<int> ready{0};
    std::vector<std::string> got(8);
    for (int t = 0; t < 8; ++t)
        crowd.emplace_back([&, t] {
            ++ready;
            while (ready < 8) std::this_thread::yield();
            got[static_cast<size_t>(t)] = rserver::profilePicturePng("crowd", 77);
        });
    for (auto& t : crowd) t.join();
    EXPECT_EQ(draws(), beforeCrowd + 1);
    for (const auto& g : got) EXPECT_EQ(g, got[0]);
    EXPECT_FALSE(got[0].empty());
}

// ---- data files ----

TEST(DataFiles, OnlyRegularFilesWithinTheirSizeAreRead) {
    const auto dir = servertest::makeTempDir("rummy-files");
    writeFile(dir / "big.json", std::string((1u << 20) + 1, ' '));
    writeFile(dir / "ok.json", R"({"Sheet1":[]})");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const struct {
        fs::path path;
        const char* why;
    } cases[] = {{"/dev/zero", "is a device"},
                 {dir / "pipe", "is a pipe"},
                 {dir, "is a folder"},
                 {dir / "big.json", "larger than 1048576 bytes"},
                 {dir / "missing.json", "cannot read"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(rserver::readDataFile(c.path, rserver::kMaxMoreGamesFile, error)) << c.path;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(rserver::readDataFile(dir / "ok.json", rserver::kMaxMoreGamesFile, error), R"({"Sheet1":[]})");
    EXPECT_EQ(rserver::unusableDataPath(dir / "missing.json"), "") << "it may appear later";
    EXPECT_NE(rserver::unusableDataPath("/dev/zero"), "");

    // The more-games route answers each at once, with a log line.
    rserver::setLogQuiet(true);
    std::mutex m;
    std::vector<std::string> lines;
    rserver::setLogSink([&](const std::string& l) {
        std::lock_guard lock(m);
        lines.push_back(l);
    });
    auto loggedWhy = [&](const char* why) {
        std::lock_guard lock(m);
        return std::any_of(lines.begin(), lines.end(), [why](const std::string& l) {
            return l.rfind("more games: ", 0) == 0 && l.find(why) != std::string::npos;
        });
    };
    for (const auto& c : cases) {
        rserver::HttpRunner runner(2);
        rserver::installMoreGamesRoutes(runner.server(), {c.path.string(), "http://127.0.0.1:1"});
        const int port = runner.start("127.0.0.1", 0);
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(3);
        auto r = client.Get("/moregames.json");
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, 500);
        runner.stop();
        EXPECT_TRUE(loggedWhy(c.why)) << c.why;
    }
    rserver::setLogSink(nullptr);

    // The stand-in's accounts the same (with a larger limit).
    writeFile(dir / "big.json", std::string(rserver::kMaxSocialFile + 1, ' '));
    for (auto c : cases) {
        if (c.path == dir / "big.json") c.why = "larger than 4194304 bytes";
        rserver::SocialGraph g(c.path);
        EXPECT_FALSE(g.load(error)) << c.path;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    writeFile(dir / "deep.json", R"({"accounts":[)" + deep(100000) + "]}");
    rserver::SocialGraph deepGraph(dir / "deep.json");
    EXPECT_FALSE(deepGraph.load(error));
    fs::remove_all(dir);
}

TEST(DataFiles, ADeepMoreGamesFileIsRefusedNotWrittenOut) {
    if (!parserLimitsDepth()) GTEST_SKIP() << "the JSON entry has no depth limit yet";
    std::string error;
    const std::string text = R"({"Sheet1":[{"App_Name":"A","Package_Name":"a","Image":"/i.png","x":)" + deep(100000) + "}]}";
    EXPECT_FALSE(rserver::moreGamesDocument(text, "http://127.0.0.1:1", error));
    EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
}

// ---- the program: its command line and a deep body against it ----

// Runs the server with args; its exit status, or -1 when it was still running
// after the time (and was stopped).
int runServer(const std::vector<std::string>& args, const fs::path& output, double seconds = 10) {
    std::vector<std::string> argv = {RUMMY_SERVER_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    servertest::Child child;
    if (!child.start(argv, output)) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child.pid(), &status, WNOHANG) == child.pid()) {
            child.forget();
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(ServerCommandLine, NonsenseIsRefusedWithTheReason) {
    const auto dir = servertest::makeTempDir("rummy-cli");
    writeFile(dir / "file", "x");
    const std::string db = (dir / "p.sqlite").string();
    const struct {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"--port", "007"}, "--port takes a number from 0 to 65535, not '007'"},
        {{"--port", "70000"}, "--port takes a number"},
        {{"--port", "-1"}, "--port takes a number"},
        {{"--port", " 5"}, "--port takes a number"},
        {{"--port", ""}, "--port takes a number"},
        {{"--port"}, "--port needs a value"},
        {{"--host", ""}, "--host needs a value"},
        {{"--host", "a b"}, "--host takes an IP address or a host name"},
        {{"--host", "-x.example"}, "--host takes"},
        {{"--threads", "0"}, "--threads takes a number from 1 to 256"},
        {{"--threads", "08"}, "--threads takes"},
        {{"--request-timeout", "0"}, "--request-timeout takes a number from 1"},
        {{"--rate-limit", "1.5"}, "--rate-limit takes"},
        {{"--rate-burst", "0"}, "--rate-burst takes"},
        {{"--max-connections", "x"}, "--max-connections takes"},
        {{"--client-connections", "0"}, "--client-connections takes"},
        {{"--public-url", "ftp://x"}, "--public-url takes"},
        {{"--public-url", "http://"}, "--public-url takes"},
        {{"--public-url", "http://h:0"}, "--public-url takes"},
        {{"--public-url", "http://h:99999/"}, "--public-url takes"},
        {{"--public-url", "http://a b/"}, "--public-url takes"},
        {{"--data-dir", (dir / "file").string()}, "is not a folder"},
        {{"--db", "/dev/null"}, "--db: /dev/null is a device"},
        {{"--db", ""}, "--db needs a value"},
        {{"--more-games", "/dev/zero"}, "--more-games: /dev/zero is a device"},
        {{"--more-games", dir.string()}, "is a folder"},
        {{"--social", "--social-data", "/dev/zero"}, "--social-data: /dev/zero is a device"},
        {{"--social", "--db", db}, "--db is for the record server"},
        {{"--social-data", (dir / "file").string(), "--db", db}, "--social-data goes with --social"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        const fs::path out = dir / "out.txt";
        fs::remove(out);
        std::vector<std::string> args = c.args;
        EXPECT_EQ(runServer(args, out), 2) << args[0];
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find(c.why), std::string::npos) << text.str();
    }
    fs::remove_all(dir);
}

TEST(ServerProgram, ADeepBodyIsRefusedAndTheServerGoesOn) {
    const auto dir = servertest::makeTempDir("rummy-deep");
    servertest::ServerProcess server;
    ASSERT_TRUE(server.start({"--db", (dir / "p.sqlite").string(), "--request-timeout", "2", "--open-records"}));
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(5);
    auto r = c.Post("/plumdropv1/gameaddplayer", deep(100000), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(r->body, "Payload Too Large: the body is larger than 4096 bytes");
    r = c.Post("/plumdropv1/gameaddplayer", PlayerData{"VezovoRozaz", "A", "1", ""}.toJson(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "Registered");
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(dir);
}

}  // namespace
