// Deployment settings: defaults, environment variables, overrides and the
// command-line options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <variant>

#include "engine/Log.h"
#include "platform/Settings.h"
#include "render/Options.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clearSettingOverrides();
        for (const auto& s : platform::settingList()) ::unsetenv(s.env);
    }
    void TearDown() override {
        platform::clearSettingOverrides();
        for (const auto& s : platform::settingList()) ::unsetenv(s.env);
    }
};

TEST_F(SettingsTest, OverrideBeatsEnvironmentBeatsDefault) {
    const std::string fallback = platform::probeUrl();
    EXPECT_EQ(fallback.rfind("https://", 0), 0u) << "the default probe is a public web site";

    ::setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:9/");
    ::setenv("RUMMY_PROBE_URL", "", 1);  // empty counts as unset
    EXPECT_EQ(platform::probeUrl(), fallback);
    ::setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 1);
    ASSERT_TRUE(platform::setSetting("probe_url", "http://127.0.0.1:10/"));
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:10/");
    platform::clearSettingOverrides();
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:9/");
}

TEST_F(SettingsTest, EverySettingHasItsOwnKeyAndVariable) {
    std::set<std::string> keys, envs, options;
    for (const auto& s : platform::settingList()) {
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
        EXPECT_TRUE(envs.insert(s.env).second) << s.env;
        EXPECT_EQ(std::string(s.env).rfind("RUMMY_", 0), 0u) << s.env;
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
    platform::registerSettingOptions();
    const std::string help = app::usage(app::registeredOptions(), app::registeredUsageSections());
    for (const auto& s : platform::settingList()) {
        const std::string env = s.env;
        EXPECT_EQ(platform::setting(s.key), s.fallback) << env;
        EXPECT_FALSE(platform::settingIsSet(s.key)) << env;
        ::setenv(s.env, "from-the-environment", 1);
        EXPECT_EQ(platform::setting(s.key), "from-the-environment") << env;
        EXPECT_TRUE(platform::settingIsSet(s.key)) << env;
        ::unsetenv(s.env);

        const size_t at = help.find("\n  " + env + " (");
        ASSERT_NE(at, std::string::npos) << env << " is missing from --help:\n" << help;
        const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(*s.option ? std::string("option ") + s.option : "no option"), std::string::npos) << line;
        const std::string fallback = s.flag ? "off" : *s.fallback ? s.fallback : "none";
        EXPECT_NE(line.find("default " + fallback + (s.flag ? ";" : ")")), std::string::npos) << line;
    }
    for (const char* env : {"RUMMY_FONT_DIR", "RUMMY_FB_BANNER", "RUMMY_PLAYSTORE_LINK", "RUMMY_PROBE_URL"})
        EXPECT_NE(help.find(std::string("  ") + env + " ("), std::string::npos) << env;
}

// The table is the one way in: no code of the game, its tools or its service
// names one of our variables to the environment itself.
TEST_F(SettingsTest, NothingElseReadsOurVariables) {
    namespace fs = std::filesystem;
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
    EXPECT_GT(files, 100) << "the source tree was not found at " << root;
}

TEST_F(SettingsTest, SwitchesAndNumbers) {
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
    EXPECT_EQ(log.count("Unknown setting 'no_such_setting'"), 2);
}

TEST_F(SettingsTest, TheRateLinkFollowsThePackageUnlessSet) {
    EXPECT_EQ(platform::rateLink(), "market://details?id=" + platform::packageId());
    ::setenv("RUMMY_PACKAGE_ID", "org.example.cards", 1);
    EXPECT_EQ(platform::rateLink(), "market://details?id=org.example.cards");
    platform::setSetting("rate_link", "https://example.org/rate");
    EXPECT_EQ(platform::rateLink(), "https://example.org/rate");
}

TEST_F(SettingsTest, CommandLineOptionsSetTheSettings) {
    platform::registerSettingOptions();
    auto parsed = app::parseOptions({"--headless", "--probe-url", "http://127.0.0.1:5/", "--ads-fail", "--ad-delay",
                                     "0.25", "--picker", "ingame"},
                                    app::registeredOptions());
    ASSERT_TRUE(std::holds_alternative<app::AppOptions>(parsed)) << std::get<app::OptionError>(parsed).message;
    EXPECT_EQ(platform::probeUrl(), "http://127.0.0.1:5/");
    EXPECT_TRUE(platform::adsFail());
    EXPECT_DOUBLE_EQ(platform::adLoadDelay(), 0.25);
    EXPECT_EQ(platform::pickerMode(), "ingame");
    EXPECT_NE(app::usage(app::registeredOptions()).find("--probe-url"), std::string::npos);
}

TEST_F(SettingsTest, WebAddressesAndNumbersAreReadWhole) {
    platform::registerSettingOptions();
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
                 {"--picker", "fast", "picker"}};
    for (const auto& c : cases) {
        const std::string before = platform::setting(c.key);
        auto parsed = app::parseOptions({c.option, c.value}, app::registeredOptions());
        ASSERT_TRUE(std::holds_alternative<app::OptionError>(parsed)) << c.option << " " << c.value;
        EXPECT_NE(std::get<app::OptionError>(parsed).message.find(c.option), std::string::npos);
        EXPECT_EQ(platform::setting(c.key), before) << c.option;
    }
}

}  // namespace
