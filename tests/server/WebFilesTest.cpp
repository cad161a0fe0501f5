// The browser build's files as rummy-server serves them: types, gzip, cache
// answers, and nothing but regular files of the one folder.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HttpRunner.h"
#include "ServerTestSupport.h"
#include "WebFiles.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, so the tests can compare sizes and bodies exactly. The
// temporary stream is closed, and so flushed, at the end of the statement.
void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Each test gets a fresh folder tree and a running server on the loopback address, asks it through
// get() and compares the answers. play_ is the served folder and lies inside root_, so a path that
// climbs one level would reach secret.txt.
class WebFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = servertest::makeTempDir("rummy-webfiles");
        ASSERT_FALSE(root_.empty());
        play_ = root_ / "play";
        fs::create_directories(play_ / "sub");
        writeFile(play_ / "index.html", "<!doctype html><title>page</title>");
        // 4008 bytes here against 12 in the .gz twin, so the body alone tells which of the two was
        // sent.
        writeFile(play_ / "rummy.wasm", std::string(4008, 'w'));
        writeFile(play_ / "rummy.wasm.gz", "GZIPPED-WASM");
        writeFile(play_ / "rummy.js", "console.log(1);");
        writeFile(play_ / "sub" / "inner.js", "inner");
        writeFile(root_ / "secret.txt", "secret");
        // The name looks like one of the build's scripts, but the target lies outside the folder.
        fs::create_symlink(root_ / "secret.txt", play_ / "link.js");
        // An ordinary open of a FIFO for reading blocks until a writer comes, so a server that
        // opened it this way would never answer.
        ASSERT_EQ(::mkfifo((play_ / "fifo.data").c_str(), 0600), 0);
        rserver::installWebFileRoutes(runner_.server(), {play_, ""});
        port_ = runner_.start("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        // Stop the server first, so that no request is reading the tree while it is removed.
        runner_.stop();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // The result is empty when the connection fails or times out, so callers assert it before they
    // use it.
    httplib::Result get(const std::string& path, const std::string& acceptEncoding = "identity",
                        const std::string& ifNoneMatch = "") {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(3);
        c.set_read_timeout(3);
        // The twin's bytes are not real gzip data; the client must hand them over untouched.
        c.set_decompress(false);
        httplib::Headers h{{"Accept-Encoding", acceptEncoding}};
        if (!ifNoneMatch.empty()) h.emplace("If-None-Match", ifNoneMatch);
        return c.Get(path, h);
    }

    fs::path root_, play_;
    rserver::HttpRunner runner_{2};
    int port_ = 0;
};

TEST_F(WebFilesTest, ServesTheBuildWithItsTypesAndGzipTwins) {
    auto page = get("/play/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->body, "<!doctype html><title>page</title>");
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");

    auto plain = get("/play/rummy.wasm");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    EXPECT_EQ(plain->get_header_value("Content-Type"), "application/wasm");
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_EQ(plain->body.size(), 4008u);

    // The twin for a client that accepts gzip; none for one that refuses it.
    auto zipped = get("/play/rummy.wasm", "deflate, gzip;q=0.8");
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(zipped->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(zipped->body, "GZIPPED-WASM");
    // q=0 means "not acceptable", so finding the word gzip in the header is not enough to send the
    // twin.
    auto refused = get("/play/rummy.wasm", "gzip;q=0");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->has_header("Content-Encoding"));

    // The browser asks again with the ETag: 304 while the file is the same.
    const std::string etag = plain->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    auto again = get("/play/rummy.wasm", "identity", etag);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());

    // Without the final slash, the page's relative links would resolve against the server's root.
    auto redirect = get("/play");
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->status, 302);
    EXPECT_EQ(redirect->get_header_value("Location"), "/play/");
}

TEST_F(WebFilesTest, ServesNothingButRegularFilesOfTheFolder) {
    // inner.js is a regular file, but in a subfolder, and is refused too. The %00 names would end
    // early as C strings: "rummy.js%00.png" would open rummy.js.
    const char* refused[] = {
        "/play/../secret.txt",  "/play/%2e%2e/secret.txt", "/play/..%2fsecret.txt", "/play/link.js",
        "/play/fifo.data",      "/play/sub",               "/play/sub/inner.js",    "/play/.hidden",
        "/play/missing.js",     "/play/%00rummy.js",       "/play/rummy.js%00.png",
    };
    for (const char* path : refused) {
        auto r = get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_EQ(r->body.find("secret"), std::string::npos) << path;
    }
}

}  // namespace
