// The diagnostic log's file and stderr, and the data folder's lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/DataLock.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
using eng::Log;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the real folder name.
        std::string tmpl = ::testing::TempDir() + "log-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
    }
    void TearDown() override {
        // File and switch belong to the whole process: both go back to their defaults for the next
        // test, and the file is let go before its folder is deleted.
        Log::setFile({});
        Log::setEnabled(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // What the lines written by `body` put on stderr.
    template <class F>
    std::string stderrOf(F&& body) {
        const fs::path out = dir / "stderr.txt";
        // Text buffered earlier has to leave through the real stderr. The flush after body() does
        // the opposite job and gets the captured text into the file before descriptor 2 is put
        // back.
        std::fflush(stderr);
        const int saved = ::dup(2);
        std::FILE* f = std::fopen(out.c_str(), "w");
        ::dup2(::fileno(f), 2);
        body();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        std::fclose(f);
        return readFile(out);
    }
    fs::path dir;
};

TEST_F(LogFileTest, WarningsAndErrorsReachStderrAndTheFileWhateverTheSwitchSays) {
    Log::setFile(dir / "rummy.log");
    Log::setEnabled(false);
    const std::string err = stderrOf([] {
        Log::info("an info line");
        Log::warning("Preference \"coin\" holds a damaged value");
        Log::error("a failure");
    });
    // The exact match also proves that the info line stayed away and that stderr lines carry no
    // date.
    EXPECT_EQ(err, "warning: Preference \"coin\" holds a damaged value\nerror: a failure\n");
    const std::string file = readFile(dir / "rummy.log");
    EXPECT_NE(file.find("warning: Preference \"coin\" holds a damaged value\n"), std::string::npos);
    EXPECT_NE(file.find("error: a failure\n"), std::string::npos);
    EXPECT_EQ(file.find("an info line"), std::string::npos);
    // Each line in the file carries its date: "YYYY-MM-DD HH:MM:SS ".
    EXPECT_EQ(file[4], '-');
    // The date fills positions 0 to 9 and the time 11 to 18, so position 19 is the space before
    // the message.
    EXPECT_EQ(file[19], ' ');

    Log::setEnabled(true);
    EXPECT_EQ(stderrOf([] { Log::info("now shown"); }), "now shown\n");
    EXPECT_NE(readFile(dir / "rummy.log").find("now shown"), std::string::npos);
}

TEST_F(LogFileTest, TheFileIsRotatedAndStaysBounded) {
    const fs::path file = dir / "rummy.log";
    constexpr size_t kMax = 1000;
    Log::setFile(file, kMax);
    stderrOf([] {
        // Each message has at least 32 characters, so 500 of them come to 16,000 or more and force
        // many rotations at a bound of 1000.
        for (int i = 0; i < 500; ++i) Log::warning("line " + std::to_string(i) + " of a long run of warnings");
        Log::warning(std::string(5000, 'x'));  // one line longer than the bound
        Log::warning("the last line");
    });
    EXPECT_LE(fs::file_size(file), kMax);
    EXPECT_LE(fs::file_size(dir / "rummy.log.1"), kMax);
    EXPECT_NE(readFile(file).find("the last line"), std::string::npos);
    // Exactly three entries means that older logs are dropped rather than numbered on as log.2 and
    // so forth.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);  // log, log.1, stderr.txt

    // A new run on a full file starts a new one.
    Log::setFile({});
    // With the log detached, 1000 bytes are appended directly, so the next setFile finds a file
    // already at or over its bound.
    std::ofstream(file, std::ios::app) << std::string(kMax, 'y');
    Log::setFile(file, kMax);
    stderrOf([] { Log::error("first line of the next run"); });
    EXPECT_LE(fs::file_size(file), kMax);
    EXPECT_NE(readFile(file).find("first line of the next run"), std::string::npos);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedLeavesStderr) {
    const std::string err = stderrOf([this] {
        // Set inside the capture because the complaint about the file is itself expected on
        // stderr.
        Log::setFile(dir / "missing" / "rummy.log");
        Log::warning("still shown");
    });
    EXPECT_NE(err.find("cannot be written"), std::string::npos);
    EXPECT_NE(err.find("warning: still shown"), std::string::npos);
    // After the failure no file is in use, which shows as an empty path.
    EXPECT_EQ(Log::file(), fs::path());
}

TEST(DataDirLockTest, ASecondHolderIsToldTheFolderIsTakenUntilTheFirstLetsGo) {
    std::string tmpl = ::testing::TempDir() + "lock-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    using R = eng::DataDirLock::Result;
    {
        // Two objects in one process must exclude each other just as two processes would.
        eng::DataDirLock first, second;
        EXPECT_EQ(first.acquire(dir), R::Locked);
        EXPECT_EQ(second.acquire(dir), R::HeldElsewhere);
        EXPECT_FALSE(second.held());
        first.release();
        // The second object still holds the lock here and gives it up only through its destructor
        // at the closing brace, which the next acquire relies on.
        EXPECT_EQ(second.acquire(dir), R::Locked);
    }
    // Let go when the holders end; the lock file stays, empty.
    eng::DataDirLock again;
    EXPECT_EQ(again.acquire(dir), R::Locked);
    EXPECT_EQ(fs::file_size(dir / eng::DataDirLock::kFileName), 0u);
    // A folder that does not exist is told apart from one that somebody else holds.
    EXPECT_EQ(again.acquire(dir / "missing"), R::Unavailable);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
