#pragma once
// The table's state as JSON, for checking a run from the outside.
#include <string>

#include "engine/Json.h"

namespace tablestate {

// {"currentTurn", "isDecalred", "winner", "joker", "stock", "waste", "seats"}
eng::Json dump();
// Writes dump() to a file; false (with a log line) on failure.
bool writeFile(const std::string& path);

}  // namespace tablestate
