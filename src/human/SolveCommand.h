#pragma once
// The solver at the command line (rummy-cards solve) and its JSON.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "rules/HandSolver.h"

namespace meld {

// {"points":N,"requiredMelding":B,"declarable":B,"discard":"QS"|null,
//  "groups":[{"cards":[...],"meld":"PrimeRun","points":N},...],"deadwood":[...]}
// Group cards in display order, deadwood in group order.
nlohmann::ordered_json solutionJson(const HandSolution& s);

// solve [--joker RANK] CARD...: 1 to kMaxCards cards, at most two of each
// card and four printed jokers; a hand of kMaxCards (a drawn hand) also
// names the card to throw. Prints one JSON line. Exit status 0, or 2 for a
// bad command line or an impossible hand (message on err).
int inspectSolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace meld
