/*
 * Puts the process-wide Prefs store through value round trips, damaged and unwritable files, runs
 * in memory, transactions and a killed writer. The fixture opens a store file in a fresh temporary
 * folder and closes it before the folder is deleted. Tests that plant bytes at the store's path
 * close the store first, alter the files, then open it again and judge the result by the return
 * value, the mode, the current file and the log. Checks that need another user, an alarm or a
 * SIGKILL run in forked children, which answer through exit codes and pipes.
 */
#include "engine/PrefStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. Binary mode and an explicit length let the bytes include NULs.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Floats are compared by their bits because == calls 0.0f and -0.0f equal and calls a NaN unequal
// to itself.
uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The reverse of bitsOf, used to build NaNs with chosen bits. memcpy avoids the undefined
// behaviour of a pointer cast.
float floatOf(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Every store test gets its own folder with its own store file; the data
// folder points there too, so a lazily opened default store stays inside it.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "prefstore-XXXXXX";
        // A failed assertion in SetUp keeps the test body from running, so no test works in a
        // folder that was not made.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir / "data");
        file = dir / "prefs.sqlite";
        ASSERT_TRUE(Prefs::open(file));
    }
    void TearDown() override {
        // The store lives in static state and would stay open into the next test, so it is closed
        // before its files are deleted.
        Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Files next to the store whose name starts with `prefix`.
    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> out;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
    }
    // Moved-aside store files (without their -wal/-shm companions).
    std::vector<fs::path> movedStores() const {
        std::vector<fs::path> out;
        for (const auto& p : filesStartingWith("prefs.sqlite.corrupt-")) {
            // A store moved together with its companions must count as one, so the side files are
            // left out.
            std::string n = p.filename().string();
            if (!n.ends_with("-wal") && !n.ends_with("-shm") && !n.ends_with("-journal")) out.push_back(p);
        }
        return out;
    }

    fs::path dir;
    fs::path file;
};

TEST_F(PrefStoreTest, UnwrittenKeysReadAsZeroValues) {
    EXPECT_EQ(Prefs::getInt("never"), 0);
    EXPECT_EQ(bitsOf(Prefs::getFloat("never")), bitsOf(0.0f));
    EXPECT_EQ(Prefs::getString("never"), "");
    EXPECT_FALSE(Prefs::hasKey("never"));
    // The empty string is an ordinary key that has not been written yet;
    // KeysAreExactAndCaseSensitive writes it.
    EXPECT_FALSE(Prefs::hasKey(""));
}

TEST_F(PrefStoreTest, IntsRoundTrip) {
    // The two limits would show a store that narrows the value or loses its sign.
    const int values[] = {0, 1, -1, 10000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int v : values) {
        Prefs::setInt("i", v);
        EXPECT_EQ(Prefs::getInt("i"), v);
    }
}

TEST_F(PrefStoreTest, FloatsRoundTripBitForBit) {
    // 16777216 is 2 to the power 24, from where floats step by 2, so 16777218 is its direct
    // neighbour. Saving through a short decimal text would lose such values, and the NaN payloads
    // as well.
    const float values[] = {0.0f,
                            -0.0f,
                            1.5f,
                            16777216.0f,
                            16777218.0f,
                            -123456.789f,
                            FLT_MAX,
                            -FLT_MAX,
                            FLT_MIN,
                            FLT_TRUE_MIN,  // smallest subnormal
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            floatOf(0x7fc00001u),  // quiet NaN with a payload
                            floatOf(0xffbfffffu)};  // negative NaN
    for (float v : values) {
        Prefs::setFloat("f", v);
        EXPECT_EQ(bitsOf(Prefs::getFloat("f")), bitsOf(v)) << "bits 0x" << std::hex << bitsOf(v);
    }
}

TEST_F(PrefStoreTest, StringsRoundTripByteForByte) {
    // The length 10 counts 3 letters, the NUL and 6 more letters; without it the string would end
    // at the NUL. The last entry is 1 MiB long.
    const std::string values[] = {
        "",
        "Guest",
        "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80",  // Hindi in UTF-8
        std::string("nul\0inside", 10),
        "3,5,",
        "{\"progress\":\"1\",\"isClaimed\":\"False\"}",
        "'); DROP TABLE prefs; --",
        std::string(1 << 20, 'x'),
    };
    for (const auto& v : values) {
        Prefs::setString("s", v);
        EXPECT_EQ(Prefs::getString("s"), v);
    }
    // An empty string that was written is a written key.
    Prefs::setString("empty", "");
    EXPECT_TRUE(Prefs::hasKey("empty"));
}

