// The fortune wheel, the magic chest and the theme shop of the main menu,
// laid out in the 1280 x 720 design space (origin at the centre, y up).
#include "scenes/RewardPanels.h"

#include <array>
#include <cmath>
#include <string>

#include "art/RewardArt.h"
#include "art/TableArt.h"
#include "core/Enums.h"
#include "core/UserPrefs.h"
#include "engine/Ui.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "rewards/BuyItemManager.h"
#include "rewards/FortuneWheelManager.h"
#include "rewards/MagicChest.h"
#include "rewards/ThemeItem.h"
#include "rewards/ThemeManager.h"
#include "scenes/MenuCatalogue.h"
#include "scenes/MenuWidgets.h"
#include "shell/RewardedVideoButton.h"
#include "ui/MenuText.h"
#include "ui/SceneKit.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using eng::Ref;
using eng::Vec2;
using eng::Vec3;
using kit::Palette;

namespace {

// ---- layout ----
// The menu's left column, beside the tables: wheel, chest, coins video and
// shop from the top (the online buttons take the right column).
constexpr float kColumnX = -565;
// The step is 8 units more than the tile's height of 88, which leaves that much air between two
// tiles. Raising the tile height means raising the step with it.
constexpr float kTileTopY = 211, kTileStepY = 96;
// Slot 0 is the top tile and larger numbers go down: slot 3 gives 211 - 3 * 96 = -77. The slot
// alone sets a tile's place, so tiles can be built in any order.
constexpr float tileY(int slot) { return kTileTopY - kTileStepY * static_cast<float>(slot); }
constexpr Vec2 kTile{140, 88};
// Relative to the panel's centre. With the diameter below, the disc covers x from -500 to 0 and y
// from -272 to 228, which leaves the panel's right half to the texts and buttons.
constexpr Vec3 kWheelCentre{-250, -22, 0};
constexpr float kWheelDiameter = 500;
// Measured from the disc's centre to a label's centre; it has to stay well under the disc's radius
// of 250 so that the label's 50 units of height end inside the rim.
constexpr float kLabelRadius = 176;

Color tileColor() { return Color::rgba8(20, 34, 54, 230); }
Color darkLabel() { return Color::rgba8(40, 40, 52); }

// Lays its children out in `rows` rows of `columns` cells, top row first,
// from the top left; used by the shop's item lists, so that every category
// puts its items in the same places.
class GridLayout : public eng::ComponentOf<GridLayout> {
public:
    int columns = 4;
    int rows = 2;
    Vec2 cell{270, 230};
    // Runs every frame, so items added or removed later fall into place without a call. With the
    // default numbers the columns stand at x -405, -135, 135 and 405 and the rows at y 115 and
    // -115. Child 5 has r = 1 and c = 1 and lands at (-135, -115). A child beyond rows * columns
    // is not dropped but starts a further row below: child 8 gets y -345. columns is a divisor and
    // must not be 0.
    void update() override {
        const int n = go().childCount();
        for (int i = 0; i < n; ++i) {
            const int r = i / columns, c = i % columns;
            const float x = (c - (columns - 1) / 2.f) * cell.x;
            const float y = ((rows - 1) / 2.f - r) * cell.y;
            go().child(i)->localPosition = {x, y, 0};
        }
    }
};

// Shows the balance, read afresh every frame while shown.
class BalanceLabel : public eng::ComponentOf<BalanceLabel> {
public:
    // Polling spares every place that changes the coins from having to notify the label. The text
    // component must sit on the same object; without one nothing happens.
    void update() override {
        if (auto* t = go().getComponent<eng::Text>()) t->text = LocalizationManager::coins(UserPrefs::Coins());
    }
};

// Two lines of Hindi or Gujarati fit a tile only a little larger than the
// Latin size.
void tightScript(GameObject* label) {
    // A label without a LocalizedText is left as it is.
    if (auto* l = label->getComponent<LocalizedText>()) l->scriptSizeBonus = 4;
}

// A menu tile: an icon button with a caption under the icon, and room for
// a second line under the caption (a tile with two lines raises its icon).
eng::Button* tile(GameObject* parent, const std::string& name, eng::Sprite icon, const std::string& captionKey,
                  Vec3 pos, bool twoLines = false) {
    // The panel's own object carries the button, so callers hang the second line and further
    // components on the returned button's object.
    GameObject* g = kit::panel(parent, name, kTile, pos, tileColor(), Color::rgba8(240, 190, 60, 150), 20);
    auto* b = g->addComponent<eng::Button>();
    // Raising the icon to 22 and shrinking it to 38 makes it cover y 3 to 41, inside the tile's
    // half height of 44. The caption then moves up from -27 to -11 and the second line fits at
    // -31.
    const float iconY = twoLines ? 22 : 14, iconSize = twoLines ? 38 : 48;
    kit::picture(g, "Icon", std::move(icon), {iconSize, iconSize}, {0, iconY, 0}, Color::white(), false);
    GameObject* caption =
        text(g, "Caption", captionKey, {kTile.x - 8, 24}, {0, twoLines ? -11.f : -27.f, 0}, 16, Palette::gold());
    if (twoLines) tightScript(caption);
    return b;
}

// The second line of a two-line tile.
constexpr float kSecondLineY = -31;

// A watch-a-video button: a video icon and two captions, the offer while a
// video is ready and "no video" while none is.
RewardedVideoButton* videoButton(GameObject* parent, const std::string& name, Vec2 size, Vec3 pos, Color fill,
                                 int kind, const std::string& offerKey, const std::string& noneKey, int fontSize,
                                 float iconSize) {
    // The button gets no text of its own: its wording comes from the two children below, which
    // share one place so that either can stand in for the other.
    eng::Button* b = kit::button(parent, name, "", size, pos, fill, fontSize);
    // Worked from the left edge: a margin of 12, the icon, a gap of 8, the text, and 16 left over
    // on the right. For the wheel's button, 440 wide with an icon of 72, iconX is -220 + 36 + 12 =
    // -172, textW is 332 and the text's centre is -172 + 36 + 8 + 166 = 38.
    const float iconX = -size.x / 2 + iconSize / 2 + 12;
    kit::picture(&b->go(), "Icon", art::videoIcon(), {iconSize, iconSize}, {iconX, 0, 0}, Color::white(), false);
    const float textW = size.x - iconSize - 36;
    const Vec3 textPos{iconX + iconSize / 2 + 8 + textW / 2, 0, 0};
    GameObject* offer = text(&b->go(), "Offer", offerKey, {textW, size.y - 8}, textPos, fontSize);
    GameObject* none = text(&b->go(), "NoVideo", noneKey, {textW, size.y - 8}, textPos, fontSize,
                            Color::rgba8(255, 225, 225));
    for (GameObject* g : {offer, none}) kit::textOf(g)->wrap = true;
    auto* v = b->go().addComponent<RewardedVideoButton>();
    // The wheel's button passes 1 and the coin buttons pass 2, the same numbers by which
    // AdManager::ShowAd tells a free spin from coins.
    v->rewardKind = kind;
    v->readyCaption = offer;
    v->noVideoCaption = none;
    // Only the offer shows at first; without this line both captions would be drawn over each
    // other.
    none->setActive(false);
    b->onClick.addListener(v, &RewardedVideoButton::OnClick);
    return v;
}

// ---- the fortune wheel ----

GameObject* buildWheel(GameObject* canvas, FortuneWheelManager* wheel) {
    auto [root, panel] = modal(canvas, "WheelPanel", {1080, 670}, "wheel_title");
    // Moved from the place modal() gave it to the right half, because the disc takes the left: at
    // 460 wide and centred on 265, the title covers x 35 to 495.
    panel->findChild("Title")->localPosition = {265, 278, 0};
    panel->findChild("Title")->size = {460, 56};

    GameObject* circle = kit::picture(panel, "Circle", art::wheelDisc(), {kWheelDiameter, kWheelDiameter},
                                      kWheelCentre, Color::white(), false);
    // The labels hang under the disc and not under the panel, so whatever angle the disc is turned
    // to, the prizes turn with it.
    GameObject* labels = kit::node(circle, "Labels", {kWheelDiameter, kWheelDiameter});
    for (int i = 0; i < FortuneWheelManager::kSectors; ++i) {
        // Label i sits 30 * i degrees clockwise from the top, written along
        // the rim: the prize under the pointer reads upright.
        const float deg = 30.f * i, rad = deg * eng::kPi / 180.f;
        // Sine for x and cosine for y make the angle start at the top and run clockwise: label 0
        // is at (0, 176) and label 3, at 90 degrees, at (176, 0). The fixed step of 30 degrees
        // closes the circle with twelve sectors, so a different kSectors needs a different step
        // here.
        GameObject* l = kit::node(labels, "Label" + std::to_string(i), {110, 50},
                                  {kLabelRadius * std::sin(rad), kLabelRadius * std::cos(rad), 0});
        // Negative, because the position angle above runs clockwise while the rotation counts the
        // other way. It cancels out when the disc has turned this label up to the pointer.
        l->setLocalEulerAngles({0, 0, -deg});
        GameObject* t = plain(l, "Text", "0", {110, 50}, {}, 32, Palette::text(), eng::TextAlign::Center);
        kit::textOf(t)->font = eng::FontFace::LatinBold;
    }
    // The pointer's centre is at y -22 + 250 + 14 = 242. Being 96 high it reaches down to 194, and
    // so overlaps the disc's upper edge at 228 by 34 units.
    kit::picture(panel, "Pointer", art::wheelPointer(), {72, 96},
                 {kWheelCentre.x, kWheelCentre.y + kWheelDiameter / 2 + 14, 0}, Color::white(), false);

    GameObject* hint = text(panel, "Hint", "wheel_hint", {440, 60}, {265, 200, 0}, 20, Color::rgba8(200, 210, 225));
    kit::textOf(hint)->wrap = true;
    text(panel, "WonCaption", "wheel_won", {440, 40}, {265, 110, 0}, 24, Palette::text());
    kit::picture(panel, "Coin", art::coinIcon(), {56, 56}, {160, 40, 0}, Color::white(), false);
    GameObject* won = plain(panel, "RewardedCoinText", "0", {240, 70}, {300, 40, 0}, 56, Palette::gold(),
                            eng::TextAlign::Left);
    kit::textOf(won)->font = eng::FontFace::LatinBold;

    // Shares its centre with the video button built next, as the two are alternatives. Neither is
    // hidden here: both are handed to the manager below.
    eng::Button* spin = textButton(panel, "SpinButton", "wheel_spin", {320, 96}, {265, -120, 0}, Palette::gold(), 40);
    kit::textOf(&spin->go())->color = Palette::darkText();
    kit::textOf(&spin->go())->font = eng::FontFace::LatinBold;
    RewardedVideoButton* watch = videoButton(panel, "WatchVideoButton", {440, 104}, {265, -120, 0}, Palette::blue(), 1,
                                             "wheel_watch", "video_none", 22, 72);
    eng::Button* close = closeButton(panel);

    // The manager sits on another object, outside this panel, and gets its parts through these
    // fields. A new widget that it has to drive needs a field of its own and a line here.
    wheel->Spinner = root;
    wheel->Circle = circle;
    wheel->spinnButton = &spin->go();
    wheel->watchVideo = watch->gameObject();
    wheel->RewardedCoinText = won->getComponent<eng::Text>();
    wheel->closeButton = close;
    // The prizes come from the menu's catalogue, while the disc's labels are built from kSectors,
    // so the two have to agree in number and order.
    wheel->rewardAmout = wheelPrizes();
    spin->onClick.addListener(wheel, &FortuneWheelManager::TurnWheel);
    // The handler keeps a Ref and not the bare pointer: once the manager is gone, get() gives null
    // and the click does nothing. The other handlers in these panels follow the same pattern.
    Ref<FortuneWheelManager> w(wheel);
    // Closing goes through the manager, as opening does, instead of switching the panel off
    // directly as the chest and the shop do.
    onClick(close, [w] {
        if (auto* m = w.get()) m->ShowWheel(false);
    });
    return root;
}

// ---- the magic chest ----

GameObject* buildChest(GameObject* canvas, MagicChest* chest) {
    auto [root, panel] = modal(canvas, "ChestPanel", {1080, 620}, "chest_title");
    // The names tell the state and not the picture: a full chest is drawn open, an empty one
    // closed. The menu tile and the panel both start with the closed one.
    chest->chestFull = art::chestOpen();
    chest->chestEmpty = art::chestClosed();

    GameObject* picture = kit::picture(panel, "Chest", chest->chestEmpty, {250, 250}, {-280, 50, 0}, Color::white(), false);
    chest->chest = picture->getComponent<eng::Image>();
    // When full, the chest itself collects.
    GameObject* tapChest = kit::node(panel, "CollectWindowButton", {250, 250}, {-280, 50, 0});
    auto* tapImage = tapChest->addComponent<eng::Image>();
    tapImage->sprite = art::whitePixel();
    // Alpha 0 leaves the chest's picture visible through the tap area.
    tapImage->color = Color::rgba8(255, 255, 255, 0);
    auto* tap = tapChest->addComponent<eng::Button>();
    tap->onClick.addListener(chest, &MagicChest::OnCollectTreaure);
    // Hidden at the start together with the collect button further down. Both call the same
    // method, so they should be shown and hidden as a pair.
    tapChest->setActive(false);

    // Its text changes with the chest's state: only the font follows the language.
    GameObject* info = kit::label(panel, "Info", menutext::get("chest_info"), {460, 80}, {230, 160, 0}, 22,
                                  Palette::text());
    LocalizedText::attach(info, "");
    kit::textOf(info)->wrap = true;

    // The countdown, and in its place once full the collect button.
    GameObject* timer = kit::panel(panel, "TimerButon", {320, 110}, {230, 40, 0}, Color::rgba8(12, 22, 36, 240),
                                   Color::rgba8(240, 190, 60, 160), 18);
    text(timer, "Caption", "chest_next", {300, 34}, {0, 30, 0}, 20, Color::rgba8(200, 210, 225));
    GameObject* countdown = plain(timer, "text", "00:00", {300, 56}, {0, -14, 0}, 46, Palette::gold(),
                                  eng::TextAlign::Center);
    kit::textOf(countdown)->font = eng::FontFace::LatinBold;

    // Same place and size as the timer panel. It starts hidden, so a freshly built panel shows the
    // countdown.
    eng::Button* collect = kit::button(panel, "CollectButton", "", {320, 110}, {230, 40, 0}, Palette::green(), 24);
    text(&collect->go(), "Caption", "chest_collect_caption", {300, 34}, {0, 30, 0}, 22, Palette::text());
    kit::picture(&collect->go(), "Coin", art::coinIcon(), {44, 44}, {-62, -14, 0}, Color::white(), false);
    GameObject* amount = plain(&collect->go(), "text", "", {160, 56}, {40, -14, 0}, 44, Palette::text(),
                               eng::TextAlign::Center);
    kit::textOf(amount)->font = eng::FontFace::LatinBold;
    collect->onClick.addListener(chest, &MagicChest::OnCollectTreaure);
    collect->go().setActive(false);

    // The six steps of the ladder.
    GameObject* steps = kit::node(panel, "Steps", {1000, 140}, {0, -190, 0});
    // The steps are centred on the row: x runs from -405 to 405 in strides of 162, which leaves 14
    // units between panels 148 wide. All six span 958 of the row's 1000 units.
    for (int i = 0; i < 6; ++i) {
        GameObject* step = kit::panel(steps, "Step" + std::to_string(i), {148, 136}, {-405.f + 162.f * i, 0, 0},
                                      Color::white(), Color::rgba8(0, 0, 0, 60), 16);
        // Each step has a "Timer" and a "Coins" child, and each of those a child called "text".
        // These names repeat in every step, so a lookup has to start from the step itself.
        GameObject* t = kit::node(step, "Timer", {140, 40}, {0, 36, 0});
        plain(t, "text", "", {140, 40}, {}, 26, darkLabel(), eng::TextAlign::Center);
        kit::textOf(t->findChild("text"))->font = eng::FontFace::LatinBold;
        GameObject* c = kit::node(step, "Coins", {140, 44}, {0, -28, 0});
        kit::picture(c, "Coin", art::coinIcon(), {34, 34}, {-40, 0, 0}, Color::white(), false);
        plain(c, "text", "", {90, 40}, {18, 0, 0}, 28, Color::rgba8(150, 100, 10), eng::TextAlign::Center);
        // The order of the list is the order of the ladder: entry 0 is the leftmost step.
        chest->rewardsGameObj.push_back(step->ref());
    }

    // Centred on the chest's picture, so the coins fly out of it. If the picture moves, this and
    // the tap area have to move too.
    GameObject* burst = kit::node(panel, "CoinExplosion", {10, 10}, {-280, 50, 0});
    auto* particles = burst->addComponent<eng::ParticleBurst>();
    particles->sprite = art::coinIcon();
    particles->count = 30;

    eng::Button* close = closeButton(panel);
    Ref<GameObject> self(root);
    onClick(close, [self] {
        if (auto* p = self.get()) p->setActive(false);
    });

    chest->Panel = root;
    chest->infoText = info->getComponent<eng::Text>();
    chest->TimerButon = timer;
    chest->collectButton = &collect->go();
    chest->collectWindowButton = tapChest;
    chest->closeWindowButton = &close->go();
    chest->coinExplosion = burst;
    return root;
}

// ---- the theme shop ----

std::shared_ptr<GameObject> makeItemTemplate() {
    // The item fits the shop's grid cell of 270 x 230 with a gap of 14 across and 6 down; a larger
    // item would touch its neighbours.
    const Vec2 size{256, 224};
    // The returned pointer owns the template, and the shop keeps it in itemPrefab. Everything
    // below only borrows it through root.get().
    auto root = GameObject::createTemplate("ShopItem");
    root->size = size;
    auto* bg = root->addComponent<eng::Image>();
    // The picture is plain white, so bg->color alone decides the tone of the card.
    bg->sprite = art::roundedPanel(256, 224, {255, 255, 255, 255}, {0, 0, 0, 0}, 18);
    bg->color = Color::rgba8(14, 26, 42, 255);
    auto* button = root->addComponent<eng::Button>();
    auto* item = root->addComponent<ThemeItem>();
    button->onClick.addListener(item, &ThemeItem::OnClick);

    // First child: the frame that the highlight colours.
    kit::picture(root.get(), "Frame", art::frameRing(256, 224, 18, 6), size, {}, Color::white(), false);
    // Made without a picture, since the template stands for no particular theme; ItemImage is the
    // way to set one. At 170 high and centred on 18 it ends at y -67, just above the tag's upper
    // edge at -69.
    GameObject* preview = kit::picture(root.get(), "Preview", nullptr, {240, 170}, {0, 18, 0}, Color::white(), false);
    item->ItemImage = preview->getComponent<eng::Image>();

    // The price tag, the selected badge and the owned badge share the centre (0, -88). The tag is
    // left visible and the other two are hidden, so a new item shows exactly one of them. Code
    // that changes the state has to keep it that way.
    GameObject* tag = kit::panel(root.get(), "PriceTag", {160, 38}, {0, -88, 0}, Color::rgba8(0, 0, 0, 170),
                                 Color::rgba8(240, 190, 60, 200), 14);
    kit::picture(tag, "Coin", art::coinIcon(), {28, 28}, {-56, 0, 0}, Color::white(), false);
    plain(tag, "Price", "", {110, 34}, {14, 0, 0}, 24, Palette::gold(), eng::TextAlign::Center);
    item->PriceTag = tag;

    GameObject* badge = kit::panel(root.get(), "Selected", {170, 38}, {0, -88, 0}, Palette::green(),
                                   Color::rgba8(255, 255, 255, 120), 14);
    kit::picture(badge, "Check", art::checkMark(), {30, 30}, {-64, 0, 0}, Color::white(), false);
    text(badge, "Text", "shop_selected", {130, 34}, {14, 0, 0}, 20, Palette::text());
    badge->setActive(false);
    item->selectedBadge = badge;

    // The same place on an item that is the player's to choose.
    GameObject* owned = kit::panel(root.get(), "Owned", {170, 38}, {0, -88, 0}, Color::rgba8(0, 0, 0, 170),
                                   Color::rgba8(120, 200, 130, 200), 14);
    text(owned, "Text", "shop_owned", {160, 34}, {}, 20, Color::rgba8(170, 235, 180));
    owned->setActive(false);
    item->ownedBadge = owned;
    return root;
}

// Builds the purchase dialog under the shop's root and not under its panel, so it can cover the
// whole screen. The buy and the video button are alternatives that overlap on the left, at x -260
// to -20 and -270 to 30; cancel keeps 70 to 270 for itself.
GameObject* buildPurchasePopup(GameObject* shopRoot) {
    GameObject* root = kit::node(shopRoot, "BuyItemPopup", {eng::kDesignWidth, eng::kDesignHeight});
    // Added before the panel so that it lies beneath it and above the shop.
    kit::blocker(root, "Dim");
    GameObject* panel = kit::panel(root, "Panel", {660, 500}, {}, modalColor(), Color::rgba8(240, 190, 60, 160), 22);
    auto* m = root->addComponent<BuyItemManager>();
    text(panel, "Title", "buy_title", {600, 50}, {0, 205, 0}, 32, Palette::gold());
    GameObject* preview = kit::picture(panel, "Preview", nullptr, {240, 170}, {0, 85, 0}, Color::white(), false);
    kit::picture(panel, "Coin", art::coinIcon(), {40, 40}, {-60, -25, 0}, Color::white(), false);
    GameObject* price = plain(panel, "Price", "", {160, 50}, {30, -25, 0}, 38, Palette::gold(), eng::TextAlign::Center);
    kit::textOf(price)->font = eng::FontFace::LatinBold;
    // The trailing underscore is needed because short is a keyword.
    GameObject* short_ = text(panel, "NotEnough", "buy_not_enough", {580, 70}, {0, -106, 0}, 20,
                              Color::rgba8(255, 200, 190));
    kit::textOf(short_)->wrap = true;

    eng::Button* buy = textButton(panel, "BuyButton", "buy_button", {240, 70}, {-140, -190, 0}, Palette::green(), 28);
    buy->onClick.addListener(m, &BuyItemManager::BuyItem);
    RewardedVideoButton* watch = videoButton(panel, "WatchVideoButton", {300, 70}, {-120, -190, 0}, Palette::blue(), 2,
                                             "buy_watch", "video_none_short", 22, 52);
    // The button already has the listener that videoButton() attached. This one is added to it,
    // not put in its place, so a press reaches both the video button and the dialog.
    if (auto* b = watch->go().getComponent<eng::Button>()) b->onClick.addListener(m, &BuyItemManager::WatchVideoAd);
    eng::Button* cancel = textButton(panel, "CancelButton", "buy_cancel", {200, 70}, {170, -190, 0}, Palette::red(), 26);
    cancel->onClick.addListener(m, &BuyItemManager::Close);

    m->PurchaseItem = &buy->go();
    m->WatchVideo = watch->gameObject();
    m->preview = preview->getComponent<eng::Image>();
    m->priceText = price->getComponent<eng::Text>();
    m->notEnoughText = short_;
    // Hidden only after every field is set; the shop starts with no purchase pending.
    root->setActive(false);
    return root;
}

// Builds the shop with one content node and one tab per category. Only one content is active at a
// time, and the tabs do the switching themselves, without the ThemeManager.
GameObject* buildShop(GameObject* canvas) {
    auto [root, panel] = modal(canvas, "ShopPanel", {1200, 690}, "shop_title");
    // The balance, at the top left.
    kit::picture(panel, "Coin", art::coinIcon(), {40, 40}, {-520, 303, 0}, Color::white(), false);
    GameObject* coins = plain(panel, "Balance", "0", {200, 44}, {-390, 303, 0}, 30, Palette::gold());
    // Replaces the "0" above with the real balance once the label is updated.
    coins->addComponent<BalanceLabel>();

    auto* shop = panel->addComponent<ThemeManager>();
    shop->itemPrefab = makeItemTemplate();
    // One row ties together all that belongs to a category. list and field point into the
    // ThemeManager, so the loop below fills that component directly; the rows themselves are gone
    // when the function returns.
    struct Category {
        Enums::ThemeItem item;
        const char* key;
        const char* content;
        std::vector<Themes>* list;
        Ref<GameObject>* field;
    };
    // The row order is the order of the tabs from left to right, and the first row is the category
    // shown at the start.
    std::array<Category, 4> cats = {{
        {Enums::ThemeItem::CardFace, "shop_faces", "CardFaceContent", &shop->CardFaces, &shop->CardFaceContent},
        {Enums::ThemeItem::CardBack, "shop_backs", "CardBackContent", &shop->CardBack, &shop->CardBackContent},
        {Enums::ThemeItem::Background, "shop_backgrounds", "BackContent", &shop->Background, &shop->BackContent},
        {Enums::ThemeItem::Table, "shop_tables", "TableContent", &shop->Tables, &shop->TableContent},
    }};
    // Refs, because the tab handlers keep copies of these arrays long after this function has
    // returned.
    std::array<Ref<GameObject>, 4> contents;
    std::array<Ref<eng::Image>, 4> tabImages;
    for (size_t i = 0; i < cats.size(); ++i) {
        *cats[i].list = shopCatalogue(cats[i].item);
        // The height of 460 is exactly two grid rows of 230, and the width of 1120 leaves 40 units
        // around four columns of 270.
        GameObject* content = kit::node(panel, cats[i].content, {1120, 460}, {0, -58, 0});
        content->addComponent<GridLayout>();
        // Has to agree with the tab colours below, where index 0 is the gold one.
        content->setActive(i == 0);
        *cats[i].field = content;
        contents[i] = content;
    }
    std::array<eng::Button*, 4> tabs{};
    for (size_t i = 0; i < cats.size(); ++i) {
        // Tabs stand at x -435, -145, 145 and 435; being 270 wide they leave 20 units between
        // them.
        tabs[i] = textButton(panel, std::string("Tab_") + cats[i].content, cats[i].key, {270, 58},
                             {-435.f + 290.f * static_cast<float>(i), 232, 0},
                             i == 0 ? Palette::gold() : Palette::blue(), 22);
        tabImages[i] = tabs[i]->go().getComponent<eng::Image>();
    }
    // Every tab's handler sees all four tabs: the lists are complete before
    // the first handler takes its copy.
    for (size_t i = 0; i < tabs.size(); ++i) {
        // Sets the state of every tab instead of undoing the previous choice, so no current index
        // has to be remembered and a second press on the same tab changes nothing.
        onClick(tabs[i], [contents, tabImages, i] {
            for (size_t k = 0; k < contents.size(); ++k) {
                if (auto* c = contents[k].get()) c->setActive(k == i);
                if (auto* img = tabImages[k].get()) img->color = k == i ? Palette::gold() : Palette::blue();
            }
        });
    }
    // Built after the shop's panel, so that the dialog is drawn over it.
    shop->BuyItemPopup = buildPurchasePopup(root);

    Ref<GameObject> self(root);
    onClick(closeButton(panel), [self] {
        if (auto* p = self.get()) p->setActive(false);
    });
    return root;
}

// ---- the notice's way out ----

void addEarnCoinsButton(GameObject* notice) {
    // A null notice, or one without a "Panel" child, is left untouched. A missing "OK" only skips
    // the move, and the video button is still added.
    GameObject* panel = notice ? notice->findChild("Panel") : nullptr;
    if (!panel) return;
    if (GameObject* ok = panel->findChild("OK")) {
        // Moves OK aside for the new button: OK then covers x 95 to 255 and the video button -265
        // to 75, with 20 units between them.
        ok->localPosition = {175, -110, 0};
        ok->size = {160, 62};
    }
    videoButton(panel, "EarnCoinsButton", {340, 66}, {-95, -110, 0}, Palette::blue(), 2, "menu_earn_coins",
                "video_none", 18, 50);
}

}  // namespace

