// The game as a process, stopped in the middle of its rounds: killed
// (SIGKILL, as a crash would end it) or told to stop (SIGTERM), at drawn
// points of the round. Whatever the moment, a round left open costs what
// the table's exit would have charged at its last finished turn, once: at
// the stop for SIGTERM, at the next start for a kill. The sanitizer build has
// no game program here; there the test is skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An integer row of the store file read with a connection of its own (a
// float row, an older save's balance, read as its truncated value).
std::optional<int64_t> storedInt(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    std::optional<int64_t> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_int(st, 0) == 1)
            out = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The amounts of every line of the log that holds `before` N `after`, in order.
std::vector<int64_t> amounts(const std::string& log, const std::string& before, const std::string& after) {
    std::vector<int64_t> out;
    for (size_t at = log.find(before); at != std::string::npos; at = log.find(before, at + 1)) {
        const size_t from = at + before.size();
        const size_t to = log.find(after, from);
        if (to == std::string::npos) continue;
        try {
            out.push_back(std::stoll(log.substr(from, to - from)));
        } catch (...) {
        }
    }
    return out;
}

class RoundLedgerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "ledger-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        exe = fs::path(RUMMY_TOOL_DIR) / "rummy";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Starts the game headless on the data folder; its output goes to files.
    pid_t start(const std::vector<std::string>& args) {
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<std::string> all{exe.string(), "--headless", "--data-dir", data().string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            const std::string out = (dir / "out").string(), err = (dir / "err").string();
            if (!freopen(out.c_str(), "a", stdout) || !freopen(err.c_str(), "a", stderr)) _exit(126);
            setenv("RUMMY_LOG", "1", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 1);
            unsetenv("DISPLAY");
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
    // Runs the game to its end (a few frames of the menu) and returns its status.
    int runToEnd(const std::vector<std::string>& args) {
        pid_t pid = start(args);
        int st = 0;
        waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    fs::path data() const { return dir / "data"; }
    fs::path store() const { return data() / "prefs.sqlite"; }
    fs::path log() const { return data() / "rummy.log"; }
    int64_t coins() const { return storedInt(store(), "coin").value_or(-1); }
    int64_t ledger() const { return storedInt(store(), "round_at_stake").value_or(0); }

    fs::path dir, exe;
};

TEST_F(RoundLedgerProcess, ARoundStoppedAtAnyMomentCostsWhatLeavingItCostAtItsLastFinishedTurnOnce) {
    if (!fs::exists(exe)) GTEST_SKIP() << "the game program is not built here";
    // The first start seeds the balance.
    ASSERT_EQ(runToEnd({"--frames", "3"}), 0) << slurp(dir / "err");
    ASSERT_EQ(coins(), 10000);

    std::mt19937 pick(20270104);  // the moments are drawn, the same ones every run
    int charged = 0;
    for (int i = 0; i < 8; ++i) {
        const bool kill = i % 2 == 0;
        SCOPED_TRACE(std::string(kill ? "SIGKILL" : "SIGTERM") + ", run " + std::to_string(i));
        fs::remove(log());
        const int seats = 2 + i % 3;
        // The stop comes once the table has said its cost a drawn number
        // of times: somewhere in the round, at whatever point of a turn the
        // signal then finds the game.
        const int said = std::uniform_int_distribution<int>(1, 5)(pick);
        pid_t pid = start({"--scene", "Game", "--auto-play", "--seats", std::to_string(seats), "--stake", "10",
                           "--seed", std::to_string(100 + i), "--frames", "100000000"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (amounts(slurp(log()), "Leaving the round now costs ", " coins").size() < static_cast<size_t>(said) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::kill(pid, kill ? SIGKILL : SIGTERM);
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        const std::string stopped = slurp(log());
        // What the table said leaving cost after each of its turns (said
        // before it is saved, so every value saved was said first).
        const auto costs = amounts(stopped, "Leaving the round now costs ", " coins");
        const int64_t kept = ledger(), balance = coins();

        if (kill) {
            ASSERT_TRUE(WIFSIGNALED(st));
            if (kept > 0) {
                ASSERT_FALSE(costs.empty());
                // The kill may fall between a turn's line and its commit.
                const bool lastOrOneBefore = kept == costs.back() || (costs.size() > 1 && kept == costs[costs.size() - 2]);
                EXPECT_TRUE(lastOrOneBefore) << kept << " kept, last said " << costs.back();
            }
            // The next start charges it, and says why.
            fs::remove(log());
            ASSERT_EQ(runToEnd({"--frames", "3"}), 0) << slurp(dir / "err");
            EXPECT_EQ(coins(), std::max<int64_t>(0, balance - kept));
            EXPECT_EQ(ledger(), 0);
            const std::string next = slurp(log());
            if (kept > 0) {
                ++charged;
                EXPECT_NE(next.find("Toast: Your last round was left unfinished: " + std::to_string(kept) +
                                    " coins charged"),
                          std::string::npos)
                    << next;
            } else {
                EXPECT_EQ(next.find("Your last round was left unfinished"), std::string::npos);
            }
        } else {
            // Stopped in order: the open round charged on the way out, as its
            // last finished turn stood.
            ASSERT_TRUE(WIFEXITED(st)) << "signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
            EXPECT_EQ(WEXITSTATUS(st), 0) << slurp(dir / "err");
            EXPECT_EQ(kept, 0);
            const auto paid = amounts(stopped, "the program stopped during it): charged ", " coins");
            if (!paid.empty()) {
                ++charged;
                ASSERT_FALSE(costs.empty());
                EXPECT_EQ(paid.back(), costs.back());
                EXPECT_EQ(paid.size(), 1u);
            }
        }
        // Once: a further start charges nothing.
        const int64_t now = coins();
        ASSERT_EQ(runToEnd({"--frames", "3"}), 0);
        EXPECT_EQ(coins(), now);
        EXPECT_EQ(ledger(), 0);
    }
    EXPECT_GT(charged, 3) << "too few stops fell inside a round to show anything";
}

}  // namespace
