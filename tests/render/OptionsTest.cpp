// The command-line parser: every built-in option, registered extra options,
// and every malformed form (which the program turns into exit status 2).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/DataLock.h"
#include "engine/Options.h"
#include "render/App.h"
#include "scenes/Scenes.h"

using namespace app;

namespace {

// Parses arguments that a test expects to be accepted. An OptionError is reported as a non-fatal
// failure with its message, and default options come back, so the calling test goes on and its own
// checks run against the defaults.
AppOptions ok(const std::vector<std::string>& args, const std::vector<ExtraOption>& extras = {}) {
    auto r = parseOptions(args, extras);
    if (auto* e = std::get_if<OptionError>(&r)) {
        ADD_FAILURE() << "unexpected error: " << e->message;
        return {};
    }
    // std::get throws when the variant holds another type, so the error case has to be dealt with
    // before this point.
    return std::get<AppOptions>(r);
}

// The counterpart of ok(): gives the parser's message, or "" when the arguments were accepted. It
// does not fail the test itself, so "" from here means "no error" and callers compare against it.
std::string error(const std::vector<std::string>& args, const std::vector<ExtraOption>& extras = {}) {
    auto r = parseOptions(args, extras);
    if (auto* e = std::get_if<OptionError>(&r)) return e->message;
    return "";
}

}  // namespace

// seconds, frames and seed are tested for being unset, not for being zero, because 0 is a value
// the user may give: "--seconds 0" in the next test holds a 0.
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
    // The picture's path holds a blank and stays one value, since each element of the list is one
    // argument. The seed is 2^64 - 1, the largest unsigned 64-bit number, so it must not pass
    // through a signed or floating type.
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
    // Seconds came first as "--seconds=5" and then as "--seconds 0". The later one wins across the
    // two spellings, and its 0 counts as given.
    EXPECT_DOUBLE_EQ(*e.seconds, 0);
    EXPECT_EQ(*e.frames, 0);
    EXPECT_EQ(e.scene, "MainMenu");
}

