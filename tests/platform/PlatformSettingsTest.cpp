// Deployment settings: defaults, environment variables, overrides and the
// command-line options.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <variant>

#include "engine/Http.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/Options.h"
#include "platform/Settings.h"
#include "platform/StoreLinks.h"

namespace {

// Each test starts and ends with no overrides and with every variable of the setting table unset.
// A default seen in a test therefore comes from the table, and a variable set by one test cannot
// reach the next one in the same process.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clearSettingOverrides();
        // The names come from the table itself, so a setting added there is cleared here without a
        // change to this fixture.
        for (const auto& s : platform::settingList()) ::unsetenv(s.env);
    }
    void TearDown() override {
        platform::clearSettingOverrides();
        for (const auto& s : platform::settingList()) ::unsetenv(s.env);
    }
};

TEST_F(SettingsTest, OverrideBeatsEnvironmentBeatsDefault) {
    const std::string fallback = platform::probeUrl();
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(fallback.rfind("https://", 0), 0u) << "the default probe is a public web site";

    ::setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:9/");
    ::setenv("RUMMY_PROBE_URL", "", 1);  // empty counts as unset
    EXPECT_EQ(platform::probeUrl(), fallback);
    ::setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 1);
    // The variable still names port 9 while the override names port 10, so reading 10 proves the
    // order. After the overrides are cleared the 9 must come back, which shows that an override
    // does not touch the environment.
    ASSERT_TRUE(platform::setSetting("probe_url", "http://127.0.0.1:10/"));
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:10/");
    platform::clearSettingOverrides();
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:9/");
}

TEST_F(SettingsTest, EverySettingHasItsOwnKeyAndVariable) {
    std::set<std::string> keys, envs, options;
    for (const auto& s : platform::settingList()) {
        // insert().second is false for a name already in the set, so two settings that share a key
        // or a variable fail here, and the message gives the shared name.
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
        EXPECT_TRUE(envs.insert(s.env).second) << s.env;
        EXPECT_EQ(std::string(s.env).rfind("RUMMY_", 0), 0u) << s.env;
        // An empty option string means the setting has no command-line option. Several settings
        // may have none, so only real option names must differ.
        if (*s.option) {
            EXPECT_TRUE(options.insert(s.option).second) << s.option;
        }
    }
    for (const char* k : {"probe_url", "rate_link", "other_apps_link", "backend_url", "ads_fail", "admob_banner"})
        EXPECT_TRUE(keys.count(k)) << k;
}

// Each setting is read from its variable, and --help names the variable, the
// option (or none) and the default, so nobody has to read the code to deploy.
TEST_F(SettingsTest, EverySettingComesFromItsVariableAndHelpListsIt) {
    // The help text is built from the registered options and sections, so registration has to come
    // before usage().
    platform::registerSettingOptions();
    const std::string help = app::usage(app::registeredOptions(), app::registeredUsageSections());
    for (const auto& s : platform::settingList()) {
        const std::string env = s.env;
        // The default and the "not set" state are checked before setenv below. In the other order
        // the fallback would be hidden by the variable.
        EXPECT_EQ(platform::setting(s.key), s.fallback) << env;
        EXPECT_FALSE(platform::settingIsSet(s.key)) << env;
        ::setenv(s.env, "from-the-environment", 1);
        EXPECT_EQ(platform::setting(s.key), "from-the-environment") << env;
        EXPECT_TRUE(platform::settingIsSet(s.key)) << env;
        ::unsetenv(s.env);

        // The leading newline with two spaces and the closing " (" pin the whole name at the start
        // of an entry. A longer name that merely begins with this one does not match, nor does a
        // mention in the middle of a line.
        const size_t at = help.find("\n  " + env + " (");
        ASSERT_NE(at, std::string::npos) << env << " is missing from --help:\n" << help;
        // "at" is the newline before the entry. With that newline at 10 and the next one at 50,
        // this takes 39 characters from 11 on, which leaves out both newlines. On a last line
        // without a newline the count is huge and substr stops at the end of the text.
        const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(*s.option ? std::string("option ") + s.option : "no option"), std::string::npos) << line;
        // Help shows words rather than raw values here: a flag prints "off" and an empty fallback
        // prints "none". After the default a flag's entry goes on with ";", while the others close
        // the bracket at once.
        const std::string fallback = s.flag ? "off" : *s.fallback ? s.fallback : "none";
        EXPECT_NE(line.find("default " + fallback + (s.flag ? ";" : ")")), std::string::npos) << line;
    }
    // The loop above sees only what the table holds, so a setting dropped from the table would go
    // unnoticed there. These names are written out to catch that.
    for (const char* env : {"RUMMY_FONT_DIR", "RUMMY_FB_BANNER", "RUMMY_PLAYSTORE_LINK", "RUMMY_PROBE_URL"})
        EXPECT_NE(help.find(std::string("  ") + env + " ("), std::string::npos) << env;
}

