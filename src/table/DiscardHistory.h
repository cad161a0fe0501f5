#pragma once
// The discard history of the round: a panel listing every card the seats
// threw, one HistoryItem row per hand (a round of turns, each seat's card in
// its own column, the columns in turn order). It reads the waste pile's
// record of throws when it opens and follows new throws while it is open.
// A button opens it; Escape, its close button or a click beside it closes
// it (Escape then reaches nothing else: the panel claims the back key while
// it shows). Rows page up and down when a long round has more than fit.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "table/Move.h"

class BoardManager;
class ScoreBoard;
class Waste;

class DiscardHistory : public eng::ComponentOf<DiscardHistory> {
public:
    static constexpr int kMaxSeats = 4;

    eng::Ref<Waste> waste;          // its `thrown` record and cardThrown event
    eng::Ref<BoardManager> table;   // the seats (how many, and their names)
    eng::Ref<ScoreBoard> scoreBoard;  // the round's end closes the panel
    eng::Ref<eng::GameObject> panel;    // shown while open
    eng::Ref<eng::GameObject> content;  // holds the rows shown
    eng::Ref<eng::GameObject> header;   // holds the column heads (the seats' names)
    eng::Ref<eng::Text> emptyText;      // shown while nothing has been thrown
    eng::Ref<eng::Text> pageText;       // which rows show, of how many
    eng::Ref<eng::GameObject> upButton, downButton;
    std::shared_ptr<eng::GameObject> rowPrefab;  // a HistoryItem with kMaxSeats card pictures
    int visibleRows = 6;
    float rowPitch = 70;
    // The x extent of the card columns in a row (row-local).
    float columnsLeft = -170, columnsRight = 330;

    void onEnable() override;   // listens to the waste pile's throws (they matter while open)
    void onDisable() override;  // closes: no claim on the back key
    void requiredReferences(eng::RequiredRefs& r) override;

    void Open();
    void Close();
    bool isOpen() const;
    // Moves the rows shown by `rows` (negative: towards the first hand).
    void scroll(int rows);
    int firstRow() const { return first_; }
    int rowCount() const;

    // The throws grouped into hands: a new hand starts with the first throw
    // of a seat that has already thrown in the current one, so each hand
    // holds each seat at most once, in the order of the throws.
    static std::vector<std::vector<Move>> hands(const std::vector<Move>& thrown);
    // The column (0-based) of seat s at a table of `seats`: in turn order,
    // the human's seat N first, then 1, 2, ..., N - 1.
    static int columnOf(int seat, int seats);
    // Centre of column i (0-based) of `count` columns between left and right.
    static float columnX(int i, int count, float left, float right);

    // The panel (hidden), its row template and the component, under canvas.
    static DiscardHistory* buildInto(eng::GameObject* canvas);
    static std::shared_ptr<eng::GameObject> makeRowTemplate();

private:
    int seats() const;
    void refresh(bool toEnd);
    void onThrow();
    int first_ = 0;
};
