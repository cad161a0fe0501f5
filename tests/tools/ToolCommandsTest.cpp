// The helper programs at the command line, run as a user runs them. The
// sanitizer build has no helper programs; there these tests are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Runs the helper programs through the shell and compares their exit status, standard output and
// standard error with what a user should see. Each test gets its own temporary folder, where run()
// writes the input, redirects both outputs to files and reads them back into an Outcome. Tests
// call it through RUN_OR_SKIP, which ends the test as skipped when the program is absent. A status
// of -1 means that no normal exit was seen.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps every byte as written, so line breaks compare exactly. A file that cannot be
// opened reads as an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ToolCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "tools-XXXXXX";
        // mkdtemp writes the chosen name over the X characters in place, so the template must be a
        // writable string.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
    }
    void TearDown() override {
        // With an error code the removal reports failure instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs the program from the build folder with these arguments (given to
    // the shell as they stand) and this standard input.
    Outcome run(const std::string& tool, const std::string& args, const std::string& input = "") {
        const fs::path exe = fs::path(RUMMY_TOOL_DIR) / tool;
        // A skip only returns from the function it stands in, so this leaves a flag for the macro,
        // which skips from the test body itself.
        if (!fs::exists(exe)) {
            skipped = true;
            return {};
        }
        {
            // The inner block closes the stream, so the input is fully on disk before the shell
            // opens it.
            std::ofstream in(dir / "in");
            in << input;
        }
        // The paths are quoted but the arguments are not, so a test can do its own quoting:
        // --rounds ' 5' reaches the program as a value with a leading blank. Each run overwrites
        // the files of the one before.
        const std::string cmd = "'" + exe.string() + "' " + args + " <'" + (dir / "in").string() + "' >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int rc = std::system(cmd.c_str());
        Outcome r;
        // The shell reports a program killed by a signal with a status above 128, and its own
        // death by one becomes -1, so a crash cannot pass for the 0 or 2 the tests expect.
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(dir / "out");
        r.err = slurp(dir / "err");
        return r;
    }

    fs::path dir;
    bool skipped = false;
};

// Left without an enclosing block because the variable must stay visible to the lines after it. It
// is more than one statement, so it needs braces when used in a loop or a condition.
#define RUN_OR_SKIP(var, ...)                                             \
    Outcome var = run(__VA_ARGS__);                                           \
    if (skipped) GTEST_SKIP() << "the helper programs are not built here"

TEST_F(ToolCommands, HelpPrintsTheUsageAndSucceeds) {
    RUN_OR_SKIP(sim, "rummy-sim", "--help");
    EXPECT_EQ(sim.status, 0) << sim.err;
    EXPECT_NE(sim.out.find("usage: rummy-sim"), std::string::npos) << sim.out;
    RUN_OR_SKIP(cards, "rummy-cards", "--help");
    EXPECT_EQ(cards.status, 0) << cards.err;
    EXPECT_NE(cards.out.find("rummy-cards classify"), std::string::npos) << cards.out;
    // A wrong option is still refused.
    RUN_OR_SKIP(bad, "rummy-sim", "--bogus");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option --bogus"), std::string::npos) << bad.err;
}

TEST_F(ToolCommands, VerboseSimulationShowsTheGamesLogLines) {
    RUN_OR_SKIP(loud, "rummy-sim", "--rounds 1 --seats 2 --seed 3 --verbose");
    EXPECT_EQ(loud.status, 0) << loud.err;
    EXPECT_NE(loud.err.find("Payer 1's turn"), std::string::npos);
    // The same options and seed without --verbose, so the flag alone accounts for the missing
    // line.
    RUN_OR_SKIP(quiet, "rummy-sim", "--rounds 1 --seats 2 --seed 3");
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("Payer 1's turn"), std::string::npos);
}

