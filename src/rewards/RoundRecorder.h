#pragma once
// Keeps every finished round of the person in the statistics
// (RoundHistory): a settled round, told by the score board's roundSettled
// while this listener is enabled, as won, lost or dropped; a round left
// through the table's exit as left (recordLeft, called by the exit).
#include <cstdint>
#include <optional>

#include "core/RoundHistory.h"
#include "engine/Object.h"
#include "rules/TableConfig.h"
#include "table/ScoreBoard.h"

class RoundRecorder : public eng::ComponentOf<RoundRecorder> {
public:
    eng::Ref<ScoreBoard> board;

    void onEnable() override;
    void requiredReferences(eng::RequiredRefs& r) override;

    void OnRoundSettled(const RoundSettled& round);

    // The record of a settled round at `table`; `dropped` when the person had
    // given up the hand. Nothing for a round without the person.
    static std::optional<RoundRecord> recordOf(const RoundSettled& round, const rules::TableConfig& table, bool dropped);
    // Keeps a round the person left before it was settled: the hand's
    // points and what leaving moved the balance by.
    static void recordLeft(const rules::TableConfig& table, int points, int64_t coins);

    // Adds the listener to the board's object.
    static RoundRecorder* listenTo(ScoreBoard* board);
};
