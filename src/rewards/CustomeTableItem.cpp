#include "rewards/CustomeTableItem.h"

#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "rewards/MenuHooks.h"
#include "table/BoardManager.h"

void CustomeTableItem::awake() {
    minCoins = points * 140;
    if (auto* t = titleText.get()) t->text = title;
    if (auto* t = pointsText.get()) t->text = pointsPrefix + std::to_string(points);
    if (auto* t = minCoinsText.get()) t->text = minChipsPrefix + std::to_string(minCoins);
    if (UserPrefs::Coins() < minCoins)
        if (auto* b = go().getComponent<eng::Button>()) b->interactable = false;
}

void CustomeTableItem::OnSelectClick() {
    if (UserPrefs::Coins() < minCoins) {
        eng::Log::info("You Dont Have Enough Money To Play On This Table");
        return;
    }
    BoardManager::betPoints = points;
    menuhooks::loadScene("Game");
}
