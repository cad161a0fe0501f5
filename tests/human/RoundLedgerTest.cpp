// What leaving a round costs, kept in the store while the round runs: every
// finished turn keeps what the table's exit would charge at that moment, the
// settlement and the exit close it, a round left open is charged once (with
// a toast in the player's language), leaving a settled board costs nothing
// more however the board was reached, and the window's close button asks
// first during a round. A round's result that the store could not keep is
// not claimed on the board, and the notice goes with the next good commit.
#include <sqlite3.h>

#include <cstring>

#include "core/Constants.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/SyncHookVfs.h"
#include "platform/Overlay.h"
#include "platform/SaveFailureBanner.h"
#include "platform/Toast.h"
#include "rules/TableConfig.h"
#include "scenes/Scenes.h"
#include "shell/GameSettings.h"
#include "table/GameTableFixture.h"
#include "table/RoundLedger.h"
#include "table/ScoreBoard.h"
#include "testkit/RoundRunner.h"

using namespace tabletest;
using eng::GameObject;
using eng::Prefs;

namespace {

class RoundLedgerTest : public GameTable {
protected:
    void SetUp() override {
        GameTable::SetUp();
        BoardManager::keepLogOn = true;
        scenes::gameSceneWithShell() = true;
        // Past the first launch (which would seed the balance), with a menu to go back to.
        Prefs::setInt("isFirstGameLaunch", 1);
        eng::SceneManager::registerScene("MainMenu", [] { GameObject::create("MenuMarker"); });
        platform::toast().clearHistory();
    }

    static GameSettings* settings() {
        GameObject* g = GameObject::find("GameSettings");
        return g ? g->getComponent<GameSettings>() : nullptr;
    }
    static bool exitShown() {
        GameSettings* gs = settings();
        return gs && gs->exit && gs->exit->activeSelf();
    }
    static bool pressExitPanel(const char* name) {
        GameSettings* gs = settings();
        GameObject* b = gs && gs->exit ? gs->exit->findChild(name) : nullptr;
        eng::Button* button = b ? b->getComponent<eng::Button>() : nullptr;
        return button && button->press();
    }
    // The gear's exit, answered yes: what it charged.
    static int64_t leaveThroughTheGear() {
        const int64_t before = UserPrefs::Coins();
        GameSettings* gs = settings();
        GameObject* b = gs ? gs->go().findChild("ExitButton") : nullptr;
        EXPECT_NE(b, nullptr);
        if (!b || !b->getComponent<eng::Button>()->press()) return -1;
        EXPECT_TRUE(exitShown());
        EXPECT_TRUE(pressExitPanel("YesButton"));
        return before - UserPrefs::Coins();
    }