TEST_F(PrefStoreTest, KeysAreExactAndCaseSensitive) {
    // The keys differ only in case or a trailing space, so a comparison that ignored either would
    // make one write replace another.
    Prefs::setInt("table", 2);
    Prefs::setString("Table", "1,4,");
    Prefs::setInt("TABLE", 7);
    Prefs::setInt("table ", 9);
    Prefs::setInt("", 11);
    EXPECT_EQ(Prefs::getInt("table"), 2);
    EXPECT_EQ(Prefs::getString("Table"), "1,4,");
    EXPECT_EQ(Prefs::getInt("TABLE"), 7);
    EXPECT_EQ(Prefs::getInt("table "), 9);
    EXPECT_EQ(Prefs::getInt(""), 11);
    EXPECT_FALSE(Prefs::hasKey("tablE"));
}

TEST_F(PrefStoreTest, KeysThatLookLikeSqlAreJustKeys) {
    // The quotes would end a key pasted into a statement, and % and _ would match other keys if
    // the lookup used LIKE. The length 3 keeps the byte after the NUL.
    const std::string evil[] = {"x' OR '1'='1", "k\"; DELETE FROM prefs; --", "%", "_",
                               std::string("a\0b", 3)};
    Prefs::setInt("keep", 42);
    int n = 1;
    for (const auto& k : evil) Prefs::setInt(k, n++);
    // Counting starts again at 1 so that each key meets the number it was written with, 1 to 5 in
    // list order.
    n = 1;
    for (const auto& k : evil) EXPECT_EQ(Prefs::getInt(k), n++) << k;
    EXPECT_EQ(Prefs::getInt("keep"), 42);
    // This key would exist if the first one had been cut at its quote.
    EXPECT_FALSE(Prefs::hasKey("x"));
    EXPECT_FALSE(Prefs::hasKey("a"));  // the key with an embedded NUL is not truncated
}

TEST_F(PrefStoreTest, ValueOfAnotherTypeReadsAsNeverWritten) {
    Prefs::setInt("k", 5);
    EXPECT_EQ(bitsOf(Prefs::getFloat("k")), bitsOf(0.0f));
    EXPECT_EQ(Prefs::getString("k"), "");
    // A zero from a getter does not show that the key is missing: only hasKey tells an unwritten
    // key from one holding another type.
    EXPECT_TRUE(Prefs::hasKey("k"));

    Prefs::setFloat("f", 2.5f);
    EXPECT_EQ(Prefs::getInt("f"), 0);
    EXPECT_EQ(Prefs::getString("f"), "");

    // Text that looks like a number is not converted, so "17" reads as 0.
    Prefs::setString("s", "17");
    EXPECT_EQ(Prefs::getInt("s"), 0);
    EXPECT_EQ(bitsOf(Prefs::getFloat("s")), bitsOf(0.0f));

    // A write with another type replaces the value and its type.
    Prefs::setString("k", "now text");
    EXPECT_EQ(Prefs::getInt("k"), 0);
    EXPECT_EQ(Prefs::getString("k"), "now text");
    Prefs::setInt("k", 6);
    EXPECT_EQ(Prefs::getInt("k"), 6);
    EXPECT_EQ(Prefs::getString("k"), "");
}

TEST_F(PrefStoreTest, ValuesSurviveCloseAndReopen) {
    Prefs::setInt("coinsWon", 1234);
    Prefs::setFloat("coin", 16777216.0f);
    Prefs::setString("name", "Asha");
    // Two writes to one key, so the reopened store has to show the later one.
    Prefs::setInt("overwritten", 1);
    Prefs::setInt("overwritten", 2);
    Prefs::close();

    ASSERT_TRUE(Prefs::open(file));
    EXPECT_EQ(Prefs::getInt("coinsWon"), 1234);
    EXPECT_EQ(Prefs::getFloat("coin"), 16777216.0f);
    EXPECT_EQ(Prefs::getString("name"), "Asha");
    EXPECT_EQ(Prefs::getInt("overwritten"), 2);
    EXPECT_EQ(Prefs::currentFile(), file);
}

