#pragma once
// Enumerations shared across the game.

#include "rules/Meld.h"  // Meld and meldName

struct Enums {
    // Classification of one group of cards (the rules' own).
    using Meld = rules::Meld;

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
