// The theme shop: buying (the whole balance included), the bought lists in
// their stored form, selecting and the highlight, the purchase pop-up's
// buttons, and the picture sets the table draws with.
#include "art/CardArt.h"
#include "art/TableArt.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/PrefStore.h"
#include "online/MenuFixture.h"
#include "rewards/BuyItemManager.h"
#include "rewards/ThemeItem.h"
#include "rewards/ThemeManager.h"
#include "scenes/MenuCatalogue.h"
#include "ui/CardSpriteHolder.h"
#include "ui/SceneKit.h"

using eng::GameObject;
using eng::Prefs;
using Ti = Enums::ThemeItem;

namespace {

// Makes a catalogue entry; an item is buyable exactly when its price is above zero, so 0 stands
// for a free one.
Themes item(int id, Ti ti, int price) {
    Themes t;
    t.id = id;
    t.themeItem = static_cast<int>(ti);
    t.price = price;
    t.isBuyable = price > 0;
    return t;
}

// A small shop with a list for each of four categories, one shared item template and the purchase
// pop-up. Tests press an item's button, then call the pop-up's methods directly, and read the
// result from the stored preferences and the rebuilt buttons.
class ThemeShopTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Exactly the price of the second background and table, for the test that spends the whole
        // balance.
        Wallet::set(1500, Wallet::Reason::Set);
        // Lasts until the end of SetUp, so the shop wakes with its lists, template and content
        // objects already filled in. The buttons appear once a test runs a frame, which leaves it
        // time to change the balance or the stored lists first.
        eng::LifecycleBatch batch;
        GameObject* root = GameObject::create("Shop");
        shop = root->addComponent<ThemeManager>();
        // An item button: the highlight frame first, then the preview and the price tag.
        auto prefab = GameObject::createTemplate("Item");
        prefab->addComponent<eng::Button>();
        auto* t = prefab->addComponent<ThemeItem>();
        prefab->getComponent<eng::Button>()->onClick.addListener(t, &ThemeItem::OnClick);
        // Must stay the first child: highlighted() finds the frame by position, not by name.
        kit::picture(prefab.get(), "Frame", nullptr, {10, 10});
        t->ItemImage = kit::picture(prefab.get(), "Preview", nullptr, {10, 10})->getComponent<eng::Image>();
        GameObject* tag = GameObject::create("PriceTag", prefab.get());
        kit::label(tag, "Price", "", {}, {});
        t->PriceTag = tag;
        t->selectedBadge = GameObject::create("Selected", prefab.get());
        GameObject* owned = GameObject::create("Owned", prefab.get());
        kit::label(owned, "Text", "", {}, {});
        t->ownedBadge = owned;
        shop->itemPrefab = prefab;
        // Prices rise with the id. Faces cost 0, 1000, 2000 and 3000; backs 0, 0, 1000, 1500, 2000
        // and 2500; backgrounds and tables 0, 1500 and 3000. The second free back lets a test
        // change the choice without buying.
        for (int i = 0; i < 4; ++i) shop->CardFaces.push_back(item(i, Ti::CardFace, i == 0 ? 0 : 1000 * i));
        for (int i = 0; i < 6; ++i) shop->CardBack.push_back(item(i, Ti::CardBack, i < 2 ? 0 : 500 * i));
        for (int i = 0; i < 3; ++i) shop->Background.push_back(item(i, Ti::Background, 1500 * i));
        for (int i = 0; i < 3; ++i) shop->Tables.push_back(item(i, Ti::Table, 1500 * i));
        shop->CardFaceContent = GameObject::create("Faces", root);
        shop->CardBackContent = GameObject::create("Backs", root);
        shop->BackContent = GameObject::create("Backgrounds", root);
        shop->TableContent = GameObject::create("Tables", root);

