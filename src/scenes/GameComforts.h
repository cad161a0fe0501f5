#pragma once
// The table's comforts for the human seat: the tool buttons (Drop, Hint,
// Sort, the discard history) in a row at the top right, below the place of
// the advertising banner and clear of the seats, the piles and the hand's
// buttons; the hint's line on the felt right of the discard pile with the
// piles' highlights; the discard history panel; the drop question.
#include "engine/Math.h"
#include "engine/Object.h"

class User;
class Waste;
class BoardManager;
class DiscardHistory;

namespace scenes {

struct ComfortParts {
    User* seat = nullptr;
    Waste* waste = nullptr;
    BoardManager* table = nullptr;
    eng::Vec3 stockPos, wastePos;  // the piles' centres on the canvas
};

// Where the row of tool buttons ends on the right, and its height (design units).
constexpr float kToolRowRight = 630, kToolRowY = 270, kToolHeight = 46;

// Builds them under canvas. Every part must be given (a table without a
// seat, piles or the table itself has nothing to offer them for).
DiscardHistory* buildTableComforts(eng::GameObject* canvas, const ComfortParts& parts);

}  // namespace scenes
