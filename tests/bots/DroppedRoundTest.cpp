// Whole rounds of the real "Game" scene in which the human seat drops: the
// bots play the round out among themselves and it always ends (a waste joker
// is not passed back and forth for ever; a bot left alone wins at once), the
// human pays the drop's points times the stake and every other seat settles
// as in any round.
#include <gtest/gtest.h>

#include "bots/BotFixture.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "human/User.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "testkit/RoundRunner.h"

using namespace bottest;

namespace {

using DroppedRoundTest = SceneRoundFixture;

TEST_F(DroppedRoundTest, TheBotsPlayTheRoundOutAndTheDropPaysItsPointsTimesTheStake) {
    int dropped = 0;
    for (int seats : {2, 3, 4}) {
        for (int dropAt : {1, 2}) {
            for (int round = 0; round < 6; ++round) {
                SCOPED_TRACE("seats " + std::to_string(seats) + ", drop at turn " + std::to_string(dropAt) +
                             ", round " + std::to_string(round));
                eng::Random::seed(static_cast<uint64_t>(1000 * seats + 100 * dropAt + round));
                RoundRunner::Options o;
                o.seats = seats;
                o.stake = 5;
                o.humanDropsAtTurn = dropAt;
                const RoundRunner::Result r = RoundRunner::playRound(o);
                ASSERT_TRUE(r.finished) << (r.capped ? "stopped at the turn cap" : "stuck");
                EXPECT_TRUE(r.violations.empty()) << r.violations.front();
                const User* u = User::instance;
                ASSERT_NE(u, nullptr);
                if (!u->dropped()) {
                    EXPECT_EQ(r.winner, seats) << "the human declared before its drop";
                    continue;
                }
                ++dropped;
                const int points = dropAt == 1 ? User::kDropPoints : User::kMiddleDropPoints;
                EXPECT_EQ(u->dropPoints, points);
                EXPECT_EQ(r.chips.back(), -points * o.stake);
                EXPECT_NE(r.winner, seats);
                Wallet::set(1000000000, Wallet::Reason::Set);
            }
        }
    }
    EXPECT_GT(dropped, 30);
}

}  // namespace
