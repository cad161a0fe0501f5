#pragma once
// The human seat's comfort buttons at the table, each shown while it can act:
//  - Hint (HandHint) on the seat's own turn;
//  - Sort (User::SortHand) while the hand can be arranged;
//  - the discard history, always;
//  - Drop, only when the player allows it in the settings, on the seat's
//    own turn; it asks first what the drop costs (points and coins).
// Reads the seat's state once a frame, like the turn prompt.
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

class User;
class HandHint;

class TableTools : public eng::ComponentOf<TableTools> {
public:
    eng::Ref<User> seat;
    eng::Ref<HandHint> hint;
    eng::Ref<eng::GameObject> hintButton, sortButton, historyButton, dropButton;
    eng::Ref<eng::GameObject> dropQuestion;   // the question's layer
    eng::Ref<eng::Text> dropQuestionText;

    void update() override;
    bool frameWorkIdle() const override;  // the buttons as update() leaves them
    void onDisable() override;  // the question goes with the table
    void requiredReferences(eng::RequiredRefs& r) override;

    // The Drop button: the question, with what the drop costs now.
    void OnDropClick();
    // The question's answers.
    void ConfirmDrop();
    void CancelDrop();
    bool asking() const;

    // The question for a drop of `points` at `stake` coins per point.
    static std::string dropQuestionFor(int points, int stake);
    // The coins a drop of `points` costs at `stake`, in the table's 32-bit arithmetic.
    static int64_t dropCoins(int points, int stake);
};
