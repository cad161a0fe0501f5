/*
 * Decides what the purchase pop-up offers and carries out the purchase. The static id, cost and
 * themeItem describe the offer and must be set before the pop-up is shown, because onEnable
 * compares cost with the balance at that moment.
 */
#include "rewards/BuyItemManager.h"

#include "engine/Required.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "online/UserProfileManager.h"
#include "rewards/ThemeManager.h"

void BuyItemManager::onEnable() {
    // Both buttons are hidden first so that the choice from an earlier showing cannot linger. A
    // balance of 500 covers a cost of 500.
    if (auto* g = PurchaseItem.get()) g->setActive(false);
    if (auto* g = WatchVideo.get()) g->setActive(false);
    const bool covered = UserPrefs::Coins() >= cost;
    if (auto* g = covered ? PurchaseItem.get() : WatchVideo.get()) g->setActive(true);
    if (auto* g = notEnoughText.get()) g->setActive(!covered);
}

void BuyItemManager::BuyItem() {
    if (UserPrefs::Coins() < cost) return;
    Wallet::pay(cost, Wallet::Reason::Shop);
    if (ThemeManager* shop = ThemeManager::instance) {
        shop->AddToBoughtItemList(id, themeItem);
        shop->Select(id, themeItem);
    }
    Close();
    if (ThemeManager* shop = ThemeManager::instance) shop->UpdateUI();
    if (auto* p = UserProfileManager::instance) p->UpdateProfile();
}

void BuyItemManager::WatchVideoAd() { Close(); }

void BuyItemManager::Close() { go().setActive(false); }

void BuyItemManager::requiredReferences(eng::RequiredRefs& r) {
    r("PurchaseItem", PurchaseItem)("WatchVideo", WatchVideo)("preview", preview)("priceText", priceText);
    r("notEnoughText", notEnoughText);
}
