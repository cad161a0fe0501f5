#pragma once
// One item button of the theme shop: the preview, the price tag while the
// item is priced and not bought, and the selected look. Pressing an owned or
// free item selects it; pressing any other opens the purchase pop-up.
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

class ThemeItem : public eng::ComponentOf<ThemeItem> {
public:
    int id = 0;
    int themeItem = 0;
    bool isBuyable = false;
    int price = 0;
    eng::Sprite sprite;
    // Draws the preview when the button is first shown, while sprite is empty.
    std::function<eng::Sprite()> drawSprite;

    eng::Ref<eng::GameObject> PriceTag;  // holds a text label
    eng::Ref<eng::Image> ItemImage;
    // Shown on the selected item (optional).
    eng::Ref<eng::GameObject> selectedBadge;
    // Shown in the price tag's place on an item the player may choose
    // without paying while it is not the chosen one: "Free", or "Owned" once
    // bought (optional; its first label is re-texted).
    eng::Ref<eng::GameObject> ownedBadge;

    void awake() override;  // price tag and preview (drawn now if it is still to be drawn)
    // Bound to the button.
    void OnClick();
    void setSelected(bool on);
    // Free, or bought.
    bool isOwned() const;

    // Whether item id of category ti is in that category's bought list.
    static bool IsBought(int id, int ti);
    // The store key of a category's bought list ("CardFace", "CardBack",
    // "Background", "Table"); empty for any other number.
    static std::string boughtListKey(int ti);
};
