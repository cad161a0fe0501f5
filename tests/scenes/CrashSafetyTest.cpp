// A game killed at any disk sync leaves its save as it was before or as it
// is after: never half of a first start or of a claim. Each case runs the
// real menu in a child process whose SQLite syncs go through a counting
// layer that kills the process at the chosen one, the way
// `strace -e inject=fdatasync:signal=KILL:when=N` would; the next start then
// finds nothing to repair.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/SyncHookVfs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "online/MenuFixture.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "rewards/AchievemetItem.h"
#include "rewards/DailyQuest.h"
#include "scenes/Scenes.h"
#include "shell/SceneController.h"

namespace {

// ---- a VFS that kills the process at the N-th sync ----

struct KillAtSync {
    static inline bool armed = false;  // counting has started
    static inline int syncs = 0;       // syncs since armed
    static inline int killAt = 0;      // 0: never

    // Becomes the default VFS of this process (a child about to be killed).
    static void install(int at) {
        killAt = at;
        testvfs::SyncHookVfs::install("kill-at-sync", [] {
            if (armed && ++syncs == killAt) ::raise(SIGKILL);
            return SQLITE_OK;
        });
    }
};

// ---- the saved state as rows ----

// Every row of the store file, one "key|type|value" line each, sorted; "" for
// no file or no table. Read with a connection of its own.
std::string dump(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return "";
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key || '|' || type || '|' || quote(value) FROM prefs ORDER BY key", -1,
                               &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                out += '\n';
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Lines of a start that mean something had to be mended.
std::vector<std::string> repairLines(const eng::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
        for (const char* sign : {"Preference", "damaged", "Malformed", "moved it", "first-launch"})
            if (l.find(sign) != std::string::npos) {
                out.push_back(l);
                break;
            }
    return out;
}

// The dump line of a coin balance (stored as the float's bits).
// The balance's row: an integer.
std::string coinLine(int64_t coins) { return "coin|1|" + std::to_string(coins) + "\n"; }

class CrashSafetyTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        platform::resetForTests();
        platform::setSetting("probe_url", "http://127.0.0.1:9/");
        SceneController::applyEngineSettings = false;
        registerScenes();
        DailyQuest::dayOfMonth = [] { return 12; };
        file = dir / "prefs.sqlite";
        eng::Prefs::close();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        platform::clearSettingOverrides();
        platform::resetForTests();
        SceneController::applyEngineSettings = true;
    }

    // A start of the game on the store: open it, show the menu, let it settle.
    void startGame() {
        // Every start draws the same daily quests (a first start draws them).
        eng::Random::seed(12);
        eng::Prefs::open(file);
        eng::SceneManager::loadSceneNow("MainMenu");
        frames(3);
    }
    // A start that opens the achievements panel, as its button does.
    void openAchievements() {
        startGame();
        eng::GameObject* canvas = eng::GameObject::find("Canvas");
        eng::GameObject* panel = canvas ? canvas->findChild("AchievementsPanel") : nullptr;
        ASSERT_NE(panel, nullptr);
        panel->setActive(true);
        frames(2);
    }
    void endGame() {
        eng::Engine::reset();
        eng::Http::shutdown();
        eng::Prefs::close();
    }

    // Runs `body` in a child that is killed at the killAt-th sync after
    // `arm` (0: never). Returns the syncs counted, or -1 when it was killed.
    int runChild(int killAt, const std::function<void()>& beforeArm, const std::function<void()>& afterArm) {
        eng::Http::shutdown();  // no worker thread across the fork
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            eng::Log::setEnabled(false);
            KillAtSync::install(killAt);
            beforeArm();
            KillAtSync::armed = true;
            afterArm();
            const int n = KillAtSync::syncs;
            ::_exit(::write(fds[1], &n, sizeof n) == static_cast<ssize_t>(sizeof n) ? 0 : 3);
        }
        ::close(fds[1]);
        int n = -1;
        if (::read(fds[0], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) n = -1;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (killAt > 0 && n >= 0) ADD_FAILURE() << "the child was not killed at sync " << killAt;
        if (killAt == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        }
        return n;
    }

