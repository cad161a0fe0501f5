#pragma once
// The shop's purchase pop-up: offers the item with its price and a buy
// button when the balance covers the price, or a watch-video button when it
// does not.
#include "engine/Object.h"
#include "engine/Ui.h"

class BuyItemManager : public eng::ComponentOf<BuyItemManager> {
public:
    // The item on offer.
    static inline int id = 0;
    static inline int cost = 0;
    static inline int themeItem = 0;

    eng::Ref<eng::GameObject> PurchaseItem;  // the buy button
    eng::Ref<eng::GameObject> WatchVideo;    // the watch-video button
    // What the pop-up shows of the offer (optional).
    eng::Ref<eng::Image> preview;
    eng::Ref<eng::Text> priceText;
    eng::Ref<eng::GameObject> notEnoughText;

    // Each time the pop-up is shown: the buy button when the balance covers
    // the price, else the watch-video button.
    void onEnable() override;
    void requiredReferences(eng::RequiredRefs& r) override;

    // Bound to the buy button.
    void BuyItem();
    // Bound to the watch-video button: hides the pop-up.
    void WatchVideoAd();
    // Hides the pop-up.
    void Close();
};