        popup = GameObject::create("BuyItemPopup", root);
        buyer = popup->addComponent<BuyItemManager>();
        buyer->PurchaseItem = GameObject::create("Buy", popup);
        buyer->WatchVideo = GameObject::create("Watch", popup);
        popup->setActive(false);
        shop->BuyItemPopup = popup;
    }
    // Buttons stand in list order, so the position equals the item's id here. Look them up again
    // after a purchase, because the list is rebuilt.
    GameObject* button(GameObject* content, int i) { return content->child(i); }
    void press(GameObject* content, int i) { button(content, i)->getComponent<eng::Button>()->press(); }
    // The highlight is the frame's color, compared with the shop's own setting, so changing that
    // color doesn't break the tests.
    bool highlighted(GameObject* content, int i) {
        return button(content, i)->child(0)->getComponent<eng::Image>()->color == shop->selectedItemColor;
    }
    bool priceShown(GameObject* content, int i) { return button(content, i)->findChild("PriceTag")->activeSelf(); }

    ThemeManager* shop = nullptr;
    GameObject* popup = nullptr;
    BuyItemManager* buyer = nullptr;
};

// The comparison with the balance has to include equality: 1500 coins buy an item of 1500 and
// leave 0.
TEST_F(ThemeShopTest, AnItemWhosePriceIsTheWholeBalanceCanBeBoughtAndLeavesZero) {
    frames(1);
    GameObject* backgrounds = shop->BackContent.get();
    ASSERT_EQ(backgrounds->childCount(), 3);
    EXPECT_TRUE(priceShown(backgrounds, 1));
    EXPECT_FALSE(priceShown(backgrounds, 0));  // free

    press(backgrounds, 1);  // 1500, the whole balance
    EXPECT_TRUE(popup->activeSelf());
    // The press hands the price over through a static member, so the pop-up must be opened by an
    // item before BuyItem() is called.
    EXPECT_EQ(BuyItemManager::cost, 1500);
    EXPECT_TRUE(buyer->PurchaseItem->activeSelf());
    EXPECT_FALSE(buyer->WatchVideo->activeSelf());
    buyer->BuyItem();
    frames(1);
    EXPECT_EQ(UserPrefs::Coins(), 0);
    // Two records change: the list of bought ids, with a comma after each, and separately the
    // chosen id.
    EXPECT_EQ(Prefs::getString("Background"), "1,");
    EXPECT_EQ(UserPrefs::Background(), 1);  // bought and chosen
    EXPECT_FALSE(popup->activeSelf());
    backgrounds = shop->BackContent.get();
    EXPECT_FALSE(priceShown(backgrounds, 1));  // rebuilt: its price tag is gone
    EXPECT_TRUE(highlighted(backgrounds, 1));
    EXPECT_FALSE(highlighted(backgrounds, 0));

    // Nothing is left for the next item: the pop-up offers a video, and buying changes nothing.
    press(backgrounds, 2);
    EXPECT_FALSE(buyer->PurchaseItem->activeSelf());
    EXPECT_TRUE(buyer->WatchVideo->activeSelf());
    // Called although its button is hidden, to show that BuyItem() checks the balance itself and
    // doesn't rely on what the pop-up displays.
    buyer->BuyItem();
    EXPECT_EQ(UserPrefs::Coins(), 0);
    EXPECT_EQ(Prefs::getString("Background"), "1,");
    buyer->WatchVideoAd();
    EXPECT_FALSE(popup->activeSelf());
}

// The second argument of IsBought is the category: 2 reads the card backs and 4 the tables. A
// number without a category, such as 7, gives false.
TEST_F(ThemeShopTest, BoughtListsKeepTheOrderOfPurchaseEachIdWithItsComma) {
    Wallet::set(100000, Wallet::Reason::Set);
    frames(1);
    EXPECT_FALSE(ThemeItem::IsBought(3, 2));  // an empty list: nothing bought
    // Ids 3 and 5 cost 1500 and 2500, which leaves 96,000 of the 100,000 coins.
    for (int id : {3, 5}) {
        press(shop->CardBackContent.get(), id);
        buyer->BuyItem();
    }
    EXPECT_EQ(Prefs::getString("CardBack"), "3,5,");
    EXPECT_TRUE(ThemeItem::IsBought(5, 2));
    EXPECT_TRUE(ThemeItem::IsBought(3, 2));
    // Ids are compared whole between commas, so "3,5," holds neither 35 nor anything else made by
    // running entries together.
    EXPECT_FALSE(ThemeItem::IsBought(35, 2));
    EXPECT_FALSE(ThemeItem::IsBought(5, 1));  // each category has its own list
    EXPECT_FALSE(ThemeItem::IsBought(5, 7));
    EXPECT_EQ(UserPrefs::Coins(), 100000 - 1500 - 2500);
    // The lists and the selections are separate keys.
    EXPECT_EQ(UserPrefs::CardBack(), 5);
    // The choice is kept under "card_Back" and the bought list under "CardBack". The keys look
    // alike, but mixing them up would overwrite the purchases with a single number.
    EXPECT_EQ(Prefs::getInt("card_Back"), 5);
    // A free item needs no entry; a damaged entry is passed over.
    press(shop->CardBackContent.get(), 1);
    EXPECT_EQ(Prefs::getString("CardBack"), "3,5,");
    EXPECT_EQ(UserPrefs::CardBack(), 1);
    Prefs::setString("Table", "x,2,");
    EXPECT_TRUE(ThemeItem::IsBought(2, 4));
    // The unreadable "x" must not turn into 0, as a lenient number conversion would make it, or
    // item 0 would count as bought.
    EXPECT_FALSE(ThemeItem::IsBought(0, 4));
}

