// Web requests against a server on the loopback address run by the test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/Http.h"
#include "engine/ImageCodec.h"
#include "engine/Log.h"

using eng::Http;
using eng::HttpResponse;

namespace {

// Pumps answers until done() holds; the bound only matters when something is broken.
template <class Pred>
bool pumpUntil(Pred done) {
    // The steady clock ignores changes to the system time, so the limit is twenty seconds of real
    // waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        // Returning false lets the caller's assertion fail with its own place in the test; without
        // the limit a lost answer would hang the whole run.
        if (std::chrono::steady_clock::now() > deadline) return false;
        Http::pump();
        if (done()) break;
        // The condition is polled without sleeping. Giving up the time slice lets the server
        // thread run, which matters on a machine with few cores.
        std::this_thread::yield();
    }
    return true;
}

// A loopback port nobody listens on.
int closedPort() {
    // Gets a free port from the kernel and closes the socket again, so that a connection to the
    // returned number is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Must hold the size of the buffer before the call, since getsockname reads it as the limit
    // and then overwrites it.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The kernel stores the port in network byte order, so it is turned round before it goes into
    // an address as text.
    return ntohs(addr.sin_port);
}

// Each pixel has its own colour, so swapped rows, columns or channels show up in a comparison. The
// pixel at (2, 0) is blue with alpha 0: its colour survives only if nothing multiplies colour by
// alpha on the way.
eng::Picture samplePicture() {
    eng::Picture p(3, 2);
    p.at(0, 0) = {255, 0, 0, 255};
    p.at(1, 0) = {0, 255, 0, 128};
    p.at(2, 0) = {0, 0, 255, 0};
    p.at(0, 1) = {10, 20, 30, 40};
    p.at(1, 1) = {200, 100, 50, 255};
    p.at(2, 1) = {1, 2, 3, 4};
    return p;
}

