#pragma once
// The shell's part of the card table: the scene loader and the advertising
// manager of the "Game" scene, the in-game settings panel, and the table's
// advert steps, connected through BoardManager's hooks:
//  - when the table first runs, the banner routine: at most 50 tries, one
//    second of game time apart, stopping as soon as a banner from either
//    network has loaded, otherwise asking for the AdMob banner;
//  - when the round is over (after the score board opened): banner hidden,
//    an interstitial (AdMob first), the "welcome" counter;
//  - whether the rate-us prompt may show: the connectivity probe;
//  - when the table goes: the banners destroyed.
#include "engine/Coroutine.h"
#include "engine/Object.h"

class GameSettings;

namespace shell {

constexpr int kBannerTries = 50;

// Builds the shell objects of the Game scene under canvas (the scene's
// "Canvas") and connects the table's hooks. Returns the settings panel.
GameSettings* buildTableShell(eng::GameObject* canvas);

// Sets BoardManager's hooks (done by buildTableShell; safe to repeat).
void connectTableHooks();

// The table's banner routine.
eng::Co tableBannerRoutine();
// The advert and counter steps after the score board.
void onTableRoundFinished();

}  // namespace shell
