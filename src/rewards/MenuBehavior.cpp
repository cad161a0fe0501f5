/*
 * Handles the main menu's choices and the way out of the game. OnClick() turns a button number
 * into a table, checks the balance and either loads the game scene or shows the notice. update()
 * counts back-key presses in exitCount within a timed window and calls DoExit() on the second,
 * which the exit button also reaches through OnClick(). DoExit() then either quits or shows the
 * cross-promotion pop-up.
 */
#include "rewards/MenuBehavior.h"

#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Required.h"
#include "lang/LocalizedText.h"
#include "online/MoreGames.h"
#include "online/StorageHandler.h"
#include "rewards/CustomeTable.h"
#include "rules/TableConfig.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "ui/MenuHooks.h"

void MenuBehavior::awake() { instance = this; }

void MenuBehavior::onDestroy() {
    // awake() lets the newest menu take over instance, so an older one destroyed afterwards must
    // not clear it.
    if (instance == this) instance = nullptr;
}

void MenuBehavior::start() {
    if (eng::SceneManager::activeSceneName() == "MainMenu") showTryMoreAppPopUp(false);
}

void MenuBehavior::update() {
    // The scheduled reset of the exit window runs before this frame's press
    // is counted, so two presses a full window apart never exit.
    if (resetScheduled_ && eng::Time::time() + 1e-6 >= resetAt_) disableDoubleClick();
    if (eng::Input::GetBackKeyUp()) {
        ++exitCount;
        menuhooks::toast("Click Again To Exit Within 3 seconds");
        // Only the first press sets the deadline; a second one does not extend it. After a press
        // at 10 s, a press at 12 s exits, while one at 13 s counts as the first of a new window.
        if (!resetScheduled_) {
            resetScheduled_ = true;
            resetAt_ = eng::Time::time() + kExitWindow;
        }
    }
    if (exitCount >= 2) {
        resetScheduled_ = false;
        DoExit();
    }
}

void MenuBehavior::disableDoubleClick() {
    exitCount = 0;
    resetScheduled_ = false;
}

bool MenuBehavior::CanPlay(int points) { return UserPrefs::Coins() >= rules::TableConfig{.stake = points}.minBalance(); }

void MenuBehavior::OnClick(int choice) {
    int players = 0;
    switch (choice) {
        case 0: players = 2; break;
        case 1: players = 3; break;
        case 2: players = 4; break;
        case 3: DoExit(); return;
        default: return;
    }
    const rules::TableConfig table = CustomeTable::table(players);
    if (UserPrefs::Coins() < table.minBalance()) {
        ShowNotice(kNoticeStake);
        return;
    }
    menuhooks::loadScene("Game", table);
}

void MenuBehavior::ShowNotice(const char* textKey) {
    eng::GameObject* n = notice.get();
    if (!n) return;
    n->setActive(true);
    // Both keys are matched because an earlier call may already have replaced one with the other.
    // Labels with different keys keep their text.
    for (LocalizedText* lt : n->getComponentsInChildren<LocalizedText>(true))
        if (lt->key == kNoticeStake || lt->key == kNoticePreset) {
            lt->key = textKey;
            if (!UserPrefs::Language().empty()) lt->setText();
        }
}

void MenuBehavior::ShowCoinExplosion() {
    if (!CoinExplosion) return;
    // Without the stop, an earlier burst's coroutine would reach its end and switch off the effect
    // that was just restarted.
    burst_.stop();
    burst_ = startCoroutine(coinBurst());
}

eng::Co MenuBehavior::coinBurst() {
    if (auto* g = CoinExplosion.get()) {
        g->setActive(true);
        if (auto* p = g->getComponent<eng::ParticleBurst>()) p->Play();
    }
    co_await eng::WaitForSeconds(2);
    if (auto* g = CoinExplosion.get()) {
        if (auto* p = g->getComponent<eng::ParticleBurst>()) p->Stop();
        g->setActive(false);
    }
}

void MenuBehavior::showTryMoreAppPopUp(bool state) {
    auto* group = TryMoreAppsPopUp.get();
    if (!group) return;
    // Alpha only hides the group; the other two flags keep the hidden pop-up from taking clicks
    // meant for the menu behind it.
    group->alpha = state ? 1.f : 0.f;
    group->interactable = state;
    group->blocksRaycasts = state;
}

void MenuBehavior::DoExit() {
    // The game may keep running after this call, and a count left at 2 would make update() call
    // DoExit() again on the next frame.
    exitCount = 0;
    if (!menuhooks::internetAvailable()) {
        showTryMoreAppPopUp(true);
        return;
    }
    auto apps = StorageUtilities::StorageHandler::LoadData("App_Data");
    if (!apps) {
        eng::Engine::quit();
        return;
    }
    showTryMoreAppPopUp(true);
    MoreGames::isLoaded = true;
    MoreGames::startLoading = true;
}

void MenuBehavior::requiredReferences(eng::RequiredRefs& r) {
    r("TryMoreAppsPopUp", TryMoreAppsPopUp)("notice", notice)("CoinExplosion", CoinExplosion);
}
