// What a settled round is kept in the statistics as.
#include "rewards/RoundRecorder.h"

#include <gtest/gtest.h>

#include <optional>

TEST(RoundRecorderTest, ASettledRoundIsKeptAsTheScoreBoardSettledIt) {
    using Result = RoundRecord::Result;
    struct Case {
        RoundSettled round;
        bool dropped;
        std::optional<Result> result;
        int points;
    };
    const Case cases[] = {
        // The person (seat 3) wins a table of three: 0 points, the winnings.
        {{3, 3, 10, {30, 12, 0}, {-300, -120, 420}, 420}, false, Result::Won, 0},
        // A bot wins; the person pays its 45 points.
        {{1, 2, 50, {0, 45}, {2250, -2250}, -2250}, false, Result::Lost, 45},
        // The person had dropped: the drop's points.
        {{2, 4, 10, {20, 0, 33, 20}, {-200, 730, -330, -200}, -200}, true, Result::Dropped, 20},
        // No person at the table (a run of bots): nothing is kept.
        {{1, 0, 10, {0, 40}, {400, -400}, 0}, false, std::nullopt, 0},
    };
    rules::TableConfig table;
    table.variant = "points";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round.personSeat);
        table.seats = static_cast<int>(c.round.points.size());
        table.stake = c.round.stake;
        const std::optional<RoundRecord> r = RoundRecorder::recordOf(c.round, table, c.dropped);
        ASSERT_EQ(r.has_value(), c.result.has_value());
        if (!r) continue;
        EXPECT_EQ(r->result, *c.result);
        EXPECT_EQ(r->points, c.points);
        EXPECT_EQ(r->coins, c.round.personCoins);
        EXPECT_EQ(r->seats, table.seats);
        EXPECT_EQ(r->stake, c.round.stake);
        EXPECT_EQ(r->variant, "points");
        EXPECT_EQ(r->kind, "round");
    }
}

TEST(RoundRecorderTest, TheSittingCountsTheRoundsAtOneTableUntilTheTableChangesOrEnds) {
    rules::TableConfig two;
    two.seats = 2;
    two.stake = 10;
    RoundRecorder::countSitting(two, true);
    RoundRecorder::countSitting(two, false);
    EXPECT_EQ(RoundRecorder::sitting().rounds, 2);
    EXPECT_EQ(RoundRecorder::sitting().won, 1);
    EXPECT_EQ(RoundRecorder::sittingText(RoundRecorder::sitting()), "Rounds at this table: 2, won 1");
    // Another stake, size or variant is another table.
    for (auto change : {+[](rules::TableConfig& t) { t.stake = 50; }, +[](rules::TableConfig& t) { t.seats = 3; },
                        +[](rules::TableConfig& t) { t.variant = "pool101"; }}) {
        rules::TableConfig other = two;
        change(other);
        RoundRecorder::countSitting(two, true);
        EXPECT_EQ(RoundRecorder::countSitting(other, true).rounds, 1);
    }
    RoundRecorder::countSitting(two, false);
    RoundRecorder::endSitting();
    EXPECT_EQ(RoundRecorder::countSitting(two, false).rounds, 1);
}
