/*
 * Connects the card table to adverts, scene loading and settings. buildTableShell() creates those
 * objects and fills BoardManager's hooks with small lambdas, so the table triggers adverts without
 * naming their manager. Each hook looks up AdManager::instance when it fires rather than keeping a
 * pointer.
 */
#include "shell/TableShell.h"

#include "core/AchievementInterface.h"
#include "core/Enums.h"
#include "platform/AdNetwork.h"
#include "shell/AdManager.h"
#include "shell/GameSettings.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/SceneController.h"
#include "table/BoardManager.h"
#include "ui/KeyFocus.h"

namespace shell {

eng::Co tableBannerRoutine() {
    for (int i = 0; i < kBannerTries; ++i) {
        // Fetched afresh on each try, as the manager may come or go during the wait. A try that
        // finds no manager still counts and still waits, so the routine ends after kBannerTries
        // passes at the latest.
        AdManager* ad = AdManager::instance;
        if (ad && (ad->isAdmobBannerLoaded || ad->isFbBannerLoaded)) co_return;
        if (ad) ad->ShowBannerAd();
        co_await eng::WaitForSeconds(1);
    }
}

void onTableRoundFinished() {
    if (AdManager* ad = AdManager::instance) {
        ad->HideBanner();
        ad->ShowInterstitialAd(Enums::InterstitialAd::AdMob);
    }
    AchievementInterface::Increment("welcome");
}

void connectTableHooks() {
    BoardManager::onTableStarted = [](BoardManager& table) { table.startCoroutine(tableBannerRoutine()); };
    BoardManager::onTableDestroyed = [](BoardManager&) {
        // The scene's manager may already be gone when the table goes.
        if (AdManager* ad = AdManager::instance)
            ad->DestroyBanner();
        else
            platform::ads().destroyBanner();
    };
    BoardManager::onRoundFinished = [] { onTableRoundFinished(); };
    BoardManager::internetAvailable = [] { return AdManager::isInternetAvailabel(); };
}

GameSettings* buildTableShell(eng::GameObject* canvas) {
    SceneController::create();
    AdManager::create(canvas);
    connectTableHooks();
    GameSettings* settings = GameSettings::buildInto(canvas);
    KeyboardShortcuts::attachTo(canvas);
    ui::KeyFocus::attachTo(canvas, /*arrows=*/false);  // the arrows play cards
    return settings;
}

}  // namespace shell
