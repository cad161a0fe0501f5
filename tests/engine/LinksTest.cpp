// Which links get opened, as what address and by which opener: the recorder
// of tests, the real opener only where a player's run allows it (a stand-in
// program here), and a loud stop where it does not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Links.h"
#include "engine/Log.h"

namespace {

class LinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures the fixture, so the opener has to be taken out again in TearDown
        // before the fixture is destroyed.
        eng::setLinkOpenerForTests([this](const std::string& address) {
            opened.push_back(address);
            return openerResult;
        });
    }
    void TearDown() override { eng::setLinkOpenerForTests(nullptr); }

    std::vector<std::string> opened;
    // Read at the time of the call, so a test can still change the answer after SetUp.
    bool openerResult = true;
};

TEST_F(LinksTest, WebAndStoreLinksOpenAsWebAddresses) {
    struct Case {
        const char* link;
        const char* address;
    } cases[] = {
        {"https://example.com/page?x=1&y=2", "https://example.com/page?x=1&y=2"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://Example.com/", "HTTPS://Example.com/"},
        {"market://details?id=com.maker.game", "https://play.google.com/store/apps/details?id=com.maker.game"},
        {"market://search?q=pub:Maker%20Studio", "https://play.google.com/store/search?q=pub:Maker%20Studio"},
        {"market://dev?id=123456", "https://play.google.com/store/apps/dev?id=123456"},
        {"itms-apps://itunes.apple.com/app/id123", "https://itunes.apple.com/app/id123"},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_TRUE(eng::openLink(c.link, "xdg-open")) << c.link;
        ASSERT_EQ(opened.size(), 1u) << c.link;
        EXPECT_EQ(opened[0], c.address);
    }
}

TEST_F(LinksTest, EverythingElseIsRefusedWithALogLine) {
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "--help", "-a", "", "example.com",
                             "https://", "https:///etc/passwd", "http://a b", "https://example.com/\n--x",
                             "market://launch?id=x", "market://", "ftp://example.com/", "data:text/html,hi",
                             "smb://host/share", "mailto:a@b.c", "intent://scan/#Intent;scheme=zxing;end"}) {
        eng::LogCapture log;
        EXPECT_FALSE(eng::openLink(link, "xdg-open")) << link;
        EXPECT_TRUE(log.contains("Refused to open link")) << link;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(LinksTest, OpenerFailureIsReported) {
    openerResult = false;
    EXPECT_FALSE(eng::openLink("https://example.com", "xdg-open"));
    EXPECT_EQ(opened.size(), 1u);
}

// The real launch path with a stand-in opener that records its arguments.
TEST(OpenLinkLaunch, PassesTheAddressAsOneArgumentWithoutAShell) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("links-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "opener";
    const fs::path out = dir / "args";
    {
        std::ofstream f(script);
        f << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > \"" << out.string() << ".tmp\"\n"
          << "mv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    eng::allowRealLinkOpener(true);

    // Characters a shell would act on must reach the opener untouched.
    const std::string link = "https://example.com/a?b=1&c=$(touch${IFS}x);d|e`f`";
    EXPECT_TRUE(eng::openLink(link, script.string()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, link);

    eng::LogCapture log;
    EXPECT_FALSE(eng::openLink("https://example.com", (dir / "missing-opener").string()));
    EXPECT_TRUE(log.contains("Could not open link"));

    eng::allowRealLinkOpener(false);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The recorder of tests, tools and benchmarks: one line per address, nothing
// launched; a file it cannot write is said and the link counts as not opened.
TEST(OpenLinkRecorder, AppendsEachAddressAndLaunchesNothing) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("links-record-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string recorder = std::string(eng::kLinkRecorderPrefix) + (dir / "links").string();
    ASSERT_FALSE(eng::realLinkOpenerAllowed()) << "a test program never allows the real opener";
    EXPECT_TRUE(eng::openLink("market://details?id=com.maker.game", recorder));
    EXPECT_TRUE(eng::openLink("https://example.com/x", recorder));
    EXPECT_FALSE(eng::openLink("javascript:alert(1)", recorder));
    std::ifstream in(dir / "links");
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "https://play.google.com/store/apps/details?id=com.maker.game\nhttps://example.com/x\n");

    eng::LogCapture log;
    EXPECT_FALSE(eng::openLink("https://example.com", std::string(eng::kLinkRecorderPrefix) + (dir / "no/such/dir").string()));
    EXPECT_TRUE(log.contains("Could not record link"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Outside a player's run (this test program, a tool, a benchmark, a run
// marked as a test) a link that reaches the real opener stops the process
// with a line that says what to set: a recorder forgotten fails its test.
TEST(OpenLinkRecorderDeathTest, TheRealOpenerStopsARunThatMayNotOpenLinks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_FALSE(eng::realLinkOpenerAllowed());
    EXPECT_DEATH(eng::openLink("https://example.com/page", "xdg-open"),
                 "https://example.com/page reached the real link opener \\(xdg-open\\).*RUMMY_LINK_OPENER=record:FILE");
    EXPECT_DEATH(eng::openLink("market://details?id=a.b", ""), "reached the real link opener");
}

TEST(ResolveLink, MatchesWhatOpenLinkWouldOpen) {
    EXPECT_EQ(eng::resolveLink("market://details?id=a.b"), "https://play.google.com/store/apps/details?id=a.b");
    EXPECT_EQ(eng::resolveLink("javascript:alert(1)"), std::nullopt);
}

}  // namespace