// Builds the managers first, because the builders wire widgets to them, then the menu's tiles,
// then the panels, so that the panels are drawn over the tiles. The notice is only extended and
// stays the caller's.
RewardPanels buildRewardPanels(GameObject* canvas, GameObject* notice) {
    RewardPanels out;
    // The managers get an object of their own beside the panels, so closing a panel does not
    // switch its manager off. The chest's countdown on the menu tile relies on that.
    GameObject* managers = kit::node(canvas, "RewardManagers", {0, 0});
    auto* wheel = managers->addComponent<FortuneWheelManager>();
    auto* chest = managers->addComponent<MagicChest>();

    // The menu's buttons, in the side columns next to the tables.
    out.buttons = kit::node(canvas, "RewardButtons", {eng::kDesignWidth, eng::kDesignHeight});
    eng::Button* wheelTile = tile(out.buttons, "WheelButton", art::wheelIcon(), "reward_wheel_button",
                                  {kColumnX, tileY(0), 0});
    eng::Button* chestTile = tile(out.buttons, "ChestButton", art::chestClosed(), "reward_chest_button",
                                  {kColumnX, tileY(1), 0}, true);
    GameObject* timer = plain(&chestTile->go(), "Timer", "", {kTile.x - 8, 24}, {0, kSecondLineY, 0}, 18,
                              Palette::text(), eng::TextAlign::Center);
    kit::textOf(timer)->font = eng::FontFace::LatinBold;
    // The name has to match the one tile() gives its picture, since the result is used without a
    // check.
    chest->menuChest = chestTile->go().findChild("Icon")->getComponent<eng::Image>();
    chest->menuTimerText = timer->getComponent<eng::Text>();
    eng::Button* shopTile = tile(out.buttons, "ShopButton", art::shopIcon(), "reward_shop_button", {kColumnX, tileY(3), 0});

    // The coins video: its second line says whether a video is there.
    eng::Button* videoPress = tile(out.buttons, "CoinsVideoButton", art::videoIcon(), "reward_video_button",
                                   {kColumnX, tileY(2), 0}, true);
    GameObject* videoTile = &videoPress->go();
    GameObject* offer = text(videoTile, "Offer", "video_coins_offer", {kTile.x - 8, 24}, {0, kSecondLineY, 0}, 15,
                             Palette::text());
    GameObject* none = text(videoTile, "NoVideo", "video_none_short", {kTile.x - 8, 24}, {0, kSecondLineY, 0}, 15,
                            Color::rgba8(255, 200, 200));
    tightScript(offer);
    tightScript(none);
    none->setActive(false);
    // Wired by hand in the same way as in videoButton(), because this one is a tile with its
    // captions on the second line.
    auto* video = videoTile->addComponent<RewardedVideoButton>();
    video->rewardKind = 2;
    video->readyCaption = offer;
    video->noVideoCaption = none;
    videoPress->onClick.addListener(video, &RewardedVideoButton::OnClick);

    out.wheel = buildWheel(canvas, wheel);
    out.chest = buildChest(canvas, chest);
    out.shop = buildShop(canvas);
    addEarnCoinsButton(notice);

    Ref<FortuneWheelManager> w(wheel);
    // Both calls go to the manager from one handler, so OnClickSpinner has finished before the
    // panel is shown.
    onClick(wheelTile, [w] {
        if (auto* m = w.get()) {
            m->OnClickSpinner();
            m->ShowWheel(true);
        }
    });
    Ref<GameObject> chestPanel(out.chest), shopPanel(out.shop);
    onClick(chestTile, [chestPanel] {
        if (auto* p = chestPanel.get()) p->setActive(true);
    });
    onClick(shopTile, [shopPanel] {
        if (auto* p = shopPanel.get()) p->setActive(true);
    });
    return out;
}

}  // namespace scenes
