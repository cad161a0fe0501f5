/*
 * Builds the theme shop's buttons from the four catalogues and carries out selections and
 * purchases. start() creates the buttons, and UpdateUI() then marks the ones whose numbers are
 * saved in UserPrefs. A pressed button calls either Select(), which saves the choice and marks it
 * anew, or BuyItem(), which passes the item to the purchase pop-up through BuyItemManager's static
 * fields. AddToBoughtItemList() records a purchase and rebuilds that category. An item's id
 * doubles as its place in the catalogue and among the buttons, so the three must stay in the same
 * order.
 */
#include "rewards/ThemeManager.h"

#include <string>

#include "core/Enums.h"
#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Required.h"
#include "rewards/BuyItemManager.h"
#include "rewards/ThemeItem.h"
#include "ui/CardSpriteHolder.h"
#include "ui/MenuHooks.h"

using Ti = Enums::ThemeItem;

namespace {

// The pointers are copied first because detaching a child changes the list being walked. Each old
// button is detached as well as destroyed, so that child positions count only the new buttons,
// which UpdateUI() relies on.
void clearChildren(eng::GameObject* container) {
    std::vector<eng::GameObject*> old;
    for (const auto& ch : container->children()) old.push_back(ch.get());
    for (eng::GameObject* g : old) {
        g->setActive(false);
        g->setParent(nullptr, false);
        eng::GameObject::destroy(g);
    }
}

// The highlight image of an item button: the image of its first child.
eng::Image* highlightOf(eng::GameObject* button) {
    if (!button || button->childCount() == 0) return nullptr;
    return button->child(0)->getComponent<eng::Image>();
}

}  // namespace

void ThemeManager::awake() {
    // The first manager to wake stays the instance; a later one destroys its own object.
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void ThemeManager::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the manager in use.
    if (instance == this) instance = nullptr;
}

void ThemeManager::start() {
    // A duplicate builds nothing, even if its start() is still reached.
    if (instance != this) return;
    SetUpCardFaces();
    SetUpCardBack();
    SetUpBackground();
    SetUpTables();
    // Comes last because it marks the buttons the four calls above have just created.
    UpdateUI();
}

std::vector<Themes>* ThemeManager::listOf(int ti) {
    switch (static_cast<Ti>(ti)) {
        case Ti::CardFace: return &CardFaces;
        case Ti::CardBack: return &CardBack;
        case Ti::Background: return &Background;
        case Ti::Table: return &Tables;
    }
    return nullptr;
}

eng::GameObject* ThemeManager::contentOf(int ti) const {
    switch (static_cast<Ti>(ti)) {
        case Ti::CardFace: return CardFaceContent.get();
        case Ti::CardBack: return CardBackContent.get();
        case Ti::Background: return BackContent.get();
        case Ti::Table: return TableContent.get();
    }
    return nullptr;
}

// Replaces all buttons of one category, in catalogue order. Without a container or a prefab
// nothing is touched, so the existing buttons stay.
void ThemeManager::setUp(std::vector<Themes>& list, eng::GameObject* container) {
    if (!container || !itemPrefab) return;
    clearChildren(container);
    eng::LifecycleBatch batch;
    for (Themes& entry : list) {
        // Filled in before it wakes (the batch): its awake() shows the price and the preview.
        eng::GameObject* button = eng::GameObject::instantiate(*itemPrefab, container);
        button->name = "Item" + std::to_string(entry.id);
        if (auto* item = button->getComponent<ThemeItem>()) {
            item->id = entry.id;
            item->themeItem = entry.themeItem;
            item->isBuyable = entry.isBuyable;
            item->price = entry.price;
            // The preview is drawn when the button is first shown (its category's tab).
            item->sprite = entry.sprite;
            // The button gets its own copy of the drawing function, so a preview it draws is kept
            // in the button and not written back to the catalogue entry.
            item->drawSprite = entry.drawSprite;
        }
    }
}

void ThemeManager::SetUpCardFaces() { setUp(CardFaces, CardFaceContent.get()); }
void ThemeManager::SetUpCardBack() { setUp(CardBack, CardBackContent.get()); }
void ThemeManager::SetUpBackground() { setUp(Background, BackContent.get()); }
void ThemeManager::SetUpTables() { setUp(Tables, TableContent.get()); }

// These numbers are not Enums::ThemeItem values; AddToBoughtItemList() translates a category into
// them. Rebuilt buttons have no highlight until UpdateUI() runs again.
void ThemeManager::RefreshItems(int i) {
    switch (i) {
        case 0: SetUpCardFaces(); break;
        case 1: SetUpCardBack(); break;
        case 2: SetUpBackground(); break;
        case 3: SetUpTables(); break;
        default: break;
    }
}

