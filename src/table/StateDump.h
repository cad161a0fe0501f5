#pragma once
// The table's state as JSON, for checking a run from the outside.
#include <string>

#include "engine/Json.h"

namespace tablestate {

// {"currentTurn", "isDecalred", "winner", "joker", "stock", "waste", "seats", "look"}
eng::Json dump();
// The pictures the table is drawn with, by name: {"cardFace" (the face
// set's first face), "cardBack" (the stock's picture), "background", "table"}.
eng::Json look();
// Writes dump() to a file; false (with a log line) on failure.
bool writeFile(const std::string& path);

}  // namespace tablestate