    // Plays a round with the computer in the human seat, checking after every
    // finished turn that the store keeps what leaving would cost then.
    RoundRunner::Result playChecked(RoundRunner::Options o, int* checked = nullptr) {
        int seen = -1, count = 0;
        o.afterFrame = [&](double) {
            BoardManager* bm = BoardManager::instance;
            // From the turn loop's start on (it keeps the dealt hand's cost at once).
            if (!bm || bm->currentTurn == 0 || bm->turnsStarted == seen || bm->settled) return;
            seen = bm->turnsStarted;
            ++count;
            EXPECT_EQ(RoundLedger::pending(), bm->leaveCost()) << "after " << seen << " turns begun";
            EXPECT_EQ(GameSettings::exitCost(), bm->leaveCost());
        };
        auto r = RoundRunner::playRound(o);
        if (checked) *checked = count;
        return r;
    }
};

TEST_F(RoundLedgerTest, EveryFinishedTurnKeepsWhatLeavingCostsAndTheResultClosesIt) {
    struct Case {
        int seats, stake, dropAt;
        uint64_t seed;
    };
    for (const Case& c : {Case{2, 10, 0, 3}, Case{4, 25, 0, 5}, Case{3, 10, 2, 7}, Case{4, 10, 1, 2}}) {
        SCOPED_TRACE("seats " + std::to_string(c.seats) + ", seed " + std::to_string(c.seed) + ", drop at " +
                     std::to_string(c.dropAt));
        Wallet::set(100000, Wallet::Reason::Set);
        eng::Random::seed(c.seed);
        RoundRunner::Options o;
        o.seats = c.seats;
        o.stake = c.stake;
        o.humanDropsAtTurn = c.dropAt;
        int checked = 0;
        const auto r = playChecked(o, &checked);
        ASSERT_TRUE(r.finished) << (r.violations.empty() ? "" : r.violations[0]);
        EXPECT_GT(checked, 2);
        EXPECT_EQ(RoundRunner::checkSettlement(), std::vector<std::string>{});
        EXPECT_EQ(RoundLedger::pending(), 0) << "the settlement closes the ledger";
        const int64_t settledCoins = UserPrefs::Coins();
        EXPECT_EQ(RoundLedger::chargeAbandoned(), 0);
        EXPECT_EQ(scenes::chargeRoundAtExit(), 0) << "a settled round costs nothing at the program's end";
        EXPECT_EQ(UserPrefs::Coins(), settledCoins);
    }
}

TEST_F(RoundLedgerTest, LeavingASettledBoardCostsNothingMoreHoweverTheBoardWasReached) {
    enum class Way { DropPlayedOut, MiddleDrop, Lost, Won };
    struct Case {
        const char* what;
        Way way;
        int seats;
    };
    for (const Case& c : {Case{"a drop played out", Way::DropPlayedOut, 2}, Case{"a middle drop", Way::MiddleDrop, 4},
                          Case{"a round lost", Way::Lost, 3}, Case{"a round won", Way::Won, 2}}) {
        SCOPED_TRACE(c.what);
        bool found = false;
        for (uint64_t seed = 1; seed <= 40 && !found; ++seed) {
            Wallet::set(9800, Wallet::Reason::Set);
            eng::Random::seed(seed);
            RoundRunner::Options o;
            o.seats = c.seats;
            o.stake = 10;
            o.human = AutoPlayer::Policy::Solver;
            o.humanDropsAtTurn = c.way == Way::DropPlayedOut ? 1 : c.way == Way::MiddleDrop ? 2 : 0;
            const auto r = RoundRunner::playRound(o);
            ASSERT_TRUE(r.finished);
            const int human = c.seats;
            if ((c.way == Way::Won) != (r.winner == human)) continue;
            found = true;
            const int64_t settled = UserPrefs::Coins();
            if (c.way == Way::DropPlayedOut) {
                EXPECT_EQ(settled, 9800 - 200) << "the drop paid once, 20 x 10";
            }
            if (c.way == Way::MiddleDrop) {
                EXPECT_EQ(settled, 9800 - 400) << "the middle drop paid once, 40 x 10";
            }
            EXPECT_TRUE(board()->settled);
            EXPECT_EQ(GameSettings::exitCost(), 0);
            EXPECT_EQ(GameSettings::exitQuestion(), "Are you sure you want to quit?");
            // The back key and the gear ask the same plain question and charge nothing.
            EXPECT_EQ(leaveThroughTheGear(), 0);
            EXPECT_EQ(UserPrefs::Coins(), settled);
            EXPECT_EQ(RoundLedger::pending(), 0);
            // The way back to the menu, before the next case's table.
            EXPECT_TRUE(runUntil([] { return GameObject::find("MenuMarker") != nullptr; }, 5));
        }
        EXPECT_TRUE(found) << "no seed gave " << c.what;
    }
}

TEST_F(RoundLedgerTest, LeavingMidRoundChargesWhatTheLedgerKeptAndClosesIt) {
    Wallet::set(50000, Wallet::Reason::Set);
    eng::Random::seed(4);
    eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = 3, .stake = 20});
    ASSERT_TRUE(runToHumanTurn());
    // The dealt hand is at stake before any turn finished.
    const int64_t cost = board()->leaveCost();
    ASSERT_GT(cost, 0);
    EXPECT_EQ(RoundLedger::pending(), cost);
    EXPECT_EQ(leaveThroughTheGear(), cost);
    EXPECT_EQ(UserPrefs::Coins(), 50000 - cost);
    EXPECT_EQ(RoundLedger::pending(), 0) << "paid through the exit: nothing is left to charge";
    // While the menu loads, the close button ends the program without asking
    // or charging again.
    eng::Engine::requestClose();
    EXPECT_TRUE(eng::Engine::quitRequested());
    EXPECT_EQ(GameSettings::exitCost(), 0);
    EXPECT_EQ(RoundLedger::chargeAbandoned(), 0);
    EXPECT_EQ(UserPrefs::Coins(), 50000 - cost);
}

