// The kept rounds of the statistics: their rows in the preference store,
// what survives a damaged row or counter, and the figures worked out of them.
#include "core/RoundHistory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"

namespace fs = std::filesystem;
using eng::Prefs;
using Result = RoundRecord::Result;

namespace {

// Points and coins follow from the result: a win ignores the points argument, stores 0 and earns
// 400 coins, while other results cost ten coins a point, so 20 points give -200. Balance and
// sequence keep their defaults for the caller to fill in.
RoundRecord round(Result result, int points = 20, int seats = 2, std::string variant = "points") {
    RoundRecord r;
    r.date = 1767225600;
    r.variant = std::move(variant);
    r.seats = seats;
    r.stake = 10;
    r.result = result;
    r.points = result == Result::Won ? 0 : points;
    r.coins = result == Result::Won ? 400 : -10 * points;
    return r;
}

// "WLDX": won, lost, dropped, left (X), one round per letter.
std::vector<RoundRecord> rounds(const std::string& results) {
    std::vector<RoundRecord> out;
    int64_t balance = 10000;
    for (char c : results) {
        const Result r = c == 'W' ? Result::Won : c == 'L' ? Result::Lost : c == 'D' ? Result::Dropped : Result::Left;
        out.push_back(round(r));
        // The balance runs on from 10000 and the sequence from 0, so "WL" gives balances 10400 and
        // 10200 with sequences 0 and 1.
        balance += out.back().coins;
        out.back().balance = balance;
        out.back().sequence = static_cast<int64_t>(out.size()) - 1;
    }
    return out;
}

class RoundHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "history-XXXXXX";
        // mkdtemp writes the final name over the X letters in the buffer it is given, so it needs
        // a writable string, and dir can be taken from that string only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir / "data");
        ASSERT_TRUE(Prefs::open(dir / "prefs.sqlite"));
    }
    void TearDown() override {
        Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST(RoundFiguresTest, StreaksAndWinRatesFromTheResultsInOrder) {
    struct Case {
        const char* results;
        int played, won, best, current, percent;
    };
    // Percentages are rounded to the nearest whole number: 5 of 6 is 83.3 and gives 83, 2 of 3
    // gives 67, and the exact half in 1 of 8, 12.5, goes up to 13. No rounds played must give 0,
    // not a division by zero.
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0},
        {"W", 1, 1, 1, 1, 100},
        {"L", 1, 0, 0, 0, 0},
        {"WWLWWW", 6, 5, 3, 3, 83},
        {"WWWLW", 5, 4, 3, 1, 80},
        {"WWWL", 4, 3, 3, 0, 75},
        // A drop and a round left end a run as a loss does.
        {"WWDWX", 5, 3, 2, 0, 60},
        {"WXWWD", 5, 3, 2, 0, 60},
        {"LLWLLLLL", 8, 1, 1, 0, 13},
        {"WLL", 3, 1, 1, 0, 33},
        {"WWL", 3, 2, 2, 0, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        const RoundFigures f = RoundFigures::of(rounds(c.results));
        EXPECT_EQ(f.played, c.played);
        EXPECT_EQ(f.won, c.won);
        EXPECT_EQ(f.bestStreak, c.best);
        EXPECT_EQ(f.currentStreak, c.current);
        EXPECT_EQ(RoundFigures::percent(f.won, f.played), c.percent);
    }
}