// Works in two passes: first every button loses its mark, then the saved choice of each category
// gets it. No earlier selection needs to be remembered.
void ThemeManager::UpdateUI() {
    const int ti[] = {static_cast<int>(Ti::CardFace), static_cast<int>(Ti::CardBack), static_cast<int>(Ti::Background),
                      static_cast<int>(Ti::Table)};
    for (int t : ti) {
        eng::GameObject* c = contentOf(t);
        if (!c) continue;
        for (const auto& b : c->children()) {
            if (eng::Image* img = highlightOf(b.get())) img->color = eng::Color::white();
            if (auto* item = b->getComponent<ThemeItem>()) item->setSelected(false);
        }
    }
    // The order must match ti above, since both arrays are read with the same index k.
    const int selected[] = {UserPrefs::CardFace(), UserPrefs::CardBack(), UserPrefs::Background(), UserPrefs::Tabel()};
    for (int k = 0; k < 4; ++k) {
        eng::GameObject* c = contentOf(ti[k]);
        if (!c) continue;
        const int pos = selected[k];
        // The saved number is used directly as a child position, so it is checked first: with four
        // buttons only 0 to 3 are accepted.
        if (pos < 0 || pos >= c->childCount()) {
            eng::Log::warning("Exception UpdateUI: no item " + std::to_string(pos) + " among the " +
                              std::to_string(c->childCount()) + " items of " + ThemeItem::boughtListKey(ti[k]));
            return;
        }
        eng::GameObject* b = c->child(pos);
        if (eng::Image* img = highlightOf(b)) img->color = selectedItemColor;
        if (auto* item = b->getComponent<ThemeItem>()) item->setSelected(true);
    }
}

// The choice is saved before UpdateUI(), which reads it back from UserPrefs to find the button to
// mark. The card pictures' holder keeps its own copy of the number, so both are set together; the
// card backs work the same way.
void ThemeManager::ChangeCardFaces(int i) {
    CardSpriteHolder::cardFace = i;
    UserPrefs::CardFace(i);
    UpdateUI();
}

void ThemeManager::ChangeCardBacks(int i) {
    CardSpriteHolder::cardBack = i;
    UserPrefs::CardBack(i);
    UpdateUI();
}

void ThemeManager::ChangeBackground(int i) {
    UserPrefs::Background(i);
    UpdateUI();
    // The background has to be repainted explicitly, after the new choice has been saved.
    menuhooks::repaintBackground();
}

void ThemeManager::ChangeTable(int i) {
    UserPrefs::Tabel(i);
    UpdateUI();
}

// Does not check ownership itself; ThemeItem::OnClick() does so before calling. An unknown
// category changes nothing.
void ThemeManager::Select(int id, int ti) {
    switch (static_cast<Ti>(ti)) {
        case Ti::CardFace: ChangeCardFaces(id); break;
        case Ti::CardBack: ChangeCardBacks(id); break;
        case Ti::Background: ChangeBackground(id); break;
        case Ti::Table: ChangeTable(id); break;
    }
}

void ThemeManager::BuyItem(int id, int ti) {
    std::vector<Themes>* list = listOf(ti);
    // id is an index into the catalogue, so a list of five items accepts 0 to 4. A refused item
    // leaves the pop-up and its static fields untouched.
    if (!list || id < 0 || id >= static_cast<int>(list->size())) {
        eng::Log::warning("No shop item " + std::to_string(id) + " in category " + std::to_string(ti));
        return;
    }
    // A reference, not a copy: preview() stores the picture it draws in the entry, so the next
    // opening can reuse it.
    Themes& entry = (*list)[static_cast<size_t>(id)];
    // Set before the pop-up is shown, so they are ready when it becomes active.
    BuyItemManager::id = id;
    BuyItemManager::cost = entry.price;
    BuyItemManager::themeItem = ti;
    if (eng::GameObject* popup = BuyItemPopup.get()) {
        if (auto* m = popup->getComponent<BuyItemManager>()) {
            if (auto* img = m->preview.get()) img->sprite = entry.preview();
            if (auto* t = m->priceText.get()) t->text = std::to_string(entry.price);
        }
        // Shown afresh, so that it picks the button for the balance now.
        popup->setActive(false);
        popup->setActive(true);
    }
}

void ThemeManager::AddToBoughtItemList(int id, int ti) {
    const std::string key = ThemeItem::boughtListKey(ti);
    if (key.empty()) return;
    // Appends with a closing comma, which IsBought() needs to see the last id: "3," and a purchase
    // of 5 give "3,5,". The list is saved before the rebuild, because the new buttons read it when
    // they wake.
    eng::Prefs::setString(key, eng::Prefs::getString(key) + std::to_string(id) + ",");
    switch (static_cast<Ti>(ti)) {
        case Ti::CardFace: RefreshItems(0); break;
        case Ti::CardBack: RefreshItems(1); break;
        case Ti::Background: RefreshItems(2); break;
        case Ti::Table: RefreshItems(3); break;
    }
}

void ThemeManager::requiredReferences(eng::RequiredRefs& r) {
    r("CardFaceContent", CardFaceContent)("CardBackContent", CardBackContent)("BackContent", BackContent);
    r("TableContent", TableContent)("itemPrefab", itemPrefab)("BuyItemPopup", BuyItemPopup);
}