TEST_F(ThemeShopTest, PressingAnOwnedItemSelectsItAndEveryCategoryKeepsItsHighlight) {
    Wallet::set(100000, Wallet::Reason::Set);
    // Written before the first frame, so the shop finds the item owned when it builds its buttons.
    // No purchase is needed.
    Prefs::setString("CardFace", "2,");
    frames(1);
    EXPECT_FALSE(priceShown(shop->CardFaceContent.get(), 2));
    EXPECT_TRUE(priceShown(shop->CardFaceContent.get(), 3));
    press(shop->CardFaceContent.get(), 2);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(UserPrefs::CardFace(), 2);
    // The static choice the table draws with follows the press at once, along with the saved one.
    EXPECT_EQ(CardSpriteHolder::cardFace, 2);
    press(shop->TableContent.get(), 0);
    press(shop->CardBackContent.get(), 1);
    // Choosing in one category leaves the highlights of the others alone. No background was
    // pressed, so its default, item 0, is still marked.
    EXPECT_TRUE(highlighted(shop->CardFaceContent.get(), 2));
    EXPECT_TRUE(highlighted(shop->CardBackContent.get(), 1));
    EXPECT_TRUE(highlighted(shop->BackContent.get(), 0));
    EXPECT_TRUE(highlighted(shop->TableContent.get(), 0));
    EXPECT_TRUE(button(shop->CardFaceContent.get(), 2)->findChild("Selected")->activeSelf());
    EXPECT_FALSE(button(shop->CardFaceContent.get(), 0)->findChild("Selected")->activeSelf());

    // A saved choice without a button loses its highlight only.
    UserPrefs::CardFace(9);
    // The four faces have ids 0 to 3, so 9 matches no button. The refresh must cope with that and
    // leave the saved value as it is instead of resetting it.
    shop->UpdateUI();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(highlighted(shop->CardFaceContent.get(), i));
    EXPECT_EQ(UserPrefs::CardFace(), 9);
}