TEST(RoundFiguresTest, WinRatesByVariantAndTableSizeAndTheChartsLatestRounds) {
    std::vector<RoundRecord> all;
    all.push_back(round(Result::Won, 0, 3));
    all.push_back(round(Result::Lost, 30, 2));
    all.push_back(round(Result::Won, 0, 2));
    all.push_back(round(Result::Lost, 40, 4));
    all.push_back(round(Result::Won, 0, 2, "pool101"));
    // A whole game's row does not count as a round.
    RoundRecord game = round(Result::Won, 0, 3, "deals2");
    game.kind = "game";
    all.push_back(game);
    const RoundFigures f = RoundFigures::of(all);
    EXPECT_EQ(f.played, 5);
    // Rates are grouped by variant and then by seats in rising order, whatever the order of play.
    // An entry ends with the rounds played and won: points at two seats had one loss and one win,
    // hence 2 and 1.
    const std::vector<RoundFigures::TableRate> want = {
        {"points", 2, 2, 1}, {"points", 3, 1, 1}, {"points", 4, 1, 0}, {"pool101", 2, 1, 1}};
    EXPECT_EQ(f.byTable, want);

    // The balance chart takes the latest 100 rounds, the points chart the latest 30.
    std::vector<RoundRecord> many = rounds(std::string(130, 'L'));
    const RoundFigures g = RoundFigures::of(many);
    ASSERT_EQ(g.balances.size(), RoundFigures::kBalanceRounds);
    // The 130 rounds carry sequences 0 to 129, so the latest 100 begin at index 30 and the latest
    // 30 at sequence 100, both running from oldest to newest.
    EXPECT_EQ(g.balances.front(), many[30].balance);
    EXPECT_EQ(g.balances.back(), many.back().balance);
    ASSERT_EQ(g.lastRounds.size(), RoundFigures::kPointsRounds);
    EXPECT_EQ(g.lastRounds.front().sequence, 100);
    EXPECT_EQ(g.lastRounds.back().sequence, 129);
}

TEST_F(RoundHistoryTest, KeptRoundsReadBackInOrderAfterTheStoreIsReopened) {
    EXPECT_TRUE(RoundHistory::load().empty());
    std::vector<RoundRecord> kept;
    for (const RoundRecord& r : rounds("WLDX")) {
        RoundRecord in = r;
        // The helper has already numbered these rounds 0 to 3. Clearing the number shows that add
        // assigns it, and the returned record is kept because it carries that assigned number.
        in.sequence = 0;
        kept.push_back(RoundHistory::add(in));
    }
    EXPECT_EQ(kept[3].sequence, 3);
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir / "prefs.sqlite"));
    EXPECT_EQ(RoundHistory::load(), kept);
    EXPECT_EQ(Prefs::getInt(RoundHistory::versionKey), RoundHistory::kVersion);

    // A record without a date is dated now.
    RoundRecord undated = round(Result::Lost);
    undated.date = 0;
    EXPECT_GT(RoundHistory::add(undated).date, 1700000000);
}

TEST_F(RoundHistoryTest, OnlyTheLatestThousandAreKept) {
    {
        Prefs::Transaction batch;
        for (int i = 0; i < RoundHistory::kKeep + 5; ++i) {
            RoundRecord r = round(i % 2 ? Result::Won : Result::Lost);
            r.balance = i;
            RoundHistory::add(r);
        }
    }
    const std::vector<RoundRecord> all = RoundHistory::load();
    ASSERT_EQ(static_cast<int64_t>(all.size()), RoundHistory::kKeep);
    // The loop added sequences 0 to kKeep + 4, five more than the limit, so 0 to 4 have dropped
    // out and 5 is now the oldest.
    EXPECT_EQ(all.front().sequence, 5);
    EXPECT_EQ(all.front().balance, 5);
    EXPECT_EQ(all.back().sequence, RoundHistory::kKeep + 4);
    // Row keys do not grow with the sequence: record kKeep was read back above, yet no row kKeep
    // exists, so newer records reuse the earlier rows.
    EXPECT_FALSE(Prefs::hasKey(RoundHistory::rowKey(RoundHistory::kKeep)));
}

