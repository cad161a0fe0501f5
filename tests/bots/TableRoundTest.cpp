// The table plays one rules::Round: the dealer deals it, every draw, discard,
// declaration and drop of every seat is played on it, and after every turn
// the hands, the stock and the waste pile that the table shows are the
// round's (RoundRunner::checkRound, part of every checked round).
#include <gtest/gtest.h>

#include "bots/BotFixture.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "rules/CardText.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "table/ScoreBoard.h"
#include "table/Seat.h"
#include "table/Waste.h"
#include "testkit/RoundRunner.h"

using namespace bottest;

namespace {

using TableRoundTest = SceneRoundFixture;

// What the table shows as thrown, and what the round recorded.
std::string thrownAtTable() {
    std::string s;
    for (const Move& m : Waste::instance->thrown) s += std::to_string(m.playerID) + ":" + cardToString(*m.cardValue) + " ";
    return s;
}

std::string thrownInRound(const rules::Round& r) {
    std::string s;
    for (const rules::Thrown& t : r.thrown()) s += std::to_string(t.seat) + ":" + cardToString(t.card) + " ";
    return s;
}

TEST_F(TableRoundTest, TheTableAndItsRoundAgreeFromTheDealToTheDeclaration) {
    const struct {
        int seats;
        AutoPlayer::Policy human;
        int rounds;
    } cases[] = {
        // From seed 1 at 2 seats round 61 refills the stock just before the
        // human's turn, who draws the card the dealer is still turning onto
        // the waste pile.
        {2, AutoPlayer::Policy::Simple, 62},
        {3, AutoPlayer::Policy::Solver, 10},
        {4, AutoPlayer::Policy::Simple, 10},
    };
    for (const auto& c : cases) {
            SCOPED_TRACE("seats " + std::to_string(c.seats));
            eng::Random::seed(1);
            for (int round = 0; round < c.rounds; ++round) {
                SCOPED_TRACE("round " + std::to_string(round + 1));
                RoundRunner::Options o;
                o.seats = c.seats;
                o.human = c.human;
                const RoundRunner::Result r = RoundRunner::playRound(o);
                ASSERT_TRUE(r.violations.empty()) << r.violations.front();
                if (!r.finished) continue;
                BoardManager* bm = BoardManager::instance;
                ASSERT_TRUE(bm && bm->round);
                EXPECT_EQ(bm->refusedMoves, 0);
                EXPECT_EQ(bm->round->winner(), bm->winner);
                // Every throw in order, the declarer's last card included.
                EXPECT_EQ(thrownAtTable(), thrownInRound(*bm->round));
                // The board settled the round's result, and each seat's row
                // shows the points the round counted for its hand as grouped.
                ASSERT_TRUE(bm->round->settled());
                const rules::RoundResult result = bm->round->settle();
                EXPECT_EQ(ScoreBoard::instance->chips, result.chips);
                for (int s = 1; s <= c.seats; ++s) EXPECT_EQ(bm->seatAt(s)->handPoints(), result.points[s - 1]) << s;
                Wallet::set(1000000000, Wallet::Reason::Set);
            }
        }
}

TEST_F(TableRoundTest, TheDealerDealsTheRoundsShoeInItsOrder) {
    for (int seats : {2, 4}) {
        eng::Random::seed(static_cast<uint64_t>(40 + seats));
        eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = seats, .stake = 10});
        ASSERT_TRUE(eng::Engine::runUntil([] { return Dealer::instance && Dealer::instance->dealDone; }, 30));
        BoardManager* bm = BoardManager::instance;
        ASSERT_TRUE(bm && bm->round);
        const rules::Round& r = *bm->round;
        // The round drew its shuffle from the shared source as the table's
        // deck does: the same seed shuffles the same shoe.
        eng::Random::seed(static_cast<uint64_t>(40 + seats));
        const Deck again(2);
        ASSERT_EQ(r.shoe().size(), again.cardValuesList.size());
        for (size_t i = 0; i < r.shoe().size(); ++i) ASSERT_TRUE(r.shoe()[i].equals(*again.cardValuesList[i])) << i;
        EXPECT_TRUE(RoundRunner::checkRound().empty()) << RoundRunner::checkRound().front();
        // The indicator shows the round's cut; the shown cards of the wild
        // rank are jokers, as the round says.
        ASSERT_TRUE(Dealer::instance->joker && Dealer::instance->joker->cardValue);
        EXPECT_TRUE(Dealer::instance->joker->cardValue->equals(r.cutCard()));
        for (const CardValueRef& v : Dealer::instance->deck->cardValuesList) EXPECT_EQ(v->isJoker(), r.isJoker(*v));
    }
}

}  // namespace