TEST_F(PrefStoreTest, ReadsSeeChangesMadeBehindTheStoresBack) {
    Prefs::setInt("k", 1);
    ASSERT_EQ(Prefs::getInt("k"), 1);

    // A second connection to the same file changes the value; the next read
    // must see it, so nothing may be cached between reads.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Waits up to two seconds for a lock held by the store's own connection instead of failing at
    // once.
    sqlite3_busy_timeout(db, 2000);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 99 WHERE key = 'k'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    EXPECT_EQ(Prefs::getInt("k"), 99);
}

TEST_F(PrefStoreTest, FirstUseWithoutOpenUsesTheDataFolder) {
    Prefs::close();
    fs::path data = dir / "lazy";
    // Moving the data folder while the store is closed lets the next use pick up the new default
    // path.
    eng::Paths::setDataDir(data);
    EXPECT_EQ(Prefs::defaultFile(), data / "prefs.sqlite");

    // No open() comes before this write, so the write itself has to open the store in the data
    // folder.
    Prefs::setInt("k", 3);
    EXPECT_EQ(Prefs::currentFile(), data / "prefs.sqlite");
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
    Prefs::close();

    EXPECT_EQ(Prefs::getInt("k"), 3);  // lazily reopened after close()
}

// One damaged file: the name becomes the test's suffix, and the bytes are a std::string so that
// they can hold NULs.
struct CorruptCase {
    const char* name;
    std::string bytes;
};

// Adds the parameter to the store fixture, so its SetUp has already opened a healthy store when
// each case begins.
class CorruptStoreTest : public PrefStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptStoreTest, IsMovedAsideAndAFreshStoreStarts) {
    Prefs::setInt("lost", 1);
    // The connection must be gone before the file is overwritten, or it could still write to the
    // planted bytes or their -wal file.
    Prefs::close();
    const std::string original = GetParam().bytes;
    const std::string walBytes = "stale journal bytes";
    writeFile(file, original);
    // A side file belongs to the store beside it. Left in place, it would sit next to the fresh
    // store of the same name, so it has to move along with its bytes unchanged.
    writeFile(fs::path(file.string() + "-wal"), walBytes);

    eng::LogCapture log;
    ASSERT_TRUE(Prefs::open(file));
    EXPECT_EQ(Prefs::currentFile(), file);

    auto moved = movedStores();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readFile(moved[0]), original);
    EXPECT_EQ(readFile(moved[0].string() + "-wal"), walBytes);
    EXPECT_TRUE(log.contains("moved it to " + moved[0].string())) << (log.lines().empty() ? "" : log.lines()[0]);

    // The name carries the date and time: corrupt-YYYYMMDD-HHMMSS.
    std::string stamp = moved[0].filename().string().substr(std::string("prefs.sqlite.corrupt-").size());
    // 8 digits of date, a dash and 6 digits of time make 15. The exact size also shows that no
    // number was added, since no earlier file had this name.
    ASSERT_EQ(stamp.size(), 15u) << stamp;
    EXPECT_EQ(stamp[8], '-');

    // The fresh store starts empty and works.
    EXPECT_FALSE(Prefs::hasKey("lost"));
    Prefs::setString("name", "fresh");
    Prefs::close();
    // Emptied so that the second opening can be checked for complete silence: the fresh store must
    // not be taken for a damaged one.
    log.clear();
    ASSERT_TRUE(Prefs::open(file));
    EXPECT_EQ(Prefs::getString("name"), "fresh");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(movedStores().size(), 1u);
}

