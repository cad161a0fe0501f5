#pragma once
// The game's sound effects, synthesised once on first use (mono, 44100 Hz).
#include <vector>

#include "engine/AudioClip.h"

namespace art {

constexpr int kSoundCount = 12;

// Clip for one sound effect, numbered as the game's sound list:
// 0 CardDeal, 1 CardGroup, 2 CardPull, 3 CardPut, 4 CardShuffleCut, 5 GameWin,
// 6 GameLoose, 7 CoinCollect, 8 Ding, 9 MagicChestFull, 10 CardFlick,
// 11 GameDeclare. Null for any other number.
eng::AudioClipPtr soundClip(int soundIndex);

// All twelve clips in that order.
std::vector<eng::AudioClipPtr> allSounds();

}  // namespace art
