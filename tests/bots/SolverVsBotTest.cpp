// The hand solver on dealt hands of 13 and 14 cards: a valid arrangement,
// never worse than the bot's own arrangement of the same cards (the rules
// inspector's view: arranged after the deal, the wild rank marked,
// re-arranged).
#include <gtest/gtest.h>

#include "bots/BotFixture.h"
#include "human/HandSolverSupport.h"
#include "rules/HandSolver.h"
#include "table/Deck.h"

#include <random>

using namespace bottest;

namespace {

class SolverVsBotTest : public BotFixture {};

TEST_F(SolverVsBotTest, DealtHandsAreArrangedValidlyAndNeverWorseThanByTheBot) {
    eng::Log::setEnabled(false);
    eng::Random::seed(1414);
    std::mt19937_64 rng(1414);
    int better = 0, botMelded = 0;
    for (int i = 0; i < 400; ++i) {
        const int n = i % 2 ? 14 : 13;
        // Half the hands dealt off a shuffled shoe with the wild rank cut
        // after them; half from a pool of three suits in a window of seven
        // ranks, where the required melding is common.
        meld::Cards hand, copies;
        int wild = 0;
        if (i % 4 < 2) {
            Deck deck(2);
            for (int k = 0; k < n; ++k) hand.push_back(deck.dealCardValue());
            for (CardValueRef cut = deck.dealCardValue(); cut && !wild; cut = deck.dealCardValue()) wild = cut->rank;
        } else {
            wild = std::uniform_int_distribution<int>(2, 14)(rng);
            hand = solvertest::richHand(rng, n, wild, 3, 7, 4);
        }
        for (const auto& c : hand) {
            copies.push_back(solvertest::card(c->suit, c->rank, 0));
            c->setJoker(c->suit == 0 || c->rank == wild);
        }

        table.reset();
        eng::Engine::reset();
        table = std::make_unique<BotTable>(10);
        table->arrange(copies, wild);
        const int botPoints = table->bot()->handPoints();
        if (botPoints < meld::kMaxPoints) ++botMelded;

        const meld::HandSolution all = meld::solveHand(hand, wild, meld::Throw::None);
        ASSERT_TRUE(solvertest::validSolution(hand, false, all)) << "hand " << i;
        ASSERT_LE(all.points, botPoints) << "hand " << i << ": " << text(hand) << " wild " << wild << "\n  "
                                         << solvertest::describe(all) << "\n  bot: " << table->describe().dump();
        if (all.points < botPoints) ++better;
        if (n == 14) {
            const meld::HandSolution drawn = meld::solveHand(hand, wild, meld::Throw::Best);
            ASSERT_TRUE(solvertest::validSolution(hand, true, drawn)) << "hand " << i;
            ASSERT_LE(drawn.points, all.points) << "hand " << i;
        }
    }
    // The bots leave points on the table often enough for the comparison to bite.
    EXPECT_GT(better, 100) << better;
    EXPECT_GT(botMelded, 50) << botMelded;
}

}  // namespace