TEST_F(RoundHistoryTest, ADamagedRowIsLeftOutWithALineAndNothingElseIsLost) {
    std::vector<RoundRecord> kept;
    for (const RoundRecord& r : rounds("WLWLW")) kept.push_back(RoundHistory::add(r));
    Prefs::setString(RoundHistory::rowKey(1), "{\"v\":1,\"n\":1,\"kind\":\"round\",\"date\":");  // cut short
    Prefs::setInt(RoundHistory::rowKey(2), 7);                                                 // another type
    // A valid record in another's place.
    Prefs::setString(RoundHistory::rowKey(3), RoundHistory::toText(kept[0]));

    eng::LogCapture log;
    const std::vector<RoundRecord> read = RoundHistory::load();
    EXPECT_EQ(read, (std::vector<RoundRecord>{kept[0], kept[4]}));
    EXPECT_TRUE(log.contains("stats_round_1")) << "no line for the cut row";
    EXPECT_TRUE(log.contains("stats_round_2")) << "no line for the row of another type";
    EXPECT_TRUE(log.contains("stats_round_3")) << "no line for the row out of order";

    // Keeping goes on after the newest record; the damaged rows stay as they are.
    EXPECT_EQ(RoundHistory::add(round(Result::Lost)).sequence, 5);
    EXPECT_EQ(Prefs::getInt(RoundHistory::rowKey(2)), 7);
    EXPECT_EQ(RoundHistory::load().size(), 3u);
}

TEST_F(RoundHistoryTest, ADamagedCounterIsRebuiltFromTheRowsOwnNumbers) {
    std::vector<RoundRecord> kept;
    for (const RoundRecord& r : rounds("WLW")) kept.push_back(RoundHistory::add(r));
    for (int damage = 0; damage < 3; ++damage) {
        SCOPED_TRACE(damage);
        // A string or a float counts as damage even when it spells a plausible 3. By the float
        // pass the rows reach number 4, so the rebuilt counter must give 5, not the stale 3.
        if (damage == 0) Prefs::setString(RoundHistory::nextKey, "3");
        if (damage == 1) Prefs::setInt64(RoundHistory::nextKey, -4);
        if (damage == 2) Prefs::setFloat(RoundHistory::nextKey, 3.f);
        eng::LogCapture log;
        EXPECT_EQ(RoundHistory::load(), kept);
        EXPECT_TRUE(log.contains(RoundHistory::nextKey));
        kept.push_back(RoundHistory::add(round(Result::Lost)));
        EXPECT_EQ(kept.back().sequence, static_cast<int64_t>(kept.size()) - 1);
        EXPECT_EQ(RoundHistory::load(), kept);
    }
}

TEST(RoundRecordTextTest, WhatIsNotARecordIsRefused) {
    RoundRecord r = round(Result::Dropped, 20, 4);
    r.sequence = 12;
    r.balance = 9600;
    const std::string good = RoundHistory::toText(r);
    ASSERT_EQ(RoundHistory::fromText(good), r);
    // A newer schema's members are passed over.
    std::string newer = good;
    newer.replace(newer.find("\"v\":1"), 5, "\"v\":2,\"deal\":3,\"fee\":{\"coins\":50}");
    EXPECT_EQ(RoundHistory::fromText(newer), r);

    auto with = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        // If the text to replace is absent the test fails here; otherwise the unchanged good text
        // would join the bad ones and the failure would seem to lie in fromText.
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // From the cut-off text on, an entry is the good text with one thing changed, so an entry that
    // is accepted points to the rule that failed. The last is refused although JSON allows
    // trailing blanks.
    const std::string bad[] = {
        "",
        "[]",
        "not json",
        good.substr(0, good.size() - 1),
        with("\"result\":\"dropped\"", "\"result\":\"tied\""),
        with("\"seats\":4", "\"seats\":0"),
        with("\"seats\":4", "\"seats\":\"4\""),
        with("\"stake\":10", "\"stake\":-10"),
        with("\"points\":20", "\"points\":2.5"),
        with("\"n\":12", "\"n\":-1"),
        with("\"v\":1", "\"v\":0"),
        with("\"kind\":\"round\"", "\"kind\":\"\""),
        with("\"coins\":-200,", ""),
        with("\"date\":1767225600", "\"date\":[[[[1]]]]"),
        good + std::string(5000, ' '),
    };
    for (const std::string& text : bad) EXPECT_FALSE(RoundHistory::fromText(text).has_value()) << text;
}

}  // namespace
