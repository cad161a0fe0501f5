#pragma once
// Keeps every finished round of the person in the statistics
// (RoundHistory): a settled round, told by the score board's roundSettled
// while this listener is enabled, as won, lost or dropped; a round left
// through the table's exit as left (recordLeft, called by the exit).
//
// It also counts the sitting: the rounds settled one after another at the
// same table (variant, size and stake) since the person sat down; the menu
// ends it (endSitting). At a points table the score board's sitting line
// shows it.
#include <cstdint>
#include <optional>
#include <string>

#include "core/RoundHistory.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/TableConfig.h"
#include "table/ScoreBoard.h"

// The rounds of the running sitting (a world record: it outlives the
// table's scene between rounds, not the program).
struct TableSitting {
    std::string variant;
    int seats = 0;
    int stake = 0;
    int rounds = 0;
    int won = 0;
};

class RoundRecorder : public eng::ComponentOf<RoundRecorder> {
public:
    eng::Ref<ScoreBoard> board;
    eng::Ref<eng::Text> sittingLine;  // on the score board; hidden away from a points table

    void onEnable() override;
    void requiredReferences(eng::RequiredRefs& r) override;

    void OnRoundSettled(const RoundSettled& round);

    // The record of a settled round at `table`; `dropped` when the person had
    // given up the hand. Nothing for a round without the person.
    static std::optional<RoundRecord> recordOf(const RoundSettled& round, const rules::TableConfig& table, bool dropped);
    // Keeps a round the person left before it was settled: the hand's
    // points and what leaving moved the balance by.
    static void recordLeft(const rules::TableConfig& table, int points, int64_t coins);

    // Counts a settled round into the sitting at `table` (a new sitting when
    // the table differs from the last one's). Returns the sitting.
    static const TableSitting& countSitting(const rules::TableConfig& table, bool won);
    static const TableSitting& sitting();
    static void endSitting();
    // "Rounds at this table: 3, won 2" in the saved language.
    static std::string sittingText(const TableSitting& s);

    // Adds the listener to the board's object.
    static RoundRecorder* listenTo(ScoreBoard* board);
};