TEST_F(ToolCommands, WholeGamesOfAVariantAreCheckedAndCounted) {
    RUN_OR_SKIP(r, "rummy-sim", "--variant deals3 --games 4 --seats 3 --seed 2 --timer --fee 7 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    // With exceptions off, malformed output gives a discarded value, and the next check fails and
    // prints the text instead of throwing.
    const auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["finished"], 4);
    EXPECT_EQ(j["maxDeals"], 3);
    // Four games of three seats paying 7 each make 84 coins, and the same 84 must come out as
    // prizes.
    EXPECT_EQ(j["coinsIn"], 4 * 3 * 7);
    EXPECT_EQ(j["coinsOut"], 4 * 3 * 7);
    EXPECT_TRUE(j["violations"].empty());
    RUN_OR_SKIP(text, "rummy-sim", "--variant pool201 --games 3 --seats 2");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("pool201 games played: 3 at 2 seats (finished 3)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("invariant violations: 0"), std::string::npos) << text.out;
}

TEST_F(ToolCommands, BatchClassifiesOneGroupPerLine) {
    // The answer for a single group serves as the expected second line of the batch.
    RUN_OR_SKIP(one, "rummy-cards", "classify --joker 9 9C 5S 7S");
    ASSERT_EQ(one.status, 0) << one.err;
    RUN_OR_SKIP(batch, "rummy-cards", "classify --batch",
                "AC 2C 9S PJ\n--joker 9 9C 5S 7S\r\nAH 9H PJ PJ PJ PJ\n5S 5H 5D");
    EXPECT_EQ(batch.status, 0) << batch.err;
    // The numbers add up the cards: 10 for the ace, 2 and 9 make 21, with nothing for PJ. The
    // input also mixes a carriage return and a last line without a break, and neither may reach
    // the output.
    EXPECT_EQ(batch.out, "DeadWood 21 9S PJ 2C AC\n" + one.out + "SecondRun 19 9H PJ PJ PJ PJ AH\nSet 15 5D 5H 5S\n");
    EXPECT_EQ(batch.err, "");
}

TEST_F(ToolCommands, BatchAgreesWithTheGroupOfTheHand) {
    // One group at a time goes through the human's group in a scene; the
    // batch answers from the rules: the same lines.
    const char* groups[] = {"3C AC 2C",         "KC AC 2C",           "PJ 8S PJ 5S",       "PJ AC PJ 2C",
                            "AC 2C 3C 9S PJ",   "QC KC AC PJ",        "AC PJ QC",          "--joker 4 AC 4D QC",
                            "--joker 9 5S 8S 9H 9D", "5S 5H 5D 5S",   "--joker 5 5H 5S PJ PJ", "AS 9S JS PJ PJ PJ",
                            "PJ 2C 3C AC 9H 9D"};
    // The expected text is gathered from one run per group, so this test pins the agreement of the
    // two ways, not the answers themselves.
    std::string input, want;
    for (const char* g : groups) {
        RUN_OR_SKIP(one, "rummy-cards", std::string("classify ") + g);
        // Stops at the first failing group, since its output would spoil the expected text for the
        // whole batch.
        ASSERT_EQ(one.status, 0) << g << ": " << one.err;
        want += one.out;
        input += std::string(g) + "\n";
    }
    RUN_OR_SKIP(batch, "rummy-cards", "classify --batch", input);
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out, want);
}