// The table is the one way in: no code of the game, its tools or its service
// names one of our variables to the environment itself.
TEST_F(SettingsTest, NothingElseReadsOurVariables) {
    namespace fs = std::filesystem;
    // The search works on the text of one line and wants a literal name beginning with RUMMY_.
    // "std::getenv" matches too because the pattern may begin anywhere in the line, and so does a
    // call quoted in a comment, while "setenv" does not.
    const std::regex direct(R"((getenv|SDL_getenv)\s*\(\s*"RUMMY_)");
    const fs::path root = RUMMY_SOURCE_DIR;
    int files = 0;
    for (const char* top : {"src", "tools", "server", "bench"})
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                EXPECT_FALSE(std::regex_search(line, direct))
                    << fs::relative(e.path(), root).string() << ":" << n << ": " << line;
        }
    // With hardly any files scanned, the loop would pass without having checked much. The floor of
    // more than 100 files turns that into a failure.
    EXPECT_GT(files, 100) << "the source tree was not found at " << root;
}

// The runs of the game that tests and benchmarks start are marked as theirs:
// the mark, a recorder for links and a loopback probe, in every script that
// runs the game program and in the test programs' environment. (Test, tool
// and benchmark programs themselves never run as a player's.)
TEST_F(SettingsTest, EveryScriptThatRunsTheGameMarksItsRun) {
    namespace fs = std::filesystem;
    const fs::path root = RUMMY_SOURCE_DIR;
    // The name must be followed by a quote, a space, a closing bracket or the end. So "build/rummy
    // --headless" counts as running the game, and "build/rummy_tests" does not.
    const std::regex runsTheGame(R"((/rummy|\$rummy|"rummy")(["' )]|$))");
    // Each mark allows an optional quote after the equals sign, so both RUMMY_UNDER_TEST=1 and
    // RUMMY_UNDER_TEST="1" are accepted. The same three patterns are applied to the scripts and to
    // the CMake line below.
    const std::regex marks[] = {std::regex(R"(RUMMY_UNDER_TEST="?1)"), std::regex(R"(RUMMY_LINK_OPENER="?record:)"),
                                std::regex(R"(RUMMY_PROBE_URL="?http://127\.0\.0\.1)")};
    // A file that cannot be opened gives an empty string, which matches none of the patterns.
    const auto text = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    int scripts = 0;
    for (const char* top : {"tests", "bench", "tools", "scripts"})
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            // Files without an extension are read as well, since a script may be named without
            // one.
            if (!e.is_regular_file() || (ext != ".sh" && ext != ".py" && !ext.empty())) continue;
            const std::string body = text(e.path());
            if (!std::regex_search(body, runsTheGame)) continue;
            ++scripts;
            for (const auto& m : marks)
                EXPECT_TRUE(std::regex_search(body, m))
                    << fs::relative(e.path(), root).string() << " runs the game without marking the run as a test";
        }
    EXPECT_GE(scripts, 3) << "the smoke test and the figures were not found under " << root;

    const std::string cmake = text(root / "CMakeLists.txt");
    // Only the text from the first gtest_discover_tests( to the end of that same line is searched.
    // All three marks must stay on that line; wrapping the call over several lines makes this test
    // fail.
    const size_t at = cmake.find("gtest_discover_tests(");
    ASSERT_NE(at, std::string::npos);
    const std::string environment = cmake.substr(at, cmake.find('\n', at) - at);
    for (const auto& m : marks) EXPECT_TRUE(std::regex_search(environment, m)) << environment;
}

// Links follow the link_opener setting; the recorder takes them.
TEST_F(SettingsTest, TheLinkOpenerSettingNamesTheRecorder) {
    namespace fs = std::filesystem;
    EXPECT_EQ(platform::linkOpener(), "xdg-open");
    // The process id keeps two test programs running at the same time from writing to one file.
    // The remove below clears what an earlier process with the same id may have left, because the
    // check reads from the first line.
    const fs::path file = fs::path(::testing::TempDir()) / ("settings-links-" + std::to_string(::getpid()));
    fs::remove(file);
    ::setenv("RUMMY_LINK_OPENER", ("record:" + file.string()).c_str(), 1);
    EXPECT_TRUE(platform::storeLinks().openRatePage());
    EXPECT_TRUE(platform::openLink("market://details?id=org.example.more"));
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "https://play.google.com/store/apps/details?id=" + platform::packageId());
    EXPECT_EQ(second, "https://play.google.com/store/apps/details?id=org.example.more");
    fs::remove(file);
}

// A run marked as a test never becomes a player's: the real opener stays
// shut and the probe stays on the loopback.
TEST_F(SettingsTest, ARunMarkedAsATestIsNoPlayersRun) {
    // In this style each death check starts the test program anew and runs this test again up to
    // the statement, instead of relying on a bare fork, which does not go well with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("RUMMY_UNDER_TEST", "1", 1);
    // The mark is already in the environment when the player's run is asked for, and the mark has
    // to win.
    platform::startPlayerRun();
    EXPECT_FALSE(platform::playerRun());
    EXPECT_FALSE(eng::realLinkOpenerAllowed());
    ::setenv("RUMMY_LINK_OPENER", "xdg-open", 1);
    // The statement runs in a child process that must end with this text on its error output. The
    // test itself goes on afterwards.
    EXPECT_DEATH(platform::storeLinks().openOtherApps(), "reached the real link opener");

    // The public default, or any address off the loopback, stops the probe.
    EXPECT_DEATH(platform::checkedProbeUrl(), "connectivity probe would fetch https://www.google.com/");
    ::setenv("RUMMY_PROBE_URL", "http://192.0.2.7:80/", 1);
    EXPECT_DEATH(platform::checkedProbeUrl(), "RUMMY_PROBE_URL=http://127.0.0.1:PORT/");
    ::setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(platform::checkedProbeUrl(), "http://127.0.0.1:9/");
    // With the web switched off nothing is sent, wherever the address points.
    ::unsetenv("RUMMY_PROBE_URL");
    // The offline switch belongs to the whole process and the fixture does not reset it, so it
    // must be turned off again below or later tests would run offline.
    eng::Http::setOffline(true);
    EXPECT_EQ(platform::checkedProbeUrl(), "https://www.google.com/");
    eng::Http::setOffline(false);
}

TEST_F(SettingsTest, LoopbackAddresses) {
    const struct {
        const char* url;
        bool loopback;
    } cases[] = {{"http://127.0.0.1:9/", true},        {"http://127.1.2.3/x", true},
                 {"https://localhost:8443/", true},    {"http://LOCALHOST", true},
                 {"http://[::1]:3333/p", true},        {"http://user@127.0.0.1/", true},
                 {"https://www.google.com/", false},   {"http://128.0.0.1/", false},
                 {"http://127.0.0.1.example.com/", false}, {"http://127.0.0.256/", false},
                 {"http://10.0.0.1/", false},          {"http://[::2]/", false},
                 {"http://localhost.example/", false}, {"http://example.com/127.0.0.1", false},
                 {"http://127.0.0.1@example.com/", false}, {"127.0.0.1", false},
                 {"http://[::1", false},               {"http://127.0.0/", false}};
    for (const auto& c : cases) EXPECT_EQ(platform::isLoopbackAddress(c.url), c.loopback) << c.url;
}

TEST_F(SettingsTest, SwitchesAndNumbers) {
    // Case does not matter for the words that switch a flag on. A number other than 1 does not
    // switch it on, so "2" reads as off, as does an empty value.
    const struct {
        const char* value;
        bool on;
    } flags[] = {{"1", true}, {"true", true}, {"YES", true}, {"On", true}, {"0", false},
                 {"", false}, {"no", false},  {"2", false},  {"off", false}};
    for (const auto& f : flags) {
        platform::setSetting("ads_fail", f.value);
        EXPECT_EQ(platform::adsFail(), f.on) << f.value;
    }
    platform::setSetting("ad_load_delay", "0.5");
    EXPECT_DOUBLE_EQ(platform::adLoadDelay(), 0.5);
    eng::LogCapture log;
    // In turn: no number, a negative one, one too large for a double, and one with text after it.
    // Each gives the default of 2.0 and one log line, which makes the four counted below.
    for (const char* bad : {"soon", "-1", "1e999", "2s"}) {
        platform::setSetting("ad_load_delay", bad);
        EXPECT_DOUBLE_EQ(platform::adLoadDelay(), 2.0) << bad;
    }
    EXPECT_EQ(log.count("ad_load_delay"), 4);
}

TEST_F(SettingsTest, UnknownKeysAreReportedAndYieldNothing) {
    eng::LogCapture log;
    EXPECT_EQ(platform::setting("no_such_setting"), "");
    EXPECT_FALSE(platform::setSetting("no_such_setting", "x"));
    // One line comes from the read and one from the refused write.
    EXPECT_EQ(log.count("Unknown setting 'no_such_setting'"), 2);
}

TEST_F(SettingsTest, TheRateLinkFollowsThePackageUnlessSet) {
    // Three steps in rising order: the link built from the default package, the same link
    // following a changed package, and an explicit link that replaces the built one altogether.
    EXPECT_EQ(platform::rateLink(), "market://details?id=" + platform::packageId());
    ::setenv("RUMMY_PACKAGE_ID", "org.example.cards", 1);
    EXPECT_EQ(platform::rateLink(), "market://details?id=org.example.cards");
    platform::setSetting("rate_link", "https://example.org/rate");
    EXPECT_EQ(platform::rateLink(), "https://example.org/rate");
}

TEST_F(SettingsTest, CommandLineOptionsSetTheSettings) {
    platform::registerSettingOptions();
    // Parsing itself stores the values, as nothing else is called before the settings are read
    // back. --ads-fail takes no value, so the word after it must be read as the next option.
    auto parsed = app::parseOptions({"--headless", "--probe-url", "http://127.0.0.1:5/", "--ads-fail", "--ad-delay",
                                     "0.25", "--picker", "ingame"},
                                    app::registeredOptions());
    // The streamed message is evaluated only when the assertion fails. That matters because
    // std::get for the error would throw on a successful parse.
    ASSERT_TRUE(std::holds_alternative<app::AppOptions>(parsed)) << std::get<app::OptionError>(parsed).message;
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:5/");
    EXPECT_TRUE(platform::adsFail());
    EXPECT_DOUBLE_EQ(platform::adLoadDelay(), 0.25);
    EXPECT_EQ(platform::pickerMode(), "ingame");
    EXPECT_NE(app::usage(app::registeredOptions()).find("--probe-url"), std::string::npos);
}

TEST_F(SettingsTest, WebAddressesAndNumbersAreReadWhole) {
    platform::registerSettingOptions();
    // These cover both ends of the port range, 1 and 65535, an address with no path, an upper-case
    // scheme, a bracketed IPv6 host and a user name before the host.
    for (const char* url : {"http://127.0.0.1:65535/x", "http://127.0.0.1:1", "HTTPS://example.org", "http://[::1]:3333/a?b#c",
                            "http://user@127.0.0.1:8080/"}) {
        auto parsed = app::parseOptions({"--backend-url", url}, app::registeredOptions());
        EXPECT_TRUE(std::holds_alternative<app::AppOptions>(parsed)) << url;
    }
    for (const char* seconds : {"0", "5", "0.25", "12.5"}) {
        auto parsed = app::parseOptions({"--ad-delay", seconds}, app::registeredOptions());
        EXPECT_TRUE(std::holds_alternative<app::AppOptions>(parsed)) << seconds;
    }
    auto port = app::parseOptions({"--social-url", "http://127.0.0.1:99999"}, app::registeredOptions());
    ASSERT_TRUE(std::holds_alternative<app::OptionError>(port));
    EXPECT_NE(std::get<app::OptionError>(port).message.find("is not a number from 1 to 65535"), std::string::npos)
        << std::get<app::OptionError>(port).message;
}

TEST_F(SettingsTest, BadOptionValuesAreRefusedAndLeaveTheSettingAlone) {
    platform::registerSettingOptions();
    // The key is listed beside the option because the two names can differ: --ad-delay fills
    // ad_load_delay. The delay cases hold forms that strtod would take, such as " 5", "0x5", "1e3"
    // and "inf", so the option accepts plain decimal digits only. "record:" is refused for lacking
    // a file name.
    const struct {
        const char* option;
        const char* value;
        const char* key;
    } cases[] = {{"--probe-url", "ftp://example.org/", "probe_url"},
                 {"--probe-url", "file:///etc/passwd", "probe_url"},
                 {"--backend-url", "example.org", "backend_url"},
                 {"--rate-link", "javascript:alert(1)", "rate_link"},
                 {"--other-apps-link", "market://nowhere", "other_apps_link"},
                 {"--backend-url", "http://127.0.0.1:70000", "backend_url"},
                 {"--social-url", "http://127.0.0.1:0/", "social_url"},
                 {"--more-games-url", "http://127.0.0.1:/moregames.json", "more_games_url"},
                 {"--probe-url", "http://127.0.0.1:80a/", "probe_url"},
                 {"--probe-url", "http://:80/", "probe_url"},
                 {"--probe-url", "http://[::1/", "probe_url"},
                 {"--backend-url", "http://example .org/", "backend_url"},
                 {"--ad-delay", "-3", "ad_load_delay"},
                 {"--ad-delay", " 5", "ad_load_delay"},
                 {"--ad-delay", "5 ", "ad_load_delay"},
                 {"--ad-delay", "0x5", "ad_load_delay"},
                 {"--ad-delay", "1e3", "ad_load_delay"},
                 {"--ad-delay", "inf", "ad_load_delay"},
                 {"--ad-delay", "5s", "ad_load_delay"},
                 {"--ad-delay", ".", "ad_load_delay"},
                 {"--picker", "fast", "picker"},
                 {"--link-opener", "record:", "link_opener"}};
    for (const auto& c : cases) {
        // The value is taken before parsing, so a parser that stored first and checked afterwards
        // would be caught by the comparison at the end.
        const std::string before = platform::setting(c.key);
        auto parsed = app::parseOptions({c.option, c.value}, app::registeredOptions());
        ASSERT_TRUE(std::holds_alternative<app::OptionError>(parsed)) << c.option << " " << c.value;
        EXPECT_NE(std::get<app::OptionError>(parsed).message.find(c.option), std::string::npos);
        EXPECT_EQ(platform::setting(c.key), before) << c.option;
    }
}

}  // namespace