std::string corruptPages() {
    // A genuine header, then pages of noise.
    std::string bytes("SQLite format 3\0", 16);
    bytes += std::string("\x10\x00\x01\x01\x00\x40\x20\x20", 8);
    // Grows the string to 12288 bytes. Only the part after the 24 bytes already there is filled
    // with the noise byte.
    bytes.resize(4096 * 3, '\xa5');
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptStoreTest,
                         ::testing::Values(CorruptCase{"text", "this is not a database, just some text\n"},
                                           CorruptCase{"binary", std::string("\x00\xff\x13\x37garbage\x00", 12)},
                                           CorruptCase{"noisyPages", corruptPages()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, DatabaseWithAForeignPrefsTableIsMovedAside) {
    Prefs::close();
    // SetUp left a real store here, whose own prefs table would make the CREATE TABLE below fail.
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // SQLite finds nothing wrong with this file. It is the columns that do not fit, so a check of
    // the file's health alone would let it through.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('a', 'b')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Read only after the connection is closed, so the bytes are final and can be compared with
    // the moved file.
    const std::string original = readFile(file);

    eng::LogCapture log;
    ASSERT_TRUE(Prefs::open(file));
    auto moved = movedStores();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readFile(moved[0]), original);
    EXPECT_TRUE(log.contains("moved it to"));
    Prefs::setInt("k", 1);
    EXPECT_EQ(Prefs::getInt("k"), 1);
}

TEST_F(PrefStoreTest, MovedAsideNameNeverReplacesAnEarlierOne) {
    Prefs::close();
    // Occupy the dated names of the next few seconds, so the move has to
    // pick a numbered name.
    std::vector<std::pair<fs::path, std::string>> occupied;
    std::time_t now = std::time(nullptr);
    for (int s = 0; s < 10; ++s) {
        std::time_t t = now + s;
        std::tm tm{};
        // The planted names use local time, as the store's own names do; otherwise they would not
        // stand in its way.
        localtime_r(&t, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
        fs::path p = file.string() + ".corrupt-" + buf;
        occupied.emplace_back(p, "earlier " + std::to_string(s));
        writeFile(p, occupied.back().second);
    }
    // Two damaged files in a row, so the second move may have to avoid the first one's numbered
    // name as well as the dated ones.
    writeFile(file, "garbage one");
    ASSERT_TRUE(Prefs::open(file));
    Prefs::close();
    writeFile(file, "garbage two");
    ASSERT_TRUE(Prefs::open(file));

    for (const auto& [p, bytes] : occupied) EXPECT_EQ(readFile(p), bytes) << p;
    std::vector<std::string> contents;
    for (const auto& p : movedStores()) contents.push_back(readFile(p));
    // The 10 planted files plus the 2 moved ones give 12; a smaller count would mean that one
    // replaced another.
    EXPECT_EQ(contents.size(), occupied.size() + 2);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), "garbage one"), 1);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), "garbage two"), 1);
}

TEST_F(PrefStoreTest, FallsBackToMemoryWhenNoFileCanBeUsed) {
    Prefs::close();
    // The parent of the store "folder" is a plain file: nothing can be created there.
    writeFile(dir / "plainfile", "x");
    fs::path impossible = dir / "plainfile" / "sub" / "prefs.sqlite";

    eng::LogCapture log;
    // False means that nothing will be saved, not that the store cannot be used: the reads and
    // writes below still work.
    EXPECT_FALSE(Prefs::open(impossible));
    EXPECT_TRUE(log.contains("kept in memory"));
    EXPECT_EQ(Prefs::currentFile(), fs::path());
    EXPECT_EQ(readFile(dir / "plainfile"), "x");

    // The game still runs: the memory store answers for the rest of the run.
    Prefs::setInt("k", 4);
    Prefs::setString("s", "v");
    EXPECT_EQ(Prefs::getInt("k"), 4);
    EXPECT_EQ(Prefs::getString("s"), "v");
}

TEST_F(PrefStoreTest, AStoreInMemoryAsAskedStartsEmptyWritesNoFileAndGivesNoNotice) {
    // Goes to the file SetUp opened, and is looked for again at the end of the test.
    Prefs::setInt("k", 1);
    eng::LogCapture log;
    Prefs::openInMemory();
    EXPECT_EQ(Prefs::mode(), Prefs::Mode::Memory);
    // The notice is for a player whose progress is lost unexpectedly, so a memory store that was
    // asked for gives none.
    EXPECT_FALSE(Prefs::takeNotSavingNotice());
    EXPECT_EQ(Prefs::currentFile(), fs::path());
    EXPECT_EQ(Prefs::getInt("k"), 0);
    Prefs::setInt("k", 5);
    {
        // Grouped writes must work without a file too, so callers need not ask which kind of store
        // is open.
        Prefs::Transaction t;
        Prefs::setString("s", "v");
    }
    EXPECT_EQ(Prefs::getInt("k"), 5);
    EXPECT_EQ(Prefs::getString("s"), "v");
    EXPECT_FALSE(log.contains("kept in memory"));

    ASSERT_TRUE(Prefs::open(file));
    EXPECT_EQ(Prefs::getInt("k"), 1);  // the file never saw the memory store's writes
    EXPECT_FALSE(Prefs::hasKey("s"));
}

