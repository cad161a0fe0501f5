/*
 * Works out whether a shop item is owned and makes its button look and act accordingly. Ownership
 * is not kept in the button but read from the category's bought list in the preferences whenever
 * it is needed. awake() sets the price tag, badge and preview from fields that must be filled in
 * beforehand, setSelected() later swaps the two badges, and OnClick() hands the press to
 * ThemeManager.
 */
#include "rewards/ThemeItem.h"

#include <climits>
#include <cstdint>
#include <string>

#include "core/Enums.h"
#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "rewards/ThemeManager.h"
#include "ui/MenuText.h"

namespace {

// A whole decimal 32-bit number, nothing else.
bool parseId(const std::string& s, int& out) {
    // The longest valid number, -2147483648, has eleven characters. The limit also keeps the sum
    // below far inside 64 bits, so the range check can still refuse a value such as 2147483648.
    if (s.empty() || s.size() > 11) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    // A lone minus sign has no digits.
    if (i == s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-') v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

std::string ThemeItem::boughtListKey(int ti) {
    switch (static_cast<Enums::ThemeItem>(ti)) {
        case Enums::ThemeItem::CardFace: return "CardFace";
        case Enums::ThemeItem::CardBack: return "CardBack";
        case Enums::ThemeItem::Background: return "Background";
        case Enums::ThemeItem::Table: return "Table";
    }
    return {};
}

bool ThemeItem::IsBought(int id, int ti) {
    const std::string key = boughtListKey(ti);
    const std::string list = key.empty() ? std::string() : eng::Prefs::getString(key);
    // Every part but the last (the empty text after the final comma) is an id.
    size_t start = 0;
    // The list "3,5," gives the parts "3" and "5". start moves past the comma before the part is
    // parsed, so a bad part is reported and skipped without stopping the search.
    for (size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', start)) {
        const std::string part = list.substr(start, comma - start);
        start = comma + 1;
        int v = 0;
        if (!parseId(part, v)) {
            eng::Log::warning("Bought list " + key + " holds '" + part + "', which is no item number");
            continue;
        }
        if (v == id) return true;
    }
    return false;
}

bool ThemeItem::isOwned() const { return !isBuyable || IsBought(id, themeItem); }

void ThemeItem::awake() {
    const bool owned = isOwned();
    if (auto* tag = PriceTag.get()) {
        tag->setActive(!owned);
        if (!owned)
            if (auto* t = tag->getComponentInChildren<eng::Text>(true)) t->text = std::to_string(price);
    }
    if (auto* badge = ownedBadge.get()) {
        if (auto* t = badge->getComponentInChildren<eng::Text>(true)) menutext::bind(t, isBuyable ? "shop_owned" : "shop_free");
        // The button can be marked as selected before it first wakes, so the selected badge's
        // state is respected here; otherwise both badges would show at once.
        const eng::GameObject* selected = selectedBadge.get();
        badge->setActive(owned && !(selected && selected->activeSelf()));
    }
    // A picture already supplied wins; drawSprite runs only when there is none.
    if (!sprite && drawSprite) sprite = drawSprite();
    if (auto* img = ItemImage.get()) img->sprite = sprite;
}

void ThemeItem::setSelected(bool on) {
    if (auto* b = selectedBadge.get()) b->setActive(on);
    if (auto* b = ownedBadge.get()) b->setActive(!on && isOwned());
}

void ThemeItem::OnClick() {
    ThemeManager* shop = ThemeManager::instance;
    if (!shop) return;
    if (!isBuyable || IsBought(id, themeItem))
        shop->Select(id, themeItem);
    else
        shop->BuyItem(id, themeItem);
}