    // Kills a run at each of its syncs in turn; after each kill the store
    // holds `before` or `after`, and the next start mends nothing.
    // Returns the state of an uninterrupted run.
    std::string killAtEverySync(const std::string& before, const std::function<void()>& prepare,
                         const std::function<void()>& beforeArm, const std::function<void()>& afterArm,
                         const std::function<std::string(const std::string&)>& expectedAfterNextStart) {
        prepare();
        EXPECT_EQ(dump(file), before);
        const int syncs = runChild(0, beforeArm, afterArm);
        EXPECT_GT(syncs, 0);
        const std::string after = dump(file);
        EXPECT_NE(after, before);
        int sawBefore = 0, sawAfter = 0;
        for (int n = 1; n <= syncs; ++n) {
            SCOPED_TRACE("killed at sync " + std::to_string(n) + " of " + std::to_string(syncs));
            std::filesystem::remove_all(dir / "data");
            for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
            prepare();
            runChild(n, beforeArm, afterArm);
            const std::string left = dump(file);
            EXPECT_TRUE(left == before || left == after) << "a half state:\n" << left;
            sawBefore += left == before;
            sawAfter += left == after;

            eng::LogCapture log;
            startGame();
            endGame();
            EXPECT_EQ(repairLines(log), std::vector<std::string>{});
            EXPECT_EQ(dump(file), expectedAfterNextStart(left));
        }
        // The kills did land on both sides of the change.
        EXPECT_GT(sawBefore, 0);
        EXPECT_GT(sawAfter, 0);
        return after;
    }

    std::filesystem::path file;
};

TEST_F(CrashSafetyTest, AFirstStartKilledAtAnySyncIsWholeOrNotAtAll) {
    std::string seeded;
    {
        startGame();
        endGame();
        seeded = dump(file);
        ASSERT_NE(seeded.find("isFirstGameLaunch|1|1"), std::string::npos) << seeded;
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    }
    killAtEverySync(
        "", [] {}, [] {}, [this] { startGame(); },
        // Whatever the kill left, the next start ends with a whole first start.
        [&seeded](const std::string&) { return seeded; });
}

TEST_F(CrashSafetyTest, AClaimKilledAtAnySyncPaysOnceOrNotAtAll) {
    const std::string done = AchievementInterface::makeRecord(1, false);
    auto prepare = [&] {
        // A played profile whose "welcome" achievement is reached, not claimed.
        startGame();
        UserPrefs::Language("English");
        endGame();
        openAchievements();
        endGame();
        eng::Prefs::open(file);
        Wallet::set(10000, Wallet::Reason::Set);
        AchievementInterface::writeRecord("welcome", 1, false);
        eng::Prefs::close();
    };
    auto claim = [this] {
        AchievementInterface* panel = AchievementInterface::instance;
        if (!panel) ::_exit(4);
        for (AchievemetItem* row : panel->Content->getComponentsInChildren<AchievemetItem>(true))
            if (row->nameId == "welcome") {
                if (!row->claim->interactable) ::_exit(5);
                row->claim->press();
            }
        frames(1);
    };
    auto open = [this] { openAchievements(); };
    prepare();
    const std::string before = dump(file);
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    ASSERT_NE(before.find("welcome|3|'" + done + "'"), std::string::npos) << before;
    const std::string after =
        killAtEverySync(before, prepare, open, claim, [](const std::string& left) { return left; });
    // The state after: paid and recorded together.
    EXPECT_NE(after.find(coinLine(10500)), std::string::npos) << after;
    EXPECT_NE(after.find("welcome|3|'" + AchievementInterface::makeRecord(1, true) + "'"), std::string::npos)
        << after;
}

}  // namespace