// ---- stores that must not be moved aside ----

// Runs `check` in a child process that cannot write the files the test made
// unwritable: as an unprivileged user when the tests run as root (root
// writes anything), as the same user otherwise. `prepare(unprivileged)` runs
// first, in this process, to set the permissions. The child's answer is ""
// when all went well, else what went wrong.
std::string runWithoutWriteAccess(const std::function<void(bool unprivileged)>& prepare,
                                  const std::function<std::string()>& check) {
    const bool asRoot = ::geteuid() == 0;
    // Runs before the fork because the child, once it has given up root, could no longer change
    // owners.
    prepare(asRoot);
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    // The child leaves through _exit on each path, so it does not run the fixture's TearDown,
    // which would delete the folder under the parent.
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first: after setuid the process would no longer have the right to change
        // it. Exit code 77 is turned into "skip" below.
        if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        const std::string answer = check();
        const ssize_t n = ::write(fds[1], answer.data(), answer.size());
        ::_exit(n == static_cast<ssize_t>(answer.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    std::string answer;
    char buf[512];
    // read returns 0 only once every copy of the write end is closed, which is why the parent
    // closed its own copy first. Reading comes before waitpid so that a long answer cannot fill
    // the pipe and block the child.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "skip";
    // A child that crashed or could not send its full answer must not pass as the empty text that
    // means success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed, status " + std::to_string(status) + ": " + answer;
    return answer;
}

// A played profile, closed cleanly.
void writeProfile(const fs::path& file) {
    // A failed assertion here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(Prefs::open(file));
    Prefs::setFloat("coin", 54321.0f);
    Prefs::setString("name", "Asha");
    Prefs::setInt("games_played", 17);
    Prefs::close();
}

TEST_F(PrefStoreTest, LeftoverJournalDoesNotCostAHealthyStore) {
    Prefs::close();
    writeProfile(file);
    writeFile(file.string() + "-journal", "x");  // a 1-byte journal left behind

    eng::LogCapture log;
    ASSERT_TRUE(Prefs::open(file));
    EXPECT_EQ(Prefs::mode(), Prefs::Mode::Saving);
    // An odd side file alone is no reason to give up the store: the profile stays in place and its
    // values are read as before.
    EXPECT_TRUE(movedStores().empty());
    EXPECT_EQ(Prefs::getFloat("coin"), 54321.0f);
    EXPECT_EQ(Prefs::getString("name"), "Asha");
    EXPECT_FALSE(Prefs::takeNotSavingNotice());
    EXPECT_FALSE(log.contains("damaged"));
}

// Covers the two ways a store can be unwritable, by its own permissions or by its folder's.
struct UnwritableCase {
    const char* name;
    bool fileReadOnly;  // else the folder is read-only and the file writable
};

class UnwritableStoreTest : public PrefStoreTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableStoreTest, IsReadIntoMemoryAndNothingIsMoved) {
    Prefs::close();
    // Written first, while file and folder still allow it.
    writeProfile(file);
    const std::string original = readFile(file);
    const bool fileReadOnly = GetParam().fileReadOnly;
    const std::string answer = runWithoutWriteAccess(
        [&](bool unprivileged) {
            // Others may list and enter the folder, since the child may run as a user who owns
            // neither the folder nor the files.
            fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
            for (const auto& e : fs::directory_iterator(dir))
                fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::others_read);
            if (unprivileged) {
                // The child's user: owner of what it may write, nothing else.
                if (fileReadOnly && ::chown(dir.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
                if (!fileReadOnly && ::chown(file.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
            }
            // In this case the child can write to the folder, so it would be able to rename the
            // file. That makes the check that nothing was moved a real one.
            if (fileReadOnly) fs::permissions(file, fs::perms::owner_write | fs::perms::group_write |
                                                        fs::perms::others_write, fs::perm_options::remove);
            else fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
        },
        [&]() -> std::string {
            eng::LogCapture log;
            // open reports whether changes will be saved, so it gives false here although the old
            // values can be read.
            if (Prefs::open(file)) return "the store claims to save";
            if (Prefs::mode() != Prefs::Mode::ReadOnly) return "not in read-only mode";
            if (Prefs::getFloat("coin") != 54321.0f || Prefs::getString("name") != "Asha" ||
                Prefs::getInt("games_played") != 17)
                return "the saved values were not read";
            // The run goes on: changes are kept in memory.
            Prefs::setInt("games_played", 18);
            if (Prefs::getInt("games_played") != 18) return "a change was not kept for the run";
            if (!Prefs::takeNotSavingNotice()) return "no notice";
            // Taking the notice clears it, so the player is told once per opening at most.
            if (Prefs::takeNotSavingNotice()) return "the notice came twice";
            if (!log.contains("progress will not be saved")) return "no log line";
            Prefs::close();
            return "";
        });
    if (answer == "skip") GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(answer, "");
    // Without the write permission on the folder, TearDown could not delete what is in it.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(movedStores().empty());
    // Compared byte for byte in the parent, so the change to 18 games must have stayed in the
    // child's memory.
    EXPECT_EQ(readFile(file), original);
}

INSTANTIATE_TEST_SUITE_P(Stores, UnwritableStoreTest,
                         ::testing::Values(UnwritableCase{"ReadOnlyFile", true}, UnwritableCase{"ReadOnlyFolder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, NonRegularFilesAreRefusedAtOnce) {
    Prefs::close();
    // The empty suffix puts the FIFO in place of the store itself; "-wal" puts it beside a healthy
    // store.
    for (const std::string suffix : {"", "-wal"}) {
        SCOPED_TRACE("FIFO at prefs.sqlite" + suffix);
        writeProfile(file);
        // mkfifo fails on a name that is taken, so the profile makes room for it.
        if (suffix.empty()) fs::remove(file);
        ASSERT_EQ(::mkfifo((file.string() + suffix).c_str(), 0600), 0);
        // Opening a FIFO would wait for a writer: the check runs with an alarm.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(10);
            eng::Log::setEnabled(false);
            const bool saving = Prefs::open(file);
            ::_exit(!saving && Prefs::mode() == Prefs::Mode::Memory && Prefs::takeNotSavingNotice() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child stuck in open is ended by the alarm's signal, so it has not exited normally and
        // fails this check instead of hanging the run.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(fs::status(file.string() + suffix).type(), fs::file_type::fifo);
        EXPECT_TRUE(movedStores().empty());
        // Both names are cleared for the next round. When the FIFO was the store itself, the
        // second call finds nothing and merely returns false.
        fs::remove(file.string() + suffix);
        fs::remove(file);
    }
}

TEST_F(PrefStoreTest, TransactionsSaveAllOrNothing) {
    Prefs::setInt("coins", 100);
    {
        // The writes of this block become visible to others together when this object is
        // destroyed, not when the inner one is.
        Prefs::Transaction outer;
        Prefs::setInt("coins", 600);
        {
            Prefs::Transaction inner;  // joins the outer one
            Prefs::setString("record", "claimed");
        }
        EXPECT_EQ(Prefs::getString("record"), "claimed");  // its own writes are seen inside
        // Another connection sees nothing until the outermost one ends.
        sqlite3* db = nullptr;
        // Opened read-only, so this connection can look at the file but not change it while the
        // transaction is running.
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'coins'", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // 600 is already written inside the group but not yet committed, so the other connection
        // still reads the 100 from before.
        EXPECT_EQ(sqlite3_column_int(st, 0), 100);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Reopening reads the values back from the file, which shows that the group was really
    // committed.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(file));
    EXPECT_EQ(Prefs::getInt("coins"), 600);
    EXPECT_EQ(Prefs::getString("record"), "claimed");

    // An exception out of the group takes all of it back.
    try {
        Prefs::Transaction t;
        Prefs::setInt("coins", 1100);
        Prefs::setString("record", "again");
        // Unwinding destroys the transaction, which has to notice the exception and undo both
        // writes: coins return from 1100 to 600, and the record to "claimed".
        throw std::runtime_error("cut short");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Prefs::getInt("coins"), 600);
    EXPECT_EQ(Prefs::getString("record"), "claimed");
}

TEST_F(PrefStoreTest, PeekReadsAStoreWithoutOpeningIt) {
    Prefs::setString("language", "Gujarati");
    Prefs::setInt("number", 3);
    // The store stays open (as in another copy of the game) while it is peeked at.
    EXPECT_EQ(Prefs::peekString(file, "language"), "Gujarati");
    // The key exists but holds an int, and a peek follows the same rule as getString: another type
    // reads as empty.
    EXPECT_EQ(Prefs::peekString(file, "number"), "");
    EXPECT_EQ(Prefs::peekString(file, "absent"), "");
    EXPECT_EQ(Prefs::peekString(dir / "none.sqlite", "language"), "");
    // SQLite's plain open would create a missing file, so a peek has to avoid that.
    EXPECT_FALSE(fs::exists(dir / "none.sqlite"));
    writeFile(dir / "junk.sqlite", "not a database");
    EXPECT_EQ(Prefs::peekString(dir / "junk.sqlite", "language"), "");
    // Unlike open, a peek leaves a file that is no database where it is, with its bytes unchanged.
    EXPECT_EQ(readFile(dir / "junk.sqlite"), "not a database");
}

// Reads one int from the pipe; false at end of file.
bool readReport(int fd, int32_t& out) {
    for (;;) {
        ssize_t n = ::read(fd, &out, sizeof out);
        if (n == static_cast<ssize_t>(sizeof out)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

TEST_F(PrefStoreTest, EveryReportedWriteSurvivesSigkill) {
    Prefs::close();  // the child must not share this process's connection
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Child: write until killed, reporting each index once its writes have returned.
        ::close(fds[0]);
        eng::Log::setEnabled(false);
        if (!Prefs::open(file)) ::_exit(2);
        // The bound is far beyond what the child reaches, because the parent kills it soon after
        // report 300.
        for (int32_t i = 0; i < 100000000; ++i) {
            std::string n = std::to_string(i);
            Prefs::setInt("int" + n, i);
            Prefs::setFloat("float" + n, static_cast<float>(i) + 0.5f);
            Prefs::setString("str" + n, "value " + n);
            // Sent only after all three setters have returned, so a report of i in the pipe
            // vouches for all writes from 0 to i.
            if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // Waiting for this many reports makes the kill land in the middle of steady writing, not
    // during the opening of the store.
    constexpr int32_t kBeforeKill = 300;
    int32_t last = -1, v = 0;
    while (last < kBeforeKill && readReport(fds[0], v)) last = v;
    ::kill(pid, SIGKILL);
    while (readReport(fds[0], v)) last = v;  // reports sent before the kill landed
    ::close(fds[0]);
    int status = 0;
    // The child must be fully gone before the store is opened here, so that its locks are gone
    // too.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An exit with code 2 or 3 would mean that the child stopped by itself, and the test would
    // then show nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own, status " << status;
    ASSERT_GE(last, kBeforeKill);

    ASSERT_TRUE(Prefs::open(file));
    int missing = 0;
    // The last reported index is included. Writes after it may have been cut off halfway, so they
    // are not looked at.
    for (int32_t i = 0; i <= last; ++i) {
        std::string n = std::to_string(i);
        // For i = 300 the keys int300, float300 and str300 must hold 300, 300.5 and "value 300".
        // One wrong value of the three counts the whole index as lost.
        bool ok = Prefs::getInt("int" + n) == i && Prefs::getFloat("float" + n) == static_cast<float>(i) + 0.5f &&
                  Prefs::getString("str" + n) == "value " + n;
        // Only the first five losses are printed, but every one is counted for the check below.
        if (!ok && ++missing <= 5) ADD_FAILURE() << "write " << i << " of " << last << " was lost";
    }
    EXPECT_EQ(missing, 0);
}

}  // namespace
