/*
 * Shows a preset table with its minimum balance and starts a game on it when pressed. The minimum
 * is worked out once in awake, so points must be set before then; the balance is read again at the
 * press because it may have changed.
 */
#include "rewards/CustomeTableItem.h"

#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "lang/LocalizationManager.h"
#include "rewards/MenuBehavior.h"
#include "rewards/CustomeTable.h"
#include "rules/TableConfig.h"
#include "table/BoardManager.h"
#include "ui/MenuHooks.h"

namespace {
constexpr float kDisabledAlpha = 0.45f;
}  // namespace

void CustomeTableItem::awake() {
    // A stake of 10 needs 1400 coins.
    minCoins = points * 140;
    if (auto* t = titleText.get()) t->text = title;
    if (auto* t = pointsText.get()) t->text = pointsPrefix + std::to_string(points);
    if (auto* t = minCoinsText.get()) t->text = minChipsPrefix + LocalizationManager::coins(minCoins);  // 1,40,000
    lookDisabled(UserPrefs::Coins() < minCoins);
}

void CustomeTableItem::lookDisabled(bool on) {
    auto* group = go().getComponent<eng::CanvasGroup>();
    // A button without a group already looks enabled, so none is added.
    if (!group && !on) return;
    if (!group) group = go().addComponent<eng::CanvasGroup>();
    group->alpha = on ? kDisabledAlpha : 1.f;
}

bool CustomeTableItem::looksDisabled() const {
    auto* group = go().getComponent<eng::CanvasGroup>();
    return group && group->alpha < 1.f;
}

void CustomeTableItem::OnSelectClick() {
    if (UserPrefs::Coins() < minCoins) {
        eng::Log::info("You Dont Have Enough Money To Play On This Table");
        lookDisabled(true);
        if (MenuBehavior* m = MenuBehavior::instance) m->ShowNotice(MenuBehavior::kNoticePreset);
        return;
    }
    // The seats come from the size toggles, the stake from this button.
    menuhooks::loadScene("Game", rules::TableConfig{.seats = CustomeTable::player, .stake = points});
}