TEST_F(RoundLedgerTest, ARoundLeftOpenIsChargedOnceWithAToastInThePlayersLanguage) {
    struct Case {
        const char* language;
        const char* says;
    };
    for (const Case& c : {Case{"English", "Your last round was left unfinished: 730 coins charged"},
                          Case{"Hindi", "730 सिक्के काटे गए"}, Case{"Gujarati", "730 સિક્કા કપાયા"}}) {
        SCOPED_TRACE(c.language);
        UserPrefs::Language(c.language);
        Wallet::set(40000000, Wallet::Reason::Set);
        RoundLedger::record(730);
        platform::toast().clearHistory();
        const int64_t charged = scenes::chargeRoundLeftOpen();
        EXPECT_EQ(charged, 730);
        scenes::tellRoundLeftOpen(charged);
        EXPECT_EQ(UserPrefs::Coins(), 40000000 - 730);
        EXPECT_EQ(RoundLedger::pending(), 0);
        ASSERT_EQ(platform::toast().history().size(), 1u);
        EXPECT_NE(platform::toast().history()[0].find(c.says), std::string::npos) << platform::toast().history()[0];
        // Once only: the next start finds nothing open and says nothing.
        scenes::tellRoundLeftOpen(scenes::chargeRoundLeftOpen());
        EXPECT_EQ(UserPrefs::Coins(), 40000000 - 730);
        EXPECT_EQ(platform::toast().history().size(), 1u);
    }
    // A charge larger than the balance leaves 0, never less.
    Wallet::set(100, Wallet::Reason::Set);
    RoundLedger::record(730);
    EXPECT_EQ(RoundLedger::chargeAbandoned(), 730);
    EXPECT_EQ(UserPrefs::Coins(), 0);
}

TEST_F(RoundLedgerTest, TheCloseButtonAsksDuringARoundAndQuitsAtOnceOtherwise) {
    UserPrefs::Language("English");
    Wallet::set(20000, Wallet::Reason::Set);
    eng::Random::seed(6);
    eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = 2, .stake = 10});
    ASSERT_TRUE(runToHumanTurn());
    const int64_t cost = board()->leaveCost();
    ASSERT_GT(cost, 0);

    // No: play on, nothing charged.
    eng::Engine::requestClose();
    EXPECT_FALSE(eng::Engine::quitRequested());
    ASSERT_TRUE(exitShown());
    EXPECT_EQ(settings()->warningText->text,
              "If you leave now, you will lose <color=red>" + std::to_string(cost) + "</color> of your coins!");
    ASSERT_TRUE(pressExitPanel("NoButton"));
    EXPECT_FALSE(exitShown());
    EXPECT_FALSE(eng::Engine::quitRequested());
    EXPECT_EQ(UserPrefs::Coins(), 20000);
    EXPECT_EQ(RoundLedger::pending(), cost);

    // A second press while the question is open asks once.
    eng::Engine::requestClose();
    eng::Engine::requestClose();
    EXPECT_TRUE(exitShown());
    EXPECT_FALSE(eng::Engine::quitRequested());
    // Yes: the charge, then the program ends (not the way back to the menu).
    ASSERT_TRUE(pressExitPanel("YesButton"));
    EXPECT_TRUE(eng::Engine::quitRequested());
    EXPECT_EQ(UserPrefs::Coins(), 20000 - cost);
    EXPECT_EQ(RoundLedger::pending(), 0);
    EXPECT_EQ(scenes::chargeRoundAtExit(), 0) << "charged once";
}

TEST_F(RoundLedgerTest, TheCloseButtonQuitsAtOnceWithNoRoundRunning) {
    Wallet::set(20000, Wallet::Reason::Set);
    eng::Random::seed(3);
    RoundRunner::Options o;
    o.seats = 2;
    ASSERT_TRUE(RoundRunner::playRound(o).finished);
    eng::Engine::requestClose();
    EXPECT_TRUE(eng::Engine::quitRequested()) << "a settled board: nothing to ask";
    EXPECT_FALSE(exitShown());
}

// ---- a store whose disk syncs fail while armed (an I/O error) ----

struct FailingSyncs {
    static inline bool armed = false;
    static inline int failed = 0;

    static void install() {
        testvfs::SyncHookVfs::install("failing-syncs", [] {
            if (!armed) return SQLITE_OK;
            ++failed;
            return SQLITE_IOERR_FSYNC;
        });
    }
    static void uninstall() {
        testvfs::SyncHookVfs::uninstall();
        armed = false;
    }
};

