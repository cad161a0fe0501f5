/*
 * Writes finished rounds to the history and keeps the tally of the current sitting.
 * OnRoundSettled() builds a record through recordOf(), adds it to RoundHistory, then updates the
 * tally and its label; recordLeft() stores a round the person walked out of, without touching the
 * tally. The tally lives in the current World rather than in this component, so the static methods
 * can reach it without a recorder.
 */
#include "rewards/RoundRecorder.h"

#include "core/Wallet.h"
#include "engine/Required.h"
#include "engine/World.h"
#include "lang/LocalizationManager.h"
#include "table/BoardManager.h"
#include "table/Seat.h"

void RoundRecorder::onEnable() {
    if (ScoreBoard* sb = board.get()) sb->roundSettled.subscribe(this, &RoundRecorder::OnRoundSettled);
}

void RoundRecorder::requiredReferences(eng::RequiredRefs& r) { r("board", board); }

void RoundRecorder::OnRoundSettled(const RoundSettled& round) {
    const BoardManager* bm = BoardManager::instance;
    const Seat* person = bm ? bm->personSeat() : nullptr;
    // Without a board manager a default table stands in, so the round is still recorded and
    // counted.
    const rules::TableConfig table = bm ? bm->table : rules::TableConfig{};
    if (std::optional<RoundRecord> r = recordOf(round, table, person && person->hasLeftRound())) RoundHistory::add(*r);
    const TableSitting& s = countSitting(table, round.personWon());
    if (eng::Text* line = sittingLine.get()) {
        const bool points = table.variant == "points";
        // The tally is counted for every variant but shown only for "points"; otherwise the line
        // is hidden.
        line->go().setActive(points);
        if (points) line->text = sittingText(s);
    }
}

const TableSitting& RoundRecorder::countSitting(const rules::TableConfig& table, bool won) {
    TableSitting& s = eng::World::current().get<TableSitting>();
    // A change of variant, seats or stake starts a new sitting from zero, so the round being
    // counted becomes its first.
    if (s.variant != table.variant || s.seats != table.seats || s.stake != table.stake)
        s = TableSitting{table.variant, table.seats, table.stake, 0, 0};
    ++s.rounds;
    s.won += won;
    return s;
}

const TableSitting& RoundRecorder::sitting() { return eng::World::current().get<TableSitting>(); }

void RoundRecorder::endSitting() { eng::World::current().get<TableSitting>() = TableSitting{}; }

std::string RoundRecorder::sittingText(const TableSitting& s) {
    return LocalizationManager::fill(
        LocalizationManager::GetOr("game_sitting_rounds", "Rounds at this table: {0}, won {1}"),
        {std::to_string(s.rounds), std::to_string(s.won)});
}

std::optional<RoundRecord> RoundRecorder::recordOf(const RoundSettled& round, const rules::TableConfig& table,
                                                   bool dropped) {
    const int at = round.personSeat;
    // Seats are numbered from 1, so seat 2 reads points[1] below. A seat number outside the list
    // yields no record.
    if (at < 1 || at > static_cast<int>(round.points.size())) return std::nullopt;
    RoundRecord r;
    r.variant = table.variant;
    r.seats = static_cast<int>(round.points.size());
    r.stake = round.stake;
    // A win takes precedence over dropped, which only tells a dropped round from one lost in play.
    r.result = round.personWon() ? RoundRecord::Result::Won
               : dropped         ? RoundRecord::Result::Dropped
                                 : RoundRecord::Result::Lost;
    // The winner is recorded with 0 points, whatever the list holds for that seat.
    r.points = round.personWon() ? 0 : round.points[static_cast<size_t>(at - 1)];
    r.coins = round.personCoins;
    r.balance = Wallet::balance();
    return r;
}

void RoundRecorder::recordLeft(const rules::TableConfig& table, int points, int64_t coins) {
    RoundRecord r;
    r.variant = table.variant;
    r.seats = table.seats;
    r.stake = table.stake;
    r.result = RoundRecord::Result::Left;
    // Negative points are stored as 0.
    r.points = points > 0 ? points : 0;
    r.coins = coins;
    r.balance = Wallet::balance();
    RoundHistory::add(r);
}

RoundRecorder* RoundRecorder::listenTo(ScoreBoard* board) {
    if (!board) return nullptr;
    auto* a = board->go().addComponent<RoundRecorder>();
    a->board = board;
    return a;
}