TEST_F(ToolCommands, BatchAnswersEveryLineAndNamesTheBadOnes) {
    RUN_OR_SKIP(batch, "rummy-cards", "classify --batch", "5S 6S 7S\n5S XX\n\n--joker\n5S 6S PJ\n");
    // One bad line makes the status 2, yet the good lines around it are still answered. The blank
    // third line counts as a line and gets its own Error, which keeps answers and input lines
    // paired.
    EXPECT_EQ(batch.status, 2);
    EXPECT_EQ(batch.out, "PrimeRun 18 5S 6S 7S\nError\nError\nError\nSecondRun 11 5S 6S PJ\n");
    EXPECT_NE(batch.err.find("line 2: 'XX' is not a card"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("line 3: "), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("line 4: --joker needs a rank"), std::string::npos) << batch.err;
    // Cards after --batch belong on standard input.
    RUN_OR_SKIP(mixed, "rummy-cards", "classify --batch 5S 6S 7S");
    EXPECT_EQ(mixed.status, 2);
    EXPECT_EQ(mixed.out, "");
}

// Every value on a command line is read whole; nonsense ends the program with
// status 2 and the reason, before anything runs. Output names that are not
// regular files (a fifo, a folder) are left as they are.
TEST_F(ToolCommands, NonsenseOnTheCommandLineExitsTwoWithTheReason) {
    const std::string fifo = (dir / "fifo.png").string();
    // Opening a fifo with nobody at the other end blocks, so a program that opened it before
    // checking its kind would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const std::string folder = (dir / "folder.png").string();
    fs::create_directory(folder);
    const std::string file = (dir / "a-file").string();
    std::ofstream(file) << "x";
    const std::string none = (dir / "none" / "x.png").string();
    // Each case gives a program, its arguments as the shell will read them, and a fragment its
    // standard error must contain. The fragments leave out most of the wording, so a message can
    // change around them.
    const struct {
        const char* tool;
        std::string args, says;
    } cases[] = {
        {"rummy-sim", "", "--rounds N is required"},
        {"rummy-sim", "--seats 2 --seed 3", "--rounds N is required"},
        {"rummy-sim", "--rounds ' 5'", "--rounds takes"},
        {"rummy-sim", "--rounds 5x", "--rounds takes"},
        {"rummy-sim", "--rounds", "--rounds takes"},
        {"rummy-sim", "--rounds 1 --seats 5", "--seats takes"},
        {"rummy-sim", "--rounds 1 --shot ' 5:" + (dir / "a.png").string() + "'", "--shot takes"},
        {"rummy-sim", "--rounds 1 --shot 1e1:" + (dir / "a.png").string(), "--shot takes"},
        {"rummy-sim", "--rounds 1 --shot end:" + fifo, fifo + " is not a file"},
        {"rummy-sim", "--rounds 1 --shot 2:" + folder, folder + " is not a file"},
        {"rummy-sim", "--rounds 1 --shot end:" + none, "does not exist"},
        {"rummy-sim", "--variant pool150 --games 1", "--variant takes"},
        {"rummy-sim", "--variant pool101 --bots nobody", "--bots takes"},
        {"rummy-sim", "--variant deals2 --games 0", "--games takes"},
        {"rummy-sim", "--variant pool101 --rounds 3", "not whole games"},
        {"rummy", "--headless --frames 1 --backend-url http://127.0.0.1:70000", "from 1 to 65535"},
        {"rummy", "--headless --frames 1 --social-url http://127.0.0.1:0", "from 1 to 65535"},
        {"rummy", "--headless --frames 1 --probe-url 'http://127.0.0.1: 80/'", "--probe-url"},
        {"rummy", "--headless --frames 1 --ad-delay ' 5'", "--ad-delay"},
        {"rummy", "--headless --frames 1 --ad-delay 0x5", "--ad-delay"},
        {"rummy", "--headless --seconds '2 '", "--seconds"},
        {"rummy", "--headless --frames 1 --data-dir " + file, file + " is a file, not a folder"},
        {"rummy", "--headless --frames 1 --input-script /dev/zero", "is not a regular file"},
        {"rummy", "--headless --frames 1 --input-script " + fifo, "is not a regular file"},
        {"rummy", "--headless --frames 1 --screenshot " + fifo, "is not a file"},
        {"rummy", "--headless --frames 1 --dump-state " + folder, "is not a file"},
        {"rummy-cards", "arrange --seed ' 5' 5S 6S", "--seed takes"},
        {"rummy-cards", "arrange --stake 0 5S 6S", "--stake takes"},
    };
    for (const auto& c : cases) {
        // Names the command in a failure, as all cases share the same two checks.
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        RUN_OR_SKIP(r, c.tool, c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // After all the refusals the three names must still be what they were; a program that wrote a
    // regular file over the fifo would be caught here.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(ToolCommands, ALongBatchAnswersEveryLineInItsPlace) {
    // Far more answers than the batch holds in one buffer, malformed lines
    // among them: each answer comes back in its line's place.
    const std::string block = "5S 6S 7S\n5S XX\n--joker 9 5S 8S 9H 9D\nPJ 8S PJ 5S\n";
    // The short block is checked against literal text first, as its output becomes the building
    // piece of the long expectation.
    RUN_OR_SKIP(few, "rummy-cards", "classify --batch", block);
    ASSERT_EQ(few.status, 2) << few.err;
    ASSERT_EQ(few.out, "PrimeRun 18 5S 6S 7S\nError\nSecondRun 13 5S 9D* 9H* 8S\nSecondRun 13 5S PJ PJ 8S\n");
    std::string input, want;
    // 20000 copies of four lines make 80000, so the line added after the loop is number 80001, the
    // one the error must name.
    for (int i = 0; i < 20000; ++i) {
        input += block;
        want += few.out;
    }
    input += "9C 9X";  // the last line without its line break
    want += "Error\n";
    RUN_OR_SKIP(many, "rummy-cards", "classify --batch", input);
    EXPECT_EQ(many.status, 2);
    EXPECT_EQ(many.out.size(), want.size());
    // Compared as a plain truth value, so that a failure does not print two texts of over 1.5
    // million characters; the size check above gives the first hint.
    EXPECT_TRUE(many.out == want);
    EXPECT_NE(many.err.find("line 80001: '9X' is not a card"), std::string::npos);
}

TEST_F(ToolCommands, TheBatchReadsABoundedInput) {
    // Zeros without a line break, one byte more than the limit (a device
    // such as /dev/zero gives them without end).
    RUN_OR_SKIP(endless, "rummy-cards", "classify --batch", std::string((size_t{16} << 20) + 1, '\0'));
    EXPECT_EQ(endless.status, 2);
    EXPECT_NE(endless.err.find("standard input is larger than"), std::string::npos) << endless.err;
    // One line of 5000 characters, well over the limit of 1024, followed by a good one.
    std::string input(5000, 'x');
    input.append("\n5S 6S 7S\n");
    RUN_OR_SKIP(longLine, "rummy-cards", "classify --batch", input);
    EXPECT_EQ(longLine.status, 2);
    // Exactly one Error for the long line: its remainder must be dropped up to the line break, not
    // taken for further lines, and the next group is read from its true start.
    EXPECT_EQ(longLine.out, "Error\nPrimeRun 18 5S 6S 7S\n");
    EXPECT_NE(longLine.err.find("line 1: longer than 1024 characters"), std::string::npos) << longLine.err;
}

}  // namespace