TEST(Options, HelpStopsParsing) {
    EXPECT_TRUE(ok({"--help"}).help);
    // The unknown option stands after --help and is never reported, while --headless before it is
    // read as usual.
    EXPECT_TRUE(ok({"--headless", "--help", "--no-such-option"}).help);
    std::string text = usage();
    for (const char* name :
         {"--headless", "--seconds", "--frames", "--screenshot", "--seed", "--data-dir", "--scene", "--help"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

// Each malformed form must give a message, and the message must hold a given piece of text,
// usually the option or the value at fault.
TEST(Options, MalformedArgumentsAreErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;  // the message names the culprit
    };
    // Several values here would pass a plain strtod: a leading blank, a plus sign, hex, an
    // exponent, nan and inf. The parser has to turn them down itself. "--seconds --headless" shows
    // that an option's name is not swallowed as the value before it, and the long seed is beyond
    // 2^64 - 1. /dev/null exists but is neither a folder nor a regular file, so it fails for both
    // paths.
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
        {{"--seconds", " 5"}, " 5"},
        {{"--seconds", "5 "}, "5 "},
        {{"--seconds", "0x5"}, "0x5"},
        {{"--seconds", "1e2"}, "1e2"},
        {{"--seconds", "+5"}, "+5"},
        {{"--speed", " 2"}, "--speed"},
        {{"--data-dir", "/dev/null"}, "/dev/null is not a folder"},
        {{"--screenshot", "/dev/null"}, "not a file"},
        {{"--screenshot", "/tmp"}, "not a file"},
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
        // error() returns "" for accepted arguments, so this check catches a malformed form that
        // got through. The joined arguments only label the failure.
        EXPECT_NE(msg, "") << joined;
        EXPECT_NE(msg.find(c.mentions), std::string::npos) << joined << "-> " << msg;
    }
}

// An extra option gives its name, whether it takes a value, the value's placeholder for the usage
// text, the help line and an optional check. The check returns "" to accept or the error text to
// refuse; with nullptr the value is kept as it came.
TEST(Options, RegisteredExtrasAreParsedCheckedAndKept) {
    int applied = 0;
    std::vector<ExtraOption> extras = {
        {"--seats", true, "N", "players",
         [&](const std::string& v, AppOptions&) -> std::string {
             // The refusal comes before the counter, so applied counts accepted values only.
             if (v != "2" && v != "3" && v != "4") return "--seats takes 2, 3 or 4, not '" + v + "'";
             ++applied;
             return "";
         }},
        {"--dump-state", true, "FILE", "write the state", nullptr},
        {"--fast", false, "", "no waiting", nullptr},
    };
    AppOptions o = ok({"--seats", "3", "--headless", "--dump-state=/tmp/s.json", "--fast"}, extras);
    EXPECT_TRUE(o.headless);
    // The check ran exactly once for the one "--seats 3".
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(o.extra.at("--seats"), "3");
    EXPECT_EQ(o.extra.at("--dump-state"), "/tmp/s.json");
    // An option without a value is stored with an empty string, so its presence in the map is what
    // tells that it was given; at() would throw if it were absent.
    EXPECT_EQ(o.extra.at("--fast"), "");

    // The quoted '7' comes from the check's own text, which shows that its message reaches the
    // caller.
    EXPECT_NE(error({"--seats", "7"}, extras).find("'7'"), std::string::npos);
    EXPECT_NE(error({"--seats"}, extras).find("--seats"), std::string::npos);
    EXPECT_NE(error({"--fast=1"}, extras).find("--fast"), std::string::npos);
    // Without the registration the same option is unknown.
    EXPECT_NE(error({"--seats", "3"}).find("unknown"), std::string::npos);
    // The usage text lists the extras.
    EXPECT_NE(usage(extras).find("--dump-state FILE"), std::string::npos);
}

// Registering a name twice leaves one entry, the later one. Otherwise the size would grow by two.
TEST(Options, RegistryReplacesByName) {
    size_t before = registeredOptions().size();
    registerOption({"--test-only-option", false, "", "first", nullptr});
    registerOption({"--test-only-option", true, "X", "second", nullptr});
    EXPECT_EQ(registeredOptions().size(), before + 1);
    EXPECT_EQ(registeredOptions().back().help, "second");
    // The list outlives this test, so the entry is taken out again. pop_back fits because the line
    // before showed that it is the last one.
    registeredOptions().pop_back();
}

namespace {

// A data folder of the test's own.
struct TempDataDir {
    // mkdtemp writes the folder's final name over the X's in the buffer it is given, hence the
    // writable string. path is set only when the folder was made.
    TempDataDir() {
        std::string tmpl = ::testing::TempDir() + "options-XXXXXX";
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDataDir() {
        // With an error_code remove_all reports a failure there instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace

// The program's exit statuses for bad command lines, --help and an unknown scene.
TEST(Options, ProgramExitStatus) {
    // Status 2 stands for arguments or a scene that cannot be used, 0 for --help and for a run
    // that came to its end. The frame limit makes the good runs finish by themselves.
    TempDataDir data;
    EXPECT_EQ(runApp({"--frames", "x"}), 2);
    EXPECT_EQ(runApp({"--nope"}), 2);
    EXPECT_EQ(runApp({"--headless", "--scene", "NoSuchScene"}), 2);
    EXPECT_EQ(runApp({"--help"}), 0);
    EXPECT_EQ(runApp({"--headless", "--frames", "3", "--data-dir", data.path.string()}), 0);
    // A data folder must be a folder (or not there yet); a file would leave
    // the game playing without saving.
    const auto file = data.path / "a-file";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before runApp looks at it.
    std::ofstream(file) << "x";
    testing::internal::CaptureStderr();
    EXPECT_EQ(runApp({"--headless", "--frames", "3", "--data-dir", file.string()}), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(file.string() + " is a file, not a folder"),
              std::string::npos);
    // A folder that does not exist yet is accepted and created by the run.
    EXPECT_EQ(runApp({"--headless", "--frames", "3", "--data-dir", (data.path / "new").string()}), 0);
    EXPECT_TRUE(std::filesystem::is_directory(data.path / "new"));
}

// An input script is a regular file of at most 1 MiB, and the pictures it
// asks for go to regular files (or new ones) in existing folders.
TEST(Options, InputScriptsAndTheirShotsAreChecked) {
    TempDataDir data;
    const auto fifo = data.path / "fifo.png";
    // Opening a named pipe normally waits for the other end, so a run that opened it before
    // checking its kind would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = data.path / "folder.png";
    std::filesystem::create_directory(folder);
    const auto big = data.path / "big.script";
    // 1048577 bytes, one more than the limit and so the smallest size that is refused.
    std::ofstream(big) << std::string((1 << 20) + 1, '#');
    // Writes a script into the test's folder and returns its path. The scripts are written while
    // the table below is being filled, before the first run.
    auto script = [&](const std::string& name, const std::string& text) {
        const auto p = data.path / name;
        std::ofstream(p) << text;
        return p.string();
    };
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {"/dev/zero", "is not a regular file"},
        {fifo.string(), "is not a regular file"},
        {data.path.string(), "is a folder"},
        {big.string(), "is larger than the 1048576 bytes allowed"},
        {script("to-fifo.script", "AT 0 shot " + fifo.string() + "\n"), "line 1: shot " + fifo.string()},
        {script("to-folder.script", "AT 0 click 1 1\nAT 0 shot " + folder.string() + "\n"), "line 2: shot"},
        {script("no-folder.script", "AT 0 shot " + (data.path / "none" / "a.png").string() + "\n"),
         "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(runApp({"--headless", "--frames", "2", "--input-script", c.path, "--data-dir",
                          (data.path / "d").string()}),
                  2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // The pipe is still a pipe: no picture was put in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A picture or dump that could not be written at the end is refused at the
// start, and nothing is written while the options are read.
TEST(Options, OutputFilesAreCheckedWithoutBeingWritten) {
    TempDataDir data;
    const std::string missing = (data.path / "no-such-folder" / "shot.png").string();
    EXPECT_NE(error({"--screenshot", missing}).find("does not exist"), std::string::npos);
    EXPECT_NE(error({"--screenshot", data.path.string()}).find("is not a file"), std::string::npos);
    // A new file name in an existing folder is accepted, and the path is kept unchanged.
    EXPECT_EQ(ok({"--screenshot", (data.path / "shot.png").string()}).screenshot, (data.path / "shot.png").string());

    registerScenes();  // the game's own options, --dump-state among them
    const std::string dump = (data.path / "state.json").string();
    EXPECT_EQ(error({"--dump-state", dump}, registeredOptions()), "");
    // The check leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_NE(error({"--dump-state", missing}, registeredOptions()).find("does not exist"), std::string::npos);
    // The same refusal through the whole program, which gives status 2.
    EXPECT_EQ(runApp({"--headless", "--frames", "2", "--screenshot", missing, "--data-dir", data.path.string()}), 2);
}

// A second copy on the same data folder says so and ends with status 1,
// without opening the store.
TEST(Options, SecondCopyOnTheSameDataFolderEndsWithStatusOne) {
    TempDataDir data;
    eng::DataDirLock firstCopy;
    // The first copy is played by a lock held in this same process, so the test also needs two
    // holders within one process to exclude each other.
    ASSERT_EQ(firstCopy.acquire(data.path), eng::DataDirLock::Result::Locked);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runApp({"--headless", "--frames", "3", "--data-dir", data.path.string()}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the game is already running with the data folder " + data.path.string()), std::string::npos)
        << err;
    // No store file exists yet, so the refused run stopped before creating one.
    EXPECT_FALSE(std::filesystem::exists(data.path / "prefs.sqlite"));
    firstCopy.release();
    // The same command succeeds once the lock is released and leaves both files, so it was the
    // lock alone that stopped it before.
    EXPECT_EQ(runApp({"--headless", "--frames", "3", "--data-dir", data.path.string()}), 0);
    EXPECT_TRUE(std::filesystem::exists(data.path / "prefs.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(data.path / "rummy.log"));
}
