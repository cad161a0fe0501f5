// Which links get opened, and as what address. Nothing is launched here.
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
        // One fixture serves the whole table, so the list is emptied to let the size check prove
        // exactly one launch per link.
        opened.clear();
        EXPECT_TRUE(eng::openLink(c.link)) << c.link;
        ASSERT_EQ(opened.size(), 1u) << c.link;
        EXPECT_EQ(opened[0], c.address);
    }
}

TEST_F(LinksTest, EverythingElseIsRefusedWithALogLine) {
    // Besides foreign schemes, the list holds texts that a program could read as options (--help,
    // -a), web addresses with no host, and ones with a space or a line break inside.
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "--help", "-a", "", "example.com",
                             "https://", "https:///etc/passwd", "http://a b", "https://example.com/\n--x",
                             "market://launch?id=x", "market://", "ftp://example.com/", "data:text/html,hi",
                             "smb://host/share", "mailto:a@b.c", "intent://scan/#Intent;scheme=zxing;end"}) {
        eng::LogCapture log;
        EXPECT_FALSE(eng::openLink(link)) << link;
        EXPECT_TRUE(log.contains("Refused to open link")) << link;
    }
    // A refusal must come before the opener is called, not merely turn its result into false.
    EXPECT_TRUE(opened.empty());
}

TEST_F(LinksTest, OpenerFailureIsReported) {
    openerResult = false;
    EXPECT_FALSE(eng::openLink("https://example.com"));
    // The address did reach the opener, so the false above is the opener's own answer passed on.
    EXPECT_EQ(opened.size(), 1u);
}

// The real launch path with a stand-in opener that records its arguments.
TEST(OpenLinkLaunch, PassesTheAddressAsOneArgumentWithoutAShell) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("links-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "opener";
    const fs::path out = dir / "args";
    {
        std::ofstream f(script);
        // The script records its argument count and first argument in a .tmp file and then renames
        // it. The final name therefore appears only with complete contents, and the wait below
        // cannot read half an answer.
        f << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > \"" << out.string() << ".tmp\"\n"
          << "mv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    eng::setLinkOpenerProgram(script.string());

    // Characters a shell would act on must reach the opener untouched.
    const std::string link = "https://example.com/a?b=1&c=$(touch${IFS}x);d|e`f`";
    EXPECT_TRUE(eng::openLink(link));
    // The script runs in another process and may still be busy when openLink returns, so its
    // output is awaited for up to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, link);

    // No program exists at this path, so the launch itself fails and openLink has to report that.
    eng::setLinkOpenerProgram((dir / "missing-opener").string());
    eng::LogCapture log;
    EXPECT_FALSE(eng::openLink("https://example.com"));
    EXPECT_TRUE(log.contains("Could not open link"));

    // The program setting outlives this test, so it is reset before the folder it points into is
    // deleted.
    eng::setLinkOpenerProgram("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(ResolveLink, MatchesWhatOpenLinkWouldOpen) {
    EXPECT_EQ(eng::resolveLink("market://details?id=a.b"), "https://play.google.com/store/apps/details?id=a.b");
    EXPECT_EQ(eng::resolveLink("javascript:alert(1)"), std::nullopt);
}

}  // namespace
