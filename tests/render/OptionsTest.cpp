// The command-line parser: every built-in option, registered extra options,
// and every malformed form (which the program turns into exit status 2).
#include <gtest/gtest.h>

#include "render/App.h"
#include "render/Options.h"

using namespace app;

namespace {

AppOptions ok(const std::vector<std::string>& args, const std::vector<ExtraOption>& extras = {}) {
    auto r = parseOptions(args, extras);
    if (auto* e = std::get_if<OptionError>(&r)) {
        ADD_FAILURE() << "unexpected error: " << e->message;
        return {};
    }
    return std::get<AppOptions>(r);
}

std::string error(const std::vector<std::string>& args, const std::vector<ExtraOption>& extras = {}) {
    auto r = parseOptions(args, extras);
    if (auto* e = std::get_if<OptionError>(&r)) return e->message;
    return "";
}

}  // namespace

TEST(Options, DefaultsWithoutArguments) {
    AppOptions o = ok({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.seconds);
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.seed);
    EXPECT_EQ(o.screenshot, "");
    EXPECT_EQ(o.dataDir, "");
    EXPECT_EQ(o.scene, "MainMenu");
    EXPECT_FALSE(o.help);
}

TEST(Options, EveryBuiltinOption) {
    AppOptions o = ok({"--headless", "--seconds", "2.5", "--frames", "40", "--screenshot", "/tmp/a b.png", "--seed",
                       "18446744073709551615", "--data-dir", "/tmp/data", "--scene", "Game", "--speed", "2.5"});
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(o.speed, 2.5);
    EXPECT_DOUBLE_EQ(ok({}).speed, 1);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.frames, 40);
    EXPECT_EQ(o.screenshot, "/tmp/a b.png");
    EXPECT_EQ(*o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.dataDir, "/tmp/data");
    EXPECT_EQ(o.scene, "Game");

    // --name=value works too, and a later value wins.
    AppOptions e = ok({"--seconds=5", "--frames=0", "--seconds", "0", "--scene=MainMenu"});
    EXPECT_DOUBLE_EQ(*e.seconds, 0);
    EXPECT_EQ(*e.frames, 0);
    EXPECT_EQ(e.scene, "MainMenu");
}

TEST(Options, HelpStopsParsing) {
    EXPECT_TRUE(ok({"--help"}).help);
    EXPECT_TRUE(ok({"--headless", "--help", "--no-such-option"}).help);
    std::string text = usage();
    for (const char* name :
         {"--headless", "--seconds", "--frames", "--screenshot", "--seed", "--data-dir", "--scene", "--help"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST(Options, MalformedArgumentsAreErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;  // the message names the culprit
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-h"}, "-h"},
        {{"headless"}, "headless"},
        {{"--"}, "--"},
        {{"--seconds"}, "--seconds"},
        {{"--seconds", "--headless"}, "--seconds"},
        {{"--seconds", "abc"}, "abc"},
        {{"--speed", "0.5"}, "--speed"},
        {{"--speed", "9"}, "1 to 8"},
        {{"--seconds", "5s"}, "5s"},
        {{"--seconds", "-1"}, "negative"},
        {{"--seconds", "nan"}, "nan"},
        {{"--seconds", "inf"}, "inf"},
        {{"--seconds="}, "--seconds"},
        {{"--frames", "2.5"}, "2.5"},
        {{"--frames", "-3"}, "-3"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames"}, "--frames"},
        {{"--seed", "-1"}, "-1"},
        {{"--seed", "0x10"}, "0x10"},
        {{"--seed", "99999999999999999999999"}, "99999999999999999999999"},
        {{"--screenshot"}, "--screenshot"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--data-dir"}, "--data-dir"},
        {{"--scene"}, "--scene"},
        {{"--headless=yes"}, "--headless"},
        {{"--headless", "extra"}, "extra"},
    };
    for (const auto& c : cases) {
        std::string msg = error(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_NE(msg, "") << joined;
        EXPECT_NE(msg.find(c.mentions), std::string::npos) << joined << "-> " << msg;
    }
}

TEST(Options, RegisteredExtrasAreParsedCheckedAndKept) {
    int applied = 0;
    std::vector<ExtraOption> extras = {
        {"--seats", true, "N", "players",
         [&](const std::string& v, AppOptions&) -> std::string {
             if (v != "2" && v != "3" && v != "4") return "--seats takes 2, 3 or 4, not '" + v + "'";
             ++applied;
             return "";
         }},
        {"--dump-state", true, "FILE", "write the state", nullptr},
        {"--fast", false, "", "no waiting", nullptr},
    };
    AppOptions o = ok({"--seats", "3", "--headless", "--dump-state=/tmp/s.json", "--fast"}, extras);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(o.extra.at("--seats"), "3");
    EXPECT_EQ(o.extra.at("--dump-state"), "/tmp/s.json");
    EXPECT_EQ(o.extra.at("--fast"), "");

    EXPECT_NE(error({"--seats", "7"}, extras).find("'7'"), std::string::npos);
    EXPECT_NE(error({"--seats"}, extras).find("--seats"), std::string::npos);
    EXPECT_NE(error({"--fast=1"}, extras).find("--fast"), std::string::npos);
    // Without the registration the same option is unknown.
    EXPECT_NE(error({"--seats", "3"}).find("unknown"), std::string::npos);
    // The usage text lists the extras.
    EXPECT_NE(usage(extras).find("--dump-state FILE"), std::string::npos);
}

TEST(Options, RegistryReplacesByName) {
    size_t before = registeredOptions().size();
    registerOption({"--test-only-option", false, "", "first", nullptr});
    registerOption({"--test-only-option", true, "X", "second", nullptr});
    EXPECT_EQ(registeredOptions().size(), before + 1);
    EXPECT_EQ(registeredOptions().back().help, "second");
    registeredOptions().pop_back();
}

// The program's exit statuses for bad command lines, --help and an unknown scene.
TEST(Options, ProgramExitStatus) {
    EXPECT_EQ(runApp({"--frames", "x"}), 2);
    EXPECT_EQ(runApp({"--nope"}), 2);
    EXPECT_EQ(runApp({"--headless", "--scene", "NoSuchScene"}), 2);
    EXPECT_EQ(runApp({"--help"}), 0);
    EXPECT_EQ(runApp({"--headless", "--frames", "3"}), 0);
}
