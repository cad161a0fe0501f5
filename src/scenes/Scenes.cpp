/*
 * Registers the builders of the game's scenes and settles a round that was left unfinished: both
 * the start and the exit path charge it through RoundLedger::chargeAbandoned, and at start the
 * amount returned can be passed on to a toast that tells the player.
 */
#include "scenes/Scenes.h"

#include <string>

#include "lang/LocalizationManager.h"
#include "platform/Toast.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/NoticeScene.h"
#include "table/RoundLedger.h"

void registerScenes() {
    scenes::registerGameScene();
    scenes::registerMainMenuScene();
    scenes::registerAlreadyRunningScene();
}

namespace scenes {

int64_t chargeRoundLeftOpen() { return RoundLedger::chargeAbandoned(); }

void tellRoundLeftOpen(int64_t coins) {
    if (coins <= 0) return;
    const std::string text = LocalizationManager::fill(
        LocalizationManager::GetOr("round_left_open_charged",
                                   "Your last round was left unfinished: {0} coins charged, as leaving it costs"),
        {std::to_string(coins)});
    platform::showToast(text, platform::ToastLength::Long);
}

int64_t chargeRoundAtExit() { return RoundLedger::chargeAbandoned(); }

}  // namespace scenes
