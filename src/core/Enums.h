#pragma once
// Enumerations shared across the game.

struct Enums {
    // Classification of one group of cards.
    enum class Meld {
        None = 0,       // not classified yet
        PrimeRun = 1,   // pure sequence
        SecondRun = 2,  // sequence completed with jokers
        Set = 3,
        DeadWood = 4,
        InitSeq = 5,    // never produced by the meld rules
    };

    // Sound effects, in the order of the sound table.
    enum class Sound {
        CardDeal = 0,
        CardGroup,
        CardPull,
        CardPut,
        CardShuffleCut,
        GameWin,
        GameLoose,
        CoinCollect,
        Ding,
        MagicChestFull,
        CardFlick,
        GameDeclare,
    };

    enum class Language { English = 0, Hindi, Gujarati };

    enum class ThemeItem { CardFace = 1, CardBack = 2, Background = 3, Table = 4 };

    enum class InterstitialAd { AudienceNetwork = 0, AdMob = 1, Random = 2 };
};

// The enumerator's own name ("None", "PrimeRun", ...), as written in log lines.
constexpr const char* meldName(Enums::Meld m) {
    switch (m) {
        case Enums::Meld::None: return "None";
        case Enums::Meld::PrimeRun: return "PrimeRun";
        case Enums::Meld::SecondRun: return "SecondRun";
        case Enums::Meld::Set: return "Set";
        case Enums::Meld::DeadWood: return "DeadWood";
        case Enums::Meld::InitSeq: return "InitSeq";
    }
    return "Unknown";
}
