// The human seat played by the hand solver's choices through whole rounds
// of the real "Game" scene.
#include <gtest/gtest.h>

#include "bots/BotFixture.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "rules/HandSolver.h"
#include "human/User.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "scenes/GameScene.h"
#include "table/Dealer.h"
#include "testkit/RoundRunner.h"

using namespace bottest;

namespace {

using SolverPolicyTest = SceneRoundFixture;

TEST_F(SolverPolicyTest, RoundsEndWithTheHumanHandShownAsTheSolverArrangesIt) {
    int humanWins = 0;
    for (int seats : {2, 4}) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE("seats " + std::to_string(seats) + ", round " + std::to_string(round));
            // Seeds run 200 to 205 for two seats and 400 to 405 for four, so no two rounds share
            // one and a failing round can be replayed from its trace.
            eng::Random::seed(static_cast<uint64_t>(100 * seats + round));
            RoundRunner::Options o;
            o.seats = seats;
            o.human = AutoPlayer::Policy::Solver;
            const RoundRunner::Result r = RoundRunner::playRound(o);
            ASSERT_TRUE(r.finished);
            // The streamed message is evaluated only when the check fails, so front() is never
            // called on an empty list.
            EXPECT_TRUE(r.violations.empty()) << r.violations.front();
            User* u = User::instance;
            ASSERT_NE(u, nullptr);
            EXPECT_TRUE(u->declared);
            // The human holds the highest seat number; seats count from 1 but points from 0, so at
            // four seats seat 4 reads points[3].
            if (r.winner == seats) {
                ++humanWins;
                EXPECT_EQ(r.points[static_cast<size_t>(seats - 1)], 0);
                continue;
            }
            // A loser's hand counts what the solver makes of it, no more.
            std::vector<CardValueRef> hand;
            for (const auto& c : u->cardsObj)
                if (c && c->cardValue) hand.push_back(c->cardValue);
            const int wild = Dealer::instance->joker->cardValue->rank;
            // Throw::None scores every card held, with none set aside as a discard.
            EXPECT_EQ(r.points[static_cast<size_t>(seats - 1)], meld::solveHand(hand, wild, meld::Throw::None).points);
            Wallet::set(1000000000, Wallet::Reason::Set);
        }
    }
    // Without a win in the twelve rounds, the zero-points check above would never have run.
    EXPECT_GT(humanWins, 0);
}

}  // namespace