class SaveFailureTest : public RoundLedgerTest {
protected:
    void SetUp() override {
        FailingSyncs::install();
        RoundLedgerTest::SetUp();
    }
    void TearDown() override {
        RoundLedgerTest::TearDown();
        FailingSyncs::uninstall();
    }
};

TEST_F(SaveFailureTest, AnEndOfRoundCommitThatFailsIsNotClaimedAndTheNextGoodCommitClearsTheNotice) {
    for (const char* language : {"English", "Hindi"}) {
        SCOPED_TRACE(language);
        UserPrefs::Language(language);
        bool found = false;
        for (uint64_t seed = 1; seed <= 40 && !found; ++seed) {
            Wallet::set(9800, Wallet::Reason::Set);
            const int won = UserPrefs::GamesWon(), played = UserPrefs::GamesPlayed();
            const int64_t failuresBefore = static_cast<int64_t>(Prefs::saveFailures());
            eng::Random::seed(seed);
            RoundRunner::Options o;
            o.seats = 2;
            o.human = AutoPlayer::Policy::Solver;
            // The disk fails from the declaration on: the ledger of the
            // declaring turn and the round's result are not kept.
            int64_t keptBefore = -1;
            o.afterFrame = [&keptBefore](double) {
                BoardManager* bm = BoardManager::instance;
                if (!bm || !bm->isDecalred || bm->settled || FailingSyncs::armed) return;
                keptBefore = RoundLedger::pending();
                FailingSyncs::armed = true;
            };
            const auto r = RoundRunner::playRound(o);
            ASSERT_TRUE(r.finished);
            // A round with a cost kept when the disk failed (the result
            // then has a ledger to close); won or lost, its coins are not
            // claimed.
            if (keptBefore <= 0) {
                FailingSyncs::armed = false;
                continue;
            }
            found = true;
            EXPECT_GT(static_cast<int64_t>(Prefs::saveFailures()), failuresBefore);
            ASSERT_TRUE(Prefs::saveFailing());
            // The store kept nothing of the result, and the screen agrees.
            EXPECT_EQ(UserPrefs::Coins(), 9800);
            EXPECT_EQ(UserPrefs::GamesWon(), won);
            EXPECT_EQ(UserPrefs::GamesPlayed(), played);
            ScoreBoard* sb = ScoreBoard::instance;
            ASSERT_NE(sb, nullptr);
            EXPECT_FALSE(sb->resultSaved());
            ASSERT_TRUE(sb->notSavedText && sb->notSavedText->go().activeSelf());
            const bool english = std::strcmp(language, "English") == 0;
            EXPECT_EQ(sb->notSavedText->text, english ? "Progress could not be saved: the coins of this round were not kept"
                                                      : "प्रगति सहेजी नहीं जा सकी: इस राउंड के सिक्के नहीं रखे गए");
            ScoreItem* mine = sb->content->child(0)->getComponent<ScoreItem>();
            EXPECT_EQ(mine->chips->text, english ? "not saved" : "सहेजा नहीं") << "no coins claimed";
            run(2.5);
            EXPECT_FALSE(sb->userWinnerAnimation->activeSelf()) << "no victory banner for a result not kept";
            EXPECT_TRUE(Prefs::saveFailing()) << "the disk still fails";
            // The notice over every screen, in the player's language.
            GameObject* strip = platform::saveFailureStrip();
            ASSERT_NE(strip, nullptr);
            GameObject* label = strip->findChild("Text");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getComponent<eng::Text>()->text, english ? "Progress could not be saved. The game tries again with the next change."
                                               : "प्रगति सहेजी नहीं जा सकी। अगले बदलाव पर खेल फिर कोशिश करेगा।");

            EXPECT_EQ(RoundLedger::pending(), keptBefore) << "the ledger's close was not kept either";

            // The disk works again: the table closes the finished round's
            // ledger (a round played out is never charged as left open),
            // and that commit clears the notice.
            FailingSyncs::armed = false;
            run(2.5);
            EXPECT_EQ(RoundLedger::pending(), 0);
            EXPECT_FALSE(Prefs::saveFailing());
            frame();
            EXPECT_EQ(platform::saveFailureStrip(), nullptr);
            EXPECT_EQ(RoundLedger::chargeAbandoned(), 0);
            EXPECT_EQ(UserPrefs::Coins(), 9800);
        }
        EXPECT_TRUE(found) << "no seed gave a round with a cost at stake";
    }
}

}  // namespace