// Gives each test its own server on its own thread, while the test body pumps Http on the main
// thread. What handlers and test bodies exchange while requests run goes through m_. Http itself
// is used through static calls, so its settings outlive a test and TearDown has to put them back.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Filled before the server thread starts and not changed afterwards, which is why the
        // picture handlers may read it without taking m_.
        pngBytes_ = eng::encodePng(samplePicture());
        ASSERT_FALSE(pngBytes_.empty());

        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        // Handlers run on the server's threads, so what they record is written under m_ and read
        // back under m_ by the tests.
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The inner block gives up the lock before the answer is built; the fields are
                // complete by the time a test sees the answer.
                std::lock_guard<std::mutex> lock(m_);
                postBody_ = req.body;
                postToken_ = req.get_header_value("X-Token");
                postType_ = req.get_header_value("Content-Type");
            }
            res.set_content("got " + std::to_string(req.body.size()) + " bytes", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server_.Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(pngBytes_.begin(), pngBytes_.end()), "image/png");
        });
        // Twenty bytes cover the 8 of the signature, 4 of the chunk length, 4 of the chunk name
        // and 4 of the width, so the stream ends before the height.
        server_.Get("/broken.png", [this](const httplib::Request&, httplib::Response& res) {
            // A real PNG signature followed by a cut-off stream.
            res.set_content(std::string(pngBytes_.begin(), pngBytes_.begin() + 20), "image/png");
        });
        // The length 29 is given because the literal contains zero bytes, at which a string built
        // from the pointer alone would end. It is 8 signature bytes, 4 of length, 4 of name and 13
        // of header data; 0x4e20 is 20000.
        server_.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            // The header of a 20000 x 20000 picture: refused before any pixel is decoded.
            std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29);
            // Four zero bytes fill the place of the chunk's checksum.
            res.set_content(b + std::string(4, '\0'), "image/png");
        });
        // The content type claims a picture while the body is text, so a test can tell whether the
        // bytes or the label decide.
        server_.Get("/text.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "image/png");
        });
        server_.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // Redirects from a web address to a local file, which the client has to refuse even though
        // the first address was acceptable.
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // One byte more than the limit, the smallest body that has to be refused.
        server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(Http::kMaxBodyBytes + 1, 'x'), "text/plain");
        });
        // Counts the arrival first, so a test can tell that the request is being held, then waits
        // for release(). Waiting gives up m_, which lets slowArrived() and release() take it
        // meanwhile. After ten seconds it answers anyway, so a test that never releases cannot
        // block the server for good.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_);
            ++slowArrived_;
            cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
            res.set_content("finally", "text/plain");
        });

        // Binding is separate from listening so that the port is known here, before the blocking
        // listen call moves to its own thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() and the first requests need a server that is really running, so the start is
        // awaited, but for no more than ten seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_TRUE(server_.is_running());
    }

    void TearDown() override {
        // Drop callbacks that point into this test before its locals go away.
        Http::shutdown();
        // Tests change the time limits and the offline switch for the whole process; without this
        // a limit of 300 ms would carry over into the next test.
        Http::setTimeouts(10'000, 30'000);
        Http::setOffline(false);
        // Has to come before stop(): a handler still held in /slow would otherwise keep its server
        // thread busy until its ten seconds are over.
        release();
        server_.stop();
        // TearDown also runs when an assertion in SetUp failed before the thread was started, and
        // joining a thread that was never started throws.
        if (thread_.joinable()) thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // The flag stays set, so from here on /slow answers at once for the rest of the test. It
    // changes under m_ so that a handler between checking the flag and going to sleep cannot miss
    // the wake-up.
    void release() {
        {
            std::lock_guard<std::mutex> lock(m_);
            released_ = true;
        }
        cv_.notify_all();
    }
    int slowArrived() {
        std::lock_guard<std::mutex> lock(m_);
        return slowArrived_;
    }

    // Runs one GET to the end and returns its answer.
    HttpResponse fetch(const std::string& address) {
        // Empty until the callback has run, which tells a missing answer apart from an answer with
        // default values.
        std::optional<HttpResponse> got;
        Http::get(address, [&](const HttpResponse& r) { got = r; });
        // A fatal assertion is not possible in a function that returns a value, so a timeout is
        // recorded here and the function goes on.
        EXPECT_TRUE(pumpUntil([&] { return got.has_value(); })) << address;
        // After a timeout this gives a default answer instead of reading an empty optional.
        return got.value_or(HttpResponse{});
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::vector<uint8_t> pngBytes_;

    // Guards released_, slowArrived_ and the three post fields below; cv_ is waited on with it.
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
    int slowArrived_ = 0;
    std::string postBody_, postToken_, postType_;
};

TEST_F(HttpTest, GetDeliversBodyOnlyInsidePumpOnTheCallingThread) {
    const auto mainThread = std::this_thread::get_id();
    // True just while pump() is on the stack, so the callback can record whether it was called
    // from there or from somewhere else.
    bool insidePump = false;
    int calls = 0;
    bool ranInsidePump = false;
    std::thread::id callbackThread;
    HttpResponse got;
    Http::get(url("/hello"), [&](const HttpResponse& r) {
        ++calls;
        ranInsidePump = insidePump;
        callbackThread = std::this_thread::get_id();
        got = r;
    });
    // A request counts as pending from the moment get() returns, and the callback has not run even
    // if the server has already answered.
    EXPECT_EQ(Http::pending(), 1);
    EXPECT_EQ(calls, 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int ran = 0;
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
        insidePump = true;
        // Adds up what each pump reports; the sum must be 1, so pumps that deliver nothing have to
        // return 0.
        ran += Http::pump();
        insidePump = false;
        std::this_thread::yield();
    }
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(ranInsidePump);
    EXPECT_EQ(callbackThread, mainThread);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "hello world");
    EXPECT_TRUE(got.error.empty());
    EXPECT_EQ(Http::pending(), 0);
    // Delivered once only.
    EXPECT_EQ(Http::pump(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpTest, PostSendsRawBodyAndHeaders) {
    // Contains multi-byte UTF-8 characters. size() counts bytes, so the length the server reports
    // would differ if the text were converted on the way.
    const std::string body = "{\"name\":\"\xe0\xa4\xb0\xe0\xa4\xae\xe0\xa5\x80\",\"n\":1}";
    std::optional<HttpResponse> got;
    Http::post(url("/echo"), body,
               {{"Content-Type", "application/json"}, {"X-Token", "abc 123"}},
               [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(got->body, "got " + std::to_string(body.size()) + " bytes");
    std::lock_guard<std::mutex> lock(m_);
    EXPECT_EQ(postBody_, body);
    EXPECT_EQ(postToken_, "abc 123");
    EXPECT_EQ(postType_, "application/json");
}

TEST_F(HttpTest, LargeBinaryPostBodyArrivesWholeAsRawData) {
    std::string body(300'000, '\0');
    // The cast keeps the low eight bits, so i = 37 gives 259 and is stored as 3. As 7 is odd, each
    // run of 256 positions holds all byte values, zeros included, and body[0] is already a zero at
    // which text handling would stop.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    std::optional<HttpResponse> got;
    Http::post(url("/echo"), body, {}, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok) << got->error;
    std::lock_guard<std::mutex> lock(m_);
    EXPECT_EQ(postBody_.size(), body.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 300000 bytes.
    EXPECT_TRUE(postBody_ == body);
    // Without a type of its own the body is not passed off as a web form.
    EXPECT_EQ(postType_, "application/octet-stream");
}

TEST_F(HttpTest, HttpErrorStatusIsNotOkButKeepsStatusAndBody) {
    eng::LogCapture log;
    const HttpResponse r = fetch(url("/missing?access_token=secret42"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "no such page");
    EXPECT_NE(r.error.find("404"), std::string::npos);
    EXPECT_TRUE(log.contains("Web request failed"));
    EXPECT_TRUE(log.contains("/missing"));
    // Query strings carry tokens: they stay out of the log.
    EXPECT_FALSE(log.contains("secret42"));
}

TEST_F(HttpTest, ConnectionRefusedReportsTransportError) {
    eng::LogCapture log;
    const HttpResponse r = fetch("http://127.0.0.1:" + std::to_string(closedPort()) + "/hello");
    EXPECT_FALSE(r.ok);
    // No HTTP answer arrived, so the status is 0; a server that answers with an error keeps its
    // own number, as in the 404 test.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
    EXPECT_TRUE(log.contains("Web request failed"));
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyToWebAddresses) {
    const HttpResponse ok = fetch(url("/to-hello"));
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.body, "hello world");

    const HttpResponse refused = fetch(url("/to-file"));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    // The usual first entry of that file starts with "root:", so its absence shows that the
    // contents were not handed over.
    EXPECT_EQ(refused.body.find("root:"), std::string::npos);
}

TEST_F(HttpTest, NonWebAddressesAreRefusedThroughTheCallback) {
    // Covers other schemes, the empty address, and a host and path without a scheme, which is not
    // completed to http.
    for (const std::string bad : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "",
                                  "127.0.0.1/hello", "gopher://127.0.0.1:70/"}) {
        SCOPED_TRACE(bad);
        eng::LogCapture log;
        int calls = 0;
        HttpResponse got;
        const uint64_t id = Http::get(bad, [&](const HttpResponse& r) {
            ++calls;
            got = r;
        });
        // A refused request gets a nonzero id too, so a caller need not treat it as a special
        // case.
        EXPECT_NE(id, 0u);
        EXPECT_EQ(calls, 0);  // never from inside the call itself
        // Nothing has to be transferred for a refusal, so a single pump must deliver it without
        // waiting.
        EXPECT_EQ(Http::pump(), 1);
        ASSERT_EQ(calls, 1);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.status, 0);
        EXPECT_NE(got.error.find("http"), std::string::npos) << got.error;
        EXPECT_TRUE(log.contains("Web request failed"));
    }
}

TEST_F(HttpTest, OfflineEveryRequestFailsAtTheNextPumpWithoutATransferAndOnlineTheyWorkAgain) {
    Http::setOffline(true);
    int calls = 0;
    HttpResponse got;
    Http::get(url("/hello"), [&](const HttpResponse& r) {
        ++calls;
        got = r;
    });
    // The callback counts into the same variable as the one above, so two calls mean that GET and
    // POST both failed.
    Http::post(url("/echo"), "x", {}, [&](const HttpResponse&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Http::pump(), 2);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.error, "offline");
    EXPECT_EQ(Http::pending(), 0);
    {
        std::lock_guard<std::mutex> lock(m_);
        EXPECT_EQ(postBody_, "");  // the server never heard of it
    }

    Http::setOffline(false);
    HttpResponse back = fetch(url("/hello"));
    EXPECT_TRUE(back.ok) << back.error;
}

TEST_F(HttpTest, HeaderThatWouldBreakTheRequestIsRefused) {
    // A line break in the value would add a second header, X-Admin, to the request. The other
    // cases are a name with a space, an empty name and a name containing the separating colon.
    for (const eng::HttpHeaders& headers : {eng::HttpHeaders{{"X-Token", "a\r\nX-Admin: 1"}},
                                            eng::HttpHeaders{{"Bad Name", "v"}}, eng::HttpHeaders{{"", "v"}},
                                            eng::HttpHeaders{{"X-A:b", "v"}}}) {
        std::optional<HttpResponse> got;
        Http::post(url("/echo"), "x", headers, [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
        EXPECT_FALSE(got->ok);
        EXPECT_NE(got->error.find("header"), std::string::npos) << got->error;
    }
    std::lock_guard<std::mutex> lock(m_);
    EXPECT_TRUE(postBody_.empty());  // nothing reached the server
}

TEST_F(HttpTest, PictureDownloadIsDecoded) {
    Http::PictureDone done;
    eng::Sprite sprite;
    std::optional<HttpResponse> got;
    Http::getPicture(url("/picture.png"), [&](eng::Sprite s, const HttpResponse& r) {
        sprite = std::move(s);
        got = r;
    });
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok) << got->error;
    ASSERT_NE(sprite, nullptr);
    const eng::Picture expected = samplePicture();
    ASSERT_EQ(sprite->width(), expected.width());
    ASSERT_EQ(sprite->height(), expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) EXPECT_EQ(sprite->at(x, y), expected.at(x, y)) << x << "," << y;
}

TEST_F(HttpTest, UndecodablePictureGivesNullAndFailure) {
    // The four fail at different stages: a cut-off stream, bytes that are no picture, a stated
    // size over the limit, and an HTTP error whose body is plain text.
    for (const char* path : {"/broken.png", "/text.png", "/huge.png", "/missing"}) {
        SCOPED_TRACE(path);
        eng::LogCapture log;
        int calls = 0;
        // Starts as a real picture, so the null checked below can only have come from the
        // callback.
        eng::Sprite sprite = std::make_shared<eng::Picture>(1, 1);
        HttpResponse got;
        Http::getPicture(url(path), [&](eng::Sprite s, const HttpResponse& r) {
            ++calls;
            sprite = std::move(s);
            got = r;
        });
        // Waits for the call count and not for a sprite, because here the sprite is expected to be
        // null.
        ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(sprite, nullptr);
        EXPECT_FALSE(got.ok);
        EXPECT_FALSE(got.error.empty());
        EXPECT_FALSE(log.lines().empty());
    }
}

TEST_F(HttpTest, OversizedAnswerFails) {
    const HttpResponse r = fetch(url("/huge"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("larger"), std::string::npos) << r.error;
    // The part received before the limit was hit is not passed on.
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpTest, SlowRequestDoesNotHoldBackOthers) {
    std::optional<HttpResponse> slow;
    Http::get(url("/slow"), [&](const HttpResponse& r) { slow = r; });
    // Once the server holds the slow request, the eight below are certain to overlap with it.
    ASSERT_TRUE(pumpUntil([&] { return slowArrived() == 1; }));

    std::vector<std::string> bodies;
    // Callbacks run inside pump() on this thread, so they can append to the vector without a lock.
    for (int i = 0; i < 8; ++i) Http::get(url("/hello"), [&](const HttpResponse& r) { bodies.push_back(r.body); });
    ASSERT_TRUE(pumpUntil([&] { return bodies.size() == 8; }));
    for (const auto& b : bodies) EXPECT_EQ(b, "hello world");
    EXPECT_FALSE(slow.has_value());
    EXPECT_EQ(Http::pending(), 1);

    release();
    ASSERT_TRUE(pumpUntil([&] { return slow.has_value(); }));
    EXPECT_TRUE(slow->ok);
    EXPECT_EQ(slow->body, "finally");
}

TEST_F(HttpTest, TotalTimeLimitEndsAStalledRequest) {
    // The limit of 300 ms ends the request long before /slow would answer by itself after ten
    // seconds.
    Http::setTimeouts(2'000, 300);
    const HttpResponse r = fetch(url("/slow"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpTest, CallbackMayStartTheNextRequest) {
    std::vector<std::string> seen;
    // The second request starts while pump() is still delivering the first answer, so pump() has
    // to cope with new requests arriving during its own loop.
    Http::get(url("/hello"), [&](const HttpResponse& first) {
        seen.push_back(first.body);
        Http::post(url("/echo"), "abc", {}, [&](const HttpResponse& second) { seen.push_back(second.body); });
    });
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0], "hello world");
    EXPECT_EQ(seen[1], "got 3 bytes");
}

TEST_F(HttpTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    eng::LogCapture log;
    int others = 0;
    // The address is refused without a transfer, so both failures are ready for the same pump and
    // the throwing callback comes before a healthy one.
    Http::get("nope:", [](const HttpResponse&) { throw std::runtime_error("boom"); });
    Http::get("nope:", [&](const HttpResponse&) { ++others; });
    // The callback that threw is counted as delivered too.
    EXPECT_EQ(Http::pump(), 2);
    EXPECT_EQ(others, 1);
    EXPECT_TRUE(log.contains("boom"));
}

TEST_F(HttpTest, ShutdownDropsCallbacksAndRequestsWorkAgainAfterwards) {
    int calls = 0;
    Http::get(url("/slow"), [&](const HttpResponse&) { ++calls; });
    Http::get("file:///x", [&](const HttpResponse&) { ++calls; });
    // Pumping until the slow request has arrived also delivers the refused one, which leaves
    // exactly one request in flight.
    ASSERT_TRUE(pumpUntil([&] { return slowArrived() == 1; }));
    EXPECT_EQ(calls, 1);  // the refused one
    EXPECT_EQ(Http::pending(), 1);

    Http::shutdown();
    // A second call with nothing left to stop must do no harm.
    Http::shutdown();
    EXPECT_EQ(Http::pending(), 0);
    EXPECT_EQ(Http::pump(), 0);
    EXPECT_EQ(calls, 1);

    release();
    const HttpResponse r = fetch(url("/hello"));
    EXPECT_TRUE(r.ok) << r.error;
    // The dropped callback stays silent even after the server was allowed to answer its request.
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpTest, RequestsBeyondTheBoundOfThoseInFlightFailAtOnce) {
    // A port that takes connections and never answers keeps every request
    // waiting.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections into this queue without accept() being called, so clients
    // connect, send their request and then wait.
    ASSERT_EQ(::listen(fd, 256), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string silent = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    int answered = 0;
    // Fills every place; the next request is the first one over the bound.
    for (size_t i = 0; i < Http::kMaxInFlight; ++i) Http::get(silent, [&](const HttpResponse&) { ++answered; });
    std::optional<HttpResponse> extra;
    Http::get(silent, [&](const HttpResponse& r) { extra = r; });
    // Just the extra request is reported, at the first pump, while the others go on waiting.
    EXPECT_EQ(Http::pump(), 1);
    ASSERT_TRUE(extra.has_value());
    EXPECT_FALSE(extra->ok);
    EXPECT_NE(extra->error.find("waiting for an answer"), std::string::npos) << extra->error;
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(Http::pending(), static_cast<int>(Http::kMaxInFlight));

    // Shutting down abandons them all.
    Http::shutdown();
    EXPECT_EQ(Http::pending(), 0);
    ::close(fd);
    // The abandoned requests no longer take up places, so a new one goes through.
    EXPECT_TRUE(fetch(url("/hello")).ok);
}

TEST(HttpUrlForLog, DropsCredentialsQueriesAndControlCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://example.com/a/b?token=1#frag", "https://example.com/a/b"},
        {"https://user:pw@example.com:8080/x", "https://example.com:8080/x"},
        {"http://example.com?q=1", "http://example.com"},
        {"http://host/p@th", "http://host/p@th"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"http://h/a\r\nb", "http://h/a??b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::urlForLog(c.in), c.out) << c.in;
}

}  // namespace