// Goes through the states of an item: chosen wins over free or owned, and a price shows only while
// the item is neither free nor bought.
TEST_F(ThemeShopTest, EveryItemShowsItsPriceOrThatItIsFreeOwnedOrChosen) {
    // What the bottom of an item says: exactly one of the price, "Free",
    // "Owned" and the selected badge.
    auto says = [this](GameObject* content, int i) -> std::string {
        GameObject* b = button(content, i);
        std::vector<std::string> shown;
        if (b->findChild("PriceTag")->activeSelf()) shown.push_back("price");
        if (b->findChild("Selected")->activeSelf()) shown.push_back("selected");
        if (GameObject* o = b->findChild("Owned"); o->activeSelf()) shown.push_back(kit::textOf(o->findChild("Text"))->text);
        // With no label or more than one, the count is returned in place of a text, so the
        // comparison fails and says how many were shown.
        return shown.size() == 1 ? shown[0] : "(" + std::to_string(shown.size()) + " labels)";
    };
    // The labels are compared as English text, so the language is fixed before the buttons are
    // built.
    UserPrefs::Language("English");
    Wallet::set(100000, Wallet::Reason::Set);
    Prefs::setString("CardBack", "3,");
    frames(1);
    GameObject* backs = shop->CardBackContent.get();
    // Back 0 is chosen by default, 1 is free, 3 comes from the stored list, and the rest have
    // prices.
    const char* expected[] = {"selected", "Free", "price", "Owned", "price", "price"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(says(backs, i), expected[i]) << "card back " << i;

    press(backs, 1);  // the second free back, chosen
    EXPECT_EQ(says(backs, 1), "selected");
    EXPECT_EQ(says(backs, 0), "Free");
    press(backs, 4);  // bought: the rebuilt list shows it chosen, the others as they were
    buyer->BuyItem();
    frames(1);
    backs = shop->CardBackContent.get();
    const char* after[] = {"Free", "Free", "price", "Owned", "selected", "price"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(says(backs, i), after[i]) << "card back " << i;
    press(backs, 0);
    // Choosing another back takes the badge from the bought one but not the ownership; it doesn't
    // go back to showing a price.
    EXPECT_EQ(says(backs, 4), "Owned");
}

// A choice outside the available sets, negative or too high, falls back to set 0, so an outdated
// saved number still gives pictures to draw. The name of a set's first picture is enough to tell
// which set was returned.
TEST_F(ThemeShopTest, TheTableDrawsTheChosenFaceSetAndBack) {
    const auto set = [](int choice) { return CardSpriteHolder::facesFor(choice).front()->name; };
    EXPECT_EQ(set(0), art::cardFaces(0).front()->name);
    EXPECT_EQ(set(1), art::cardFaces(1).front()->name);
    EXPECT_EQ(set(6), art::cardFaces(6).front()->name);
    EXPECT_EQ(set(9), art::cardFaces(0).front()->name);  // no such set: the first
    EXPECT_EQ(set(-1), art::cardFaces(0).front()->name);
    EXPECT_EQ(CardSpriteHolder::backFor(4), art::cardBack(4));
    EXPECT_EQ(CardSpriteHolder::backFor(40), art::cardBack(0));
    UserPrefs::CardFace(3);
    UserPrefs::CardBack(2);
    // Created after both choices are saved, so it picks them up as it starts.
    GameObject::create("Holder")->addComponent<CardSpriteHolder>();
    frames(1);
    ASSERT_NE(CardSpriteHolder::instance, nullptr);
    EXPECT_EQ(CardSpriteHolder::instance->GetFaceSprite().size(), 53u);
    // Ties a position in the set to a particular card, so a changed picture order would show here
    // even if the count stayed at 53.
    EXPECT_EQ(CardSpriteHolder::instance->GetFaceSprite()[36]->name, "face3_Heart_Q");
    EXPECT_EQ(CardSpriteHolder::instance->GetBackSprite(), art::cardBack(2));
}

// Compares the scene's lists with the pictures that exist: a picture added without a shop entry,
// or an entry without a picture, makes the sizes differ.
TEST_F(ThemeShopTest, TheSceneCatalogueHasEveryPictureAFewFreeItemsAndAPreviewEach) {
    const std::pair<Ti, int> sizes[] = {{Ti::CardFace, art::cardFaceSetCount()}, {Ti::CardBack, art::cardBackCount()},
                                        {Ti::Background, art::backgroundCount()}, {Ti::Table, art::tableCount()}};
    for (auto [ti, n] : sizes) {
        auto list = scenes::shopCatalogue(ti);
        ASSERT_EQ(static_cast<int>(list.size()), n);
        int free = 0;
        for (int i = 0; i < n; ++i) {
            Themes& t = list[static_cast<size_t>(i)];
            // The saved choice is this id, and the drawing code uses it as the number of the
            // picture set. Reordering the list without renumbering would therefore show one item
            // and draw another.
            EXPECT_EQ(t.id, i);  // the id is the position
            EXPECT_EQ(t.themeItem, static_cast<int>(ti));
            EXPECT_EQ(t.isBuyable, t.price > 0);
            free += !t.isBuyable;
            ASSERT_NE(t.preview(), nullptr);
            EXPECT_GT(t.preview()->width(), 0);
        }
        EXPECT_GE(free, 1);
        // Item 0 is also what an unknown choice falls back to, so it mustn't need a purchase.
        EXPECT_FALSE(list[0].isBuyable);  // the default look is always owned
    }
}

}  // namespace
