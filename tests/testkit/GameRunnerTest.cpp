// Whole games of every variant on the rules alone, with the runner's own
// invariant checks: every game ends, nothing is violated, and the same seed
// plays the same games.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "rules/Variant.h"
#include "testkit/GameRunner.h"

// Plays batches of whole games through sim::playGames and judges them only by the totals it
// returns: games finished, violations, coins, wins, time-outs. Each test fills a GameOptions by
// name and number, so one seed fixes the games a batch plays. The tests cover the variants, the
// repeatability of a seed, the refusal of unknown names and the named bot levels.
TEST(GameRunner, EveryVariantPlaysWholeGamesWithoutAViolation) {
    eng::Log::setEnabled(false);  // the solver's notes, thousands of them
    for (const std::string& variant : rules::variantNames())
        for (int seats : {2, 3, 4})
            for (bool timer : {false, true}) {
                sim::GameOptions o;
                o.variant = variant;
                o.seats = seats;
                o.games = 12;
                o.seed = 7;
                o.timer = timer;
                // At three seats the fees make 21, which two winners cannot halve; at four they
                // make 28, which three cannot share evenly. A coin lost in rounding would show in
                // the coin totals below.
                o.entryFee = 7;  // odd, so that a shared prize does not divide
                const sim::GameStats st = sim::playGames(o);
                const std::string what = variant + " at " + std::to_string(seats) + (timer ? " with the timer" : "");
                EXPECT_EQ(st.finished, o.games) << what;
                // The message is only built when the check fails, so front() is never called on an
                // empty list.
                EXPECT_TRUE(st.violations.empty()) << what << ": " << st.violations.front();
                if (variant != "points") {
                    EXPECT_EQ(st.coinsOut, st.coinsIn) << what;
                }
                // Asks for at least one time-out, or the timer runs would prove nothing about it.
                if (timer) {
                    EXPECT_GT(st.timeOuts, 0) << what;
                }
                double wins = 0;
                for (double w : st.wins) wins += w;
                // The seats' wins must add up to one per game, 12 here; the tolerance allows for
                // fractions summed as doubles.
                EXPECT_NEAR(wins, o.games, 1e-9) << what;
            }
}

TEST(GameRunner, TheSameSeedPlaysTheSameGames) {
    eng::Log::setEnabled(false);
    sim::GameOptions o;
    o.variant = "pool201";
    o.seats = 3;
    o.games = 6;
    o.seed = 11;
    o.timer = true;
    const sim::GameStats a = sim::playGames(o), b = sim::playGames(o);
    EXPECT_EQ(a.deals, b.deals);
    EXPECT_EQ(a.moves, b.moves);
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(a.timeOuts, b.timeOuts);
    o.seed = 12;
    // Without this the equalities above would also hold if the seed were ignored.
    EXPECT_NE(sim::playGames(o).moves, a.moves);
}

TEST(GameRunner, UnknownNamesPlayNothing) {
    sim::GameOptions o;
    o.games = 3;
    o.variant = "pool150";
    EXPECT_EQ(sim::playGames(o).games, 0);
    o.variant = "deals2";
    // The variant is a known one now, so the bots' name alone causes the refusal.
    o.bots = "nobody";
    const sim::GameStats st = sim::playGames(o);
    EXPECT_EQ(st.games, 0);
    // The refusal is reported as a single violation, although no game was played.
    ASSERT_EQ(st.violations.size(), 1u);
}

TEST(GameRunner, TheBotLevelsPlayWholeGamesAgainstTheSolver) {
    eng::Log::setEnabled(false);
    for (const char* level : {"standard", "strong"})
        for (const char* variant : {"points", "pool101", "deals3"})
            for (int seats : {2, 4}) {
                sim::GameOptions o;
                o.variant = variant;
                o.seats = seats;
                o.games = 8;
                o.seed = 5;
                o.bots = level;
                o.human = "solver";
                const sim::GameStats st = sim::playGames(o);
                const std::string what = std::string(level) + " bots, " + variant + " at " + std::to_string(seats);
                EXPECT_EQ(st.finished, o.games) << what;
                EXPECT_TRUE(st.violations.empty()) << what << ": " << st.violations.front();
            }
}
