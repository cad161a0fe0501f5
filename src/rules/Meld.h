#pragma once
// The classification of one group of cards.

namespace rules {

enum class Meld {
    None = 0,       // not classified yet
    PrimeRun = 1,   // pure sequence
    SecondRun = 2,  // sequence completed with jokers
    Set = 3,
    DeadWood = 4,
    InitSeq = 5,    // never produced by the meld rules
};

// The enumerator's own name ("None", "PrimeRun", ...), as written in log lines.
constexpr const char* meldName(Meld m) {
    switch (m) {
        case Meld::None: return "None";
        case Meld::PrimeRun: return "PrimeRun";
        case Meld::SecondRun: return "SecondRun";
        case Meld::Set: return "Set";
        case Meld::DeadWood: return "DeadWood";
        case Meld::InitSeq: return "InitSeq";
    }
    return "Unknown";
}

}  // namespace rules

using rules::meldName;
