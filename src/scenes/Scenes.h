#pragma once
// Every scene of the program registers its builder here
// (eng::SceneManager::registerScene). The program calls this once at start.
#include <cstdint>

void registerScenes();

namespace scenes {

// A round that the last run left open (it crashed or was killed during the
// round) is charged now, once, what leaving it cost at its last finished
// turn. Returns the coins charged (0: none was open). Called at start, once
// the store is open and before the first scene is built.
int64_t chargeRoundLeftOpen();
// Tells the player, in their language, why `coins` were charged at start
// (a toast; nothing for 0).
void tellRoundLeftOpen(int64_t coins);
// The program is ending (a signal, the window destroyed under it, the end of
// a timed run) with a round still open: it is charged as leaving it costs.
// Returns the coins charged.
int64_t chargeRoundAtExit();

}  // namespace scenes
