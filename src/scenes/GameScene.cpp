#include "scenes/GameScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "art/Avatars.h"
#include "art/CardArt.h"
#include "art/RewardArt.h"
#include "art/TableArt.h"
#include "bots/Bot.h"
#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Options.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "human/AutoSeat.h"
#include "human/CardGroup.h"
#include "human/Draggable.h"
#include "human/DropZone.h"
#include "human/HandRow.h"
#include "human/KeyboardPlay.h"
#include "human/TableTools.h"
#include "human/User.h"
#include "lang/LocalizedText.h"
#include "motion/MoveObject.h"
#include "online/UserProfileManager.h"
#include "rewards/RoundAchievements.h"
#include "rewards/RoundRecorder.h"
#include "rules/TableConfig.h"
#include "ui/CardSpriteHolder.h"
#include "scenes/GameComforts.h"
#include "shell/AdManager.h"
#include "shell/RewardedVideoButton.h"
#include "shell/SceneController.h"
#include "shell/TableShell.h"
#include "shell/TurnPrompt.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/CardModel.h"
#include "table/Dealer.h"
#include "table/DiscardHistory.h"
#include "table/RandomPlayerManager.h"
#include "table/ScoreBoard.h"
#include "table/SetupScene.h"
#include "table/StateDump.h"
#include "table/Stock.h"
#include "table/Waste.h"
#include "ui/SceneKit.h"
#include "ui/SoundManager.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using kit::Palette;

namespace {

// ---- layout of the 1280 x 720 design space (origin at the centre, y up) ----
constexpr Vec2 kCardSize{90, 126};
constexpr float kGroupOverlap = -55;       // cards of a group overlap; the corner index stays visible
constexpr float kHandScale = 1.2f;        // the human's hand is drawn a little larger
constexpr Vec3 kHandPos{0, -228, 0};
constexpr Vec3 kStockPos{-110, 80, 0};
constexpr Vec3 kDiscardPos{110, 80, 0};
constexpr Vec3 kJokerShowPos{0, 80, 0};
constexpr Vec3 kJokerRestPos{-232, 80, 0};  // upright, left of the stock, in full view
constexpr Vec3 kPlayerPos{-555, -150, 0};
constexpr Vec3 kSpawnLeft{-545, 95, 0};
constexpr Vec3 kSpawnTop{0, 262, 0};
constexpr Vec3 kSpawnRight{545, 95, 0};
constexpr float kAddHereMinWidth = 84, kAddHereHeight = 36, kAddHereY = 90;

// Entry i of a picture list (entry 0 when i is out of range); only that
// picture gets drawn.
eng::Sprite pick(eng::Sprite (*entry)(int), int count, int i) {
    if (count <= 0) return nullptr;
    if (i < 0 || i >= count) i = 0;
    return entry(i);
}

eng::Text* textOn(GameObject* g) { return g ? g->getComponent<eng::Text>() : nullptr; }

// Writes the table's state when the table goes (the end of the run, or the
// next round's reload). Lives on the scene's first root, so everything else
// still stands when it runs.
class StateDumper : public eng::ComponentOf<StateDumper> {
public:
    std::string path;
    void onDestroy() override {
        if (!path.empty() && !tablestate::writeFile(path))
            std::fprintf(stderr, "rummy: the table state could not be written to '%s'\n", path.c_str());
    }
};

// Holds the screen saver off while a round is played: from the deal to the
// score board, and never once the table has gone.
class RoundKeepsScreenAwake : public eng::ComponentOf<RoundKeepsScreenAwake> {
public:
    eng::Ref<ScoreBoard> scoreBoard;
    void start() override {
        Dealer::OnCardDealt->subscribe(this, [] { eng::Engine::setKeepScreenAwake(true); });
        if (ScoreBoard* b = scoreBoard.get()) b->shown.subscribe(this, [] { eng::Engine::setKeepScreenAwake(false); });
    }
    void onDestroy() override { eng::Engine::setKeepScreenAwake(false); }
};

void localize(GameObject* g, const char* key) { localizeLabel(g, key); }

// A popup: a dimming layer, a panel, a message and a close button.
GameObject* popup(GameObject* parent, const std::string& name, const std::string& title, const std::string& message,
                  const char* titleKey, const char* messageKey) {
    GameObject* root = kit::node(parent, name, {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(root, "Dim");
    GameObject* box = kit::panel(root, "Panel", {560, 300}, {0, 0, 0}, Palette::panel());
    localize(kit::label(box, "Title", title, {520, 50}, {0, 100, 0}, 34, Palette::gold()), titleKey);
    GameObject* msg = kit::label(box, "Message", message, {500, 120}, {0, 15, 0}, 26, Palette::text());
    localize(msg, messageKey);
    if (auto* t = textOn(msg)) t->wrap = true;
    eng::Button* close = kit::button(box, "CloseButton", "OK", {180, 60}, {0, -95, 0}, Palette::green(), 28);
    localize(&close->go(), "game_ok");
    eng::Ref<GameObject> rootRef(root);
    close->onClick.addListener([rootRef] {
        if (GameObject* r = rootRef.get()) r->setActive(false);
    });
    return root;
}

// Too few coins for the next round at this table. The way on is the menu
// (a table of a smaller stake) or a rewarded video for coins; the close mark
// goes back to the board.
GameObject* notEnoughCoinsPopup(GameObject* parent) {
    constexpr float kW = 660, kH = 390;
    GameObject* root = kit::node(parent, "WarningPopup", {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(root, "Dim");
    GameObject* box = kit::panel(root, "Panel", {kW, kH}, {0, 0, 0}, Palette::panel());
    localize(kit::label(box, "Title", "Not enough coins", {460, 50}, {0, 145, 0}, 34, Palette::gold()),
             "game_not_enough_title");
    GameObject* msg = kit::label(box, "Message",
                                 "You need 80 times the stake in coins to play another round at this table.",
                                 {580, 150}, {0, 38, 0}, 26, Palette::text());
    localize(msg, "game_not_enough_text");
    if (auto* t = textOn(msg)) t->wrap = true;
    eng::Button* close =
        kit::button(box, "CloseButton", "X", {56, 56}, {kW / 2 - 40, kH / 2 - 40, 0}, Palette::red(), 26);

    // The rewarded video, as the menu's notice offers it: the offer while a
    // video is ready, "no video" while none is.
    const Vec2 kVideo{380, 72};
    eng::Button* video = kit::button(box, "EarnCoinsButton", "", kVideo, {-115, -130, 0}, Palette::blue());
    const float kIcon = 50, kIconX = -kVideo.x / 2 + kIcon / 2 + 12;
    kit::picture(&video->go(), "Icon", art::videoIcon(), {kIcon, kIcon}, {kIconX, 0, 0}, Color::white(), false);
    const Vec2 textSize{kVideo.x - kIcon - 36, kVideo.y - 8};
    const Vec3 textPos{kIconX + kIcon / 2 + 8 + textSize.x / 2, 0, 0};
    GameObject* offer =
        kit::label(&video->go(), "Offer", "Earn coins: watch a video (+500)", textSize, textPos, 20, Palette::text());
    GameObject* none =
        kit::label(&video->go(), "NoVideo", "No video available", textSize, textPos, 20, Color::rgba8(255, 225, 225));
    localize(offer, "menu_earn_coins");
    localize(none, "video_none");
    for (GameObject* g : {offer, none})
        if (auto* t = textOn(g)) t->wrap = true;
    none->setActive(false);
    auto* watch = video->go().addComponent<RewardedVideoButton>();
    watch->rewardKind = 2;
    watch->readyCaption = offer;
    watch->noVideoCaption = none;
    video->onClick.addListener(watch, &RewardedVideoButton::OnClick);

    eng::Button* menu = kit::button(box, "MenuButton", "Menu", {190, 64}, {205, -130, 0}, Palette::green(), 28);
    localize(&menu->go(), "game_go_menu");

    eng::Ref<GameObject> rootRef(root);
    close->onClick.addListener([rootRef] {
        if (GameObject* r = rootRef.get()) r->setActive(false);
    });
    menu->onClick.addListener([rootRef] {
        if (GameObject* r = rootRef.get()) r->setActive(false);
        if (!SceneController::LoadOnInstance(SceneController::MAINMENU))
            eng::SceneManager::loadScene(SceneController::MAINMENU);
    });
    return root;
}

// A round highlight drawn over a pile while it can be drawn from.
eng::Button* pileButton(GameObject* parent, const std::string& name, Vec3 pos, const std::string& caption) {
    eng::Button* b = kit::button(parent, name, "", {kCardSize.x + 14, kCardSize.y + 14}, pos,
                                 Color::rgba8(255, 215, 80, 70));
    localize(kit::label(&b->go(), "Text", caption, {120, 30}, {0, -86, 0}, 22, Palette::gold()),
             caption == "Draw" ? "game_draw" : "game_take");
    return b;
}

// The score board's line of the rounds played at this table in this
// sitting: at the top left, across from the stake.
eng::Text* sittingLine(ScoreBoard* board) {
    GameObject* panel = board ? board->scoreBoard.get() : nullptr;
    if (!panel) return nullptr;
    GameObject* g = kit::label(panel, "Sitting", "", {400, 40}, {-390, 300, 0}, 22, kit::Palette::text(),
                               eng::TextAlign::Left);
    if (!UserPrefs::Language().empty())
        if (auto* lt = LocalizedText::attach(g, "")) lt->scriptSizeBonus = 4;
    return kit::textOf(g);
}

}  // namespace

// ------------------------------------------------------------------ labels

LocalizedText* localizeLabel(GameObject* g, const char* key) {
    if (!g) return nullptr;
    const std::string language = UserPrefs::Language();
    if (language.empty()) return nullptr;
    GameObject* target = g->getComponent<eng::Text>() ? g : g->findChild("Text");
    // Applied at once too: a copy of a template (a new group's button, the
    // declare badge) then shows the player's language from its first frame.
    if (!target || !target->getComponent<eng::Text>()) return nullptr;
    LocalizedText* lt = LocalizedText::attach(target, key);
    if (lt) lt->setFonts(language);
    return lt;
}

// ------------------------------------------------------------------ templates

std::shared_ptr<GameObject> makeCardTemplate() {
    auto root = GameObject::createTemplate("Card");
    root->size = kCardSize;
    auto* card = root->addComponent<Card>();
    auto* button = root->addComponent<eng::Button>();
    button->onClick.addListener(card, &Card::OnClick);
    root->addComponent<Draggable>();

    GameObject* pic = GameObject::create("CardImage", root.get());
    pic->size = kCardSize;
    auto* img = pic->addComponent<eng::Image>();
    img->raycastTarget = true;
    card->card_image = img;

    GameObject* mark = GameObject::create("JokerMark", pic);
    mark->size = {26, 26};
    mark->localPosition = {-30, -12, 0};
    auto* mimg = mark->addComponent<eng::Image>();
    mimg->sprite = art::jokerMark();
    mimg->raycastTarget = false;  // a dragged card's mark must not hide the drop zone under it
    mark->setActive(false);
    card->jokerImage = mark;
    return root;
}

std::shared_ptr<GameObject> makeHumanGroupTemplate() {
    auto root = GameObject::createTemplate("CardGroup");
    root->size = kCardSize;
    auto* layout = root->addComponent<eng::HorizontalLayout>();
    layout->spacing = kGroupOverlap;
    layout->fitWidth = true;
    auto* group = root->addComponent<CardGroup>();
    root->addComponent<DropZone>();

    GameObject* stripe = kit::picture(root.get(), "Stripe", art::whitePixel(), {84, 8}, {0, -72, 0});
    stripe->ignoreLayout = true;
    group->stripe = stripe->getComponent<eng::Image>();

    GameObject* pts = kit::label(root.get(), "Points", "0", {80, 22}, {0, -88, 0}, 18, Palette::text());
    pts->ignoreLayout = true;
    group->pointsText = pts->getComponent<eng::Text>();

    // As wide as its caption in the player's language; the hand's row keeps
    // the buttons apart and clear of the raised cards.
    eng::Button* add = kit::button(root.get(), "AddHereButton", "Add here", {kAddHereMinWidth, kAddHereHeight},
                                   {0, kAddHereY, 0}, Palette::green(), 19);
    localize(&add->go(), "game_add_here");
    if (auto* lt = add->go().getComponentInChildren<LocalizedText>(true)) {
        lt->scriptSizeBonus = 3;  // narrow enough that a full hand's buttons stay on one line, apart
        lt->setFonts();
    }
    add->go().ignoreLayout = true;
    auto* fit = add->go().addComponent<eng::FitToText>();
    fit->caption = kit::textOf(&add->go());
    fit->padding = 12;
    fit->minWidth = kAddHereMinWidth;
    fit->maxWidth = 220;
    fit->redraw = [](Vec2 size) { return kit::panelSprite(size, Color::rgba8(255, 255, 255, 90), 16); };
    fit->fit();  // the template already fits its caption, and so does every copy from its first frame
    add->onClick.addListener(group, &CardGroup::OnAddHereClick);
    add->go().setActive(false);
    group->addHereButton = &add->go();
    return root;
}

std::shared_ptr<GameObject> makeBotSeatTemplate() {
    auto root = GameObject::createTemplate("Bot");
    root->size = {150, 150};
    auto* bot = root->addComponent<Bot>();

    GameObject* ring = kit::picture(root.get(), "TurnStatus", art::turnRing(), {132, 132}, {}, Color::white(), false);
    bot->turnStatus = ring;
    GameObject* avatar = kit::picture(root.get(), "Avatar", nullptr, {92, 92}, {}, Color::white(), false);
    bot->playerImage = avatar->getComponent<eng::Image>();
    kit::panel(root.get(), "NamePlate", {150, 34}, {0, -64, 0}, Palette::panel());
    GameObject* name = kit::label(root.get(), "Name", "", {144, 30}, {0, -64, 0}, 22, Palette::text());
    bot->playerNameText = name->getComponent<eng::Text>();
    bot->playerNameText->minFontSize = 14;
    GameObject* pts = kit::label(root.get(), "Points", "80", {120, 28}, {0, 64, 0}, 22, Palette::gold());
    bot->pointsText = pts->getComponent<eng::Text>();

    // The hidden hand: laid out like a hand, invisible and deaf to the pointer.
    GameObject* hand = kit::node(root.get(), "HandCard", {400, 126});
    auto* cg = hand->addComponent<eng::CanvasGroup>();
    cg->alpha = 0;
    cg->blocksRaycasts = false;
    cg->interactable = false;
    auto* layout = hand->addComponent<eng::HorizontalLayout>();
    layout->spacing = 5;
    hand->localScale = {0.5f, 0.5f, 0.5f};
    bot->handCard = hand;
    bot->groupPrefab = Bot::makeGroupTemplate();
    return root;
}

std::shared_ptr<GameObject> makeDeclareBadgeTemplate() {
    auto root = GameObject::createTemplate("DeclareBadge");
    root->size = {300, 100};
    auto* img = root->addComponent<eng::Image>();
    img->sprite = art::declareBadge();
    img->raycastTarget = false;
    GameObject* text = kit::label(root.get(), "Text", "DECLARE!", {200, 60}, {0, 3, 0}, 36, Palette::text());
    if (auto* t = text->getComponent<eng::Text>()) t->font = eng::FontFace::LatinBold;
    localize(text, "game_declare_badge");
    return root;
}

// ---------------------------------------------------------------------- scene

void buildGameScene(const rules::TableConfig& tableConfig) {
    // A table started straight away (--scene Game) on a fresh data folder
    // starts from the same first-launch profile as the menu.
    UserProfileManager::seedFirstLaunch();

    // The first root: it writes the requested state dump when the table goes.
    if (!dumpStatePath().empty()) {
        GameObject* dumper = GameObject::create("StateDump");
        dumper->addComponent<StateDumper>()->path = dumpStatePath();
    }

    auto cardPrefab = makeCardTemplate();

    // ---- managers (component order matters: names before the set-up) ----
    GameObject* holder = GameObject::create("CardSpriteHolder");
    holder->addComponent<CardSpriteHolder>();
    GameObject* managers = GameObject::create("GameManager");
    managers->addComponent<CardModel>();
    managers->addComponent<RandomPlayerManager>();
    auto* board = managers->addComponent<BoardManager>();
    auto* dealer = managers->addComponent<Dealer>();
    auto* stock = managers->addComponent<Stock>();
    auto* waste = managers->addComponent<Waste>();
    auto* setup = managers->addComponent<SetupScene>();
    GameObject::create("MoveObject")->addComponent<MoveObject>();
    SoundManager::create(nullptr);

    // ---- the canvas ----
    GameObject* canvas = kit::node(nullptr, "Canvas", {eng::kDesignWidth, eng::kDesignHeight});
    GameObject* bg = kit::picture(canvas, "Background",
                                  pick(art::background, art::backgroundCount(), UserPrefs::Background()),
                                  {eng::kDesignWidth, eng::kDesignHeight}, {}, Color::white(), false);
    bg->tag = "Background";
    GameObject* table = kit::picture(canvas, "Table", pick(art::table, art::tableCount(), UserPrefs::Tabel()),
                                     {static_cast<float>(art::kTableWidth), static_cast<float>(art::kTableHeight)},
                                     {0, 18, 0}, Color::white(), false);
    table->tag = "Table";

    // Top bar: the stake and the coins.
    GameObject* stakePlate = kit::panel(canvas, "StakePlate", {190, 46}, {-530, 326, 0}, Palette::panel());
    localize(kit::label(stakePlate, "Caption", "Stake", {70, 40}, {-50, 0, 0}, 20, Palette::text()), "game_stake");
    GameObject* stakeText = kit::label(stakePlate, "BetPoints", "", {110, 40}, {35, 0, 0}, 24, Palette::gold());
    GameObject* coinPlate = kit::panel(canvas, "CoinPlate", {200, 46}, {-320, 326, 0}, Palette::panel());
    kit::picture(coinPlate, "Coin", art::coinIcon(), {36, 36}, {-72, 0, 0}, Color::white(), false);
    GameObject* coinText = kit::label(coinPlate, "UserCoins", "", {140, 40}, {18, 0, 0}, 24, Palette::gold());
    // The amounts' words differ by language: a longer one is drawn smaller.
    kit::textOf(stakeText)->minFontSize = 16;
    kit::textOf(coinText)->minFontSize = 16;

    // Bot spawn points: left, top, right.
    GameObject* spawnLeft = kit::node(canvas, "SpawnLeft", {150, 150}, kSpawnLeft);
    GameObject* spawnTop = kit::node(canvas, "SpawnTop", {150, 150}, kSpawnTop);
    GameObject* spawnRight = kit::node(canvas, "SpawnRight", {150, 150}, kSpawnRight);

    // The wild joker indicator: the cut card, shown whole and upright beside
    // the stock under its caption, so that its rank and suit read at a glance.
    GameObject* jokerTrans = kit::node(canvas, "JokerTrans", kCardSize, kJokerRestPos);
    GameObject* jokerObj = GameObject::instantiate(*cardPrefab, canvas);
    jokerObj->name = "Joker";
    jokerObj->localPosition = kJokerShowPos;
    GameObject* jokerPlate = kit::panel(jokerObj, "CaptionPlate", {100, 30}, {0, 82, 0}, Palette::panel());
    localize(kit::label(jokerPlate, "Caption", "Joker", {96, 28}, {}, 20, Palette::gold()), "game_joker");
    Card* jokerCard = jokerObj->getComponent<Card>();
    jokerCard->setClickable(false);
    jokerCard->setDraggable(false);

    // The stock: a face-down picture with its counter.
    GameObject* stockPic = kit::picture(canvas, "Stock", nullptr, kCardSize, kStockPos);
    GameObject* counterPlate = kit::panel(stockPic, "CounterPlate", {54, 30}, {0, 82, 0}, Palette::panel());
    GameObject* counter = kit::label(counterPlate, "Counter", "", {54, 28}, {}, 20, Palette::text());
    eng::Button* stockButton = pileButton(canvas, "StockButton", kStockPos, "Draw");

    // The discard area holds the waste pile; its own picture is the drop target.
    GameObject* discard = kit::panel(canvas, "DiscardArea", {150, 180}, kDiscardPos, Color::rgba8(255, 255, 255, 40),
                                     Color::rgba8(255, 255, 255, 120), 14);
    discard->addComponent<DropZone>();
    GameObject* discardCaption =
        kit::label(discard, "Caption", "Discard", {150, 26}, {0, 104, 0}, 20, Color::rgba8(255, 255, 255, 200));
    localize(discardCaption, "game_discard");
    GameObject* wastePile = kit::node(discard, "WastePile", kCardSize, {0, 0, 0});
    eng::Button* wasteButton = pileButton(discard, "WasteButton", {0, 0, 0}, "Take");

    // ---- the human seat ----
    GameObject* player = kit::node(canvas, "Player", {150, 150}, kPlayerPos);
    auto* user = player->addComponent<User>();
    GameObject* ring = kit::picture(player, "TurnStatus", art::turnRing(), {136, 136}, {}, Color::white(), false);
    GameObject* avatar = kit::picture(player, "Avatar", nullptr, {96, 96}, {}, Color::white(), false);
    kit::panel(player, "NamePlate", {160, 34}, {0, -68, 0}, Palette::panel());
    GameObject* name = kit::label(player, "Name", "", {154, 30}, {0, -68, 0}, 22, Palette::text());
    kit::textOf(name)->minFontSize = 14;  // a long name fits its plate
    GameObject* pointsPlate = kit::panel(player, "PointsPlate", {150, 40}, {0, 76, 0}, Palette::panel());
    localize(kit::label(pointsPlate, "Caption", "Points", {80, 34}, {-26, 0, 0}, 20, Palette::text()), "game_points");
    GameObject* points = kit::label(pointsPlate, "Points", "80", {60, 34}, {42, 0, 0}, 26, Palette::gold());
    eng::Button* infoButton = kit::button(player, "MeldInfoButton", "i", {40, 40}, {98, 76, 0}, Palette::blue(), 24);

    // The meld information panel with its two check marks.
    // Left of the wild joker indicator, clear of it.
    GameObject* info = kit::panel(canvas, "MeldInfoPanel", {300, 100}, {-440, 4, 0}, Palette::panel());
    GameObject* pureCheck = kit::picture(info, "PureRunCheckbox", art::crossMark(), {36, 36}, {-120, 22, 0},
                                         Color::yellow(), false);
    localize(kit::label(info, "PureRunText", "Pure sequence", {230, 34}, {25, 22, 0}, 22, Palette::text(),
                        eng::TextAlign::Left),
             "game_pure_sequence");
    GameObject* runCheck = kit::picture(info, "SeconRunCheckbox", art::crossMark(), {36, 36}, {-120, -22, 0},
                                        Color::yellow(), false);
    localize(kit::label(info, "SeconRunText", "Two sequences", {230, 34}, {25, -22, 0}, 22, Palette::text(),
                        eng::TextAlign::Left),
             "game_two_sequences");

    // The hand: "HandCards" is a plain container (a dragged card rides on
    // it), "Hand" lays the groups out in a row.
    GameObject* handCards = kit::node(canvas, "HandCards", {1200, 200}, kHandPos);
    handCards->localScale = {kHandScale, kHandScale, 1};
    GameObject* hand = kit::node(handCards, "Hand", {1100, kCardSize.y});
    auto* handLayout = hand->addComponent<HandRow>();
    handLayout->spacing = 5;
    handLayout->buttonY = kAddHereY;
    handLayout->halfWidth = eng::kDesignWidth / 2 / kHandScale - 8;

    // The five buttons.
    eng::Button* groupButton = kit::button(canvas, "GroupButton", "Group", {150, 52}, {-90, -60, 0}, Palette::blue(), 26);
    eng::Button* discardButton =
        kit::button(canvas, "DiscardButton", "Discard", {150, 52}, {90, -60, 0}, Palette::red(), 26);
    eng::Button* declareButton =
        kit::button(canvas, "DeclareButton", "Declare", {170, 56}, {480, -66, 0}, Palette::gold(), 28);
    if (auto* t = kit::textOf(&declareButton->go())) t->color = Palette::darkText();
    localize(&groupButton->go(), "game_group");
    localize(&discardButton->go(), "game_discard");
    localize(&declareButton->go(), "game_declare");

    // What the table waits for: the human's draw, the discard, who declared.
    GameObject* promptHolder = kit::node(canvas, "TurnPromptHolder", {0, 0});
    GameObject* promptPlate = kit::panel(promptHolder, "TurnPrompt", {340, 76}, {-320, 230, 0}, Palette::panel(),
                                         Color::rgba8(240, 190, 60, 160), 18);
    GameObject* promptText = kit::label(promptPlate, "Text", "", {320, 70}, {}, 22, Palette::gold());
    kit::textOf(promptText)->wrap = true;
    promptPlate->setActive(false);
    auto* prompt = promptHolder->addComponent<TurnPrompt>();
    prompt->plate = promptPlate;
    prompt->label = kit::textOf(promptText);

    // Hint, Sort, the discard history and the drop.
    DiscardHistory* history = buildTableComforts(canvas, {user, waste, board, kStockPos, kDiscardPos});
    // The keyboard's way through the round, with its focus mark over the hand.
    GameObject* toolRow = canvas->findChild("TableTools");
    KeyboardPlay::buildInto(canvas, {user, toolRow ? toolRow->getComponent<TableTools>() : nullptr, history, stockPic,
                                     wastePile, handCards});

    // The card flights start here, above everything of the table.
    GameObject* deckNode = kit::node(canvas, "Deck", kCardSize, kStockPos);

    // The score board (hidden until the round ends).
    ScoreBoard* scoreBoard = ScoreBoard::buildInto(canvas);
    RoundAchievements::listenTo(scoreBoard);
    if (RoundRecorder* recorder = RoundRecorder::listenTo(scoreBoard)) recorder->sittingLine = sittingLine(scoreBoard);
    if (history) history->scoreBoard = scoreBoard;
    managers->addComponent<RoundKeepsScreenAwake>()->scoreBoard = scoreBoard;

    // Popups, above everything.
    GameObject* warning = notEnoughCoinsPopup(canvas);
    GameObject* rateUs = popup(canvas, "RateUsPopup", "Enjoying the game?", "Please rate us in the store!",
                               "game_rate_title", "game_rate_text");
    {
        // The rate-us prompt leads to the store page; "OK" becomes "Later".
        GameObject* box = rateUs->findChild("Panel");
        GameObject* later = box->findChild("CloseButton");
        later->localPosition = {110, -95, 0};
        kit::setText(later, "Later");
        localize(later, "game_later");
        eng::Button* rate = kit::button(box, "RateButton", "Rate Us", {180, 60}, {-110, -95, 0}, Palette::gold(), 28);
        if (auto* t = kit::textOf(&rate->go())) t->color = Palette::darkText();
        localize(&rate->go(), "game_rate_now");
        eng::Ref<GameObject> rootRef(rateUs);
        rate->onClick.addListener([rootRef] {
            if (AdManager::instance) AdManager::instance->RateUs();
            if (GameObject* r = rootRef.get()) r->setActive(false);
        });
    }

    // ---- wiring ----
    cardPrefab->name = "Card";
    dealer->cardPrefab = cardPrefab;
    dealer->deckTransform = deckNode;
    dealer->cardsCounter = textOn(counter);
    dealer->joker = jokerCard;
    dealer->jokerTrans = jokerTrans;
    stock->stock = stockPic;
    waste->wastePileTransform = wastePile;

    board->table = tableConfig;
    board->Players = {player->ref()};
    board->betPointsText = textOn(stakeText);
    board->userCoinsText = textOn(coinText);
    board->declarePrefab = makeDeclareBadgeTemplate();
    board->rateUsPopup = rateUs;
    board->warningPopup = warning;
    board->discardTransform = discard;

    setup->spawnPoints = {spawnLeft->ref(), spawnTop->ref(), spawnRight->ref()};
    setup->BotPrefab = makeBotSeatTemplate();

    user->handCard = hand;
    user->groupPrefab = makeHumanGroupTemplate();
    user->turnStatus = ring;
    user->newCardButton = &stockButton->go();
    user->faceupCardButton = &wasteButton->go();
    user->GroupCardButton = &groupButton->go();
    user->discardCardButton = &discardButton->go();
    user->declareButton = &declareButton->go();
    user->pointsText = textOn(points);
    user->userName = textOn(name);
    user->playerImage = avatar->getComponent<eng::Image>();
    user->winnerPlayerImage = avatar->getComponent<eng::Image>();
    user->meldInfoPanel = info;
    user->pureRunCheckbox = pureCheck;
    user->seconRunCheckbox = runCheck;
    user->checkMetSprite = art::checkMark();
    user->checkUnmetSprite = art::crossMark();
    user->dropAllowed = UserPrefs::DropAllowed() != 0;

    // A click on any card made from the template reaches the human's seat.
    if (Card* c = cardPrefab->getComponent<Card>()) c->OnCardClicked.addListener(user, &User::OnCardClicked);
    jokerCard->OnCardClicked.addListener(user, &User::OnCardClicked);
    stockButton->onClick.addListener(user, &User::OnDrawFromStockPile);
    wasteButton->onClick.addListener(user, &User::OnDrawFromWastePile);
    groupButton->onClick.addListener(user, &User::OnGroupCards);
    discardButton->onClick.addListener(user, &User::OnDiscardCard);
    declareButton->onClick.addListener(user, &User::OnDeclared);
    infoButton->onClick.addListener(user, &User::ShowMeldInfo);

    // The scene loader, adverts and the in-game settings panel with its exit.
    if (gameSceneWithShell()) shell::buildTableShell(canvas);
    if (autoPlayHumanSeat()) managers->addComponent<AutoSeat>();
}

// ------------------------------------------------------------------- options

rules::TableConfig tableOf(const std::any& argument) {
    if (const auto* t = std::any_cast<rules::TableConfig>(&argument)) return *t;
    return {};
}

namespace {

// The table the command line asks the start scene for.
rules::TableConfig& startTable(app::AppOptions& o) {
    if (!std::any_cast<rules::TableConfig>(&o.sceneArgument)) o.sceneArgument = rules::TableConfig{};
    return *std::any_cast<rules::TableConfig>(&o.sceneArgument);
}

}  // namespace

void registerGameScene() {
    eng::SceneManager::registerScene("Game", [] { buildGameScene(tableOf(eng::SceneManager::loadArgument())); });

    app::registerOption({"--seats", true, "N", "seats at the Game table, the human included (1-4)",
                         [](const std::string& v, app::AppOptions& o) -> std::string {
                             if (v.size() == 1 && v[0] >= '1' && v[0] <= '4') {
                                 startTable(o).seats = v[0] - '0';
                                 return "";
                             }
                             return "--seats takes a number of seats from 1 to 4, not '" + v + "'";
                         }});
    app::registerOption({"--stake", true, "P", "coins per point at the Game table (1 or more)",
                         [](const std::string& v, app::AppOptions& o) -> std::string {
                             int p = 0;
                             bool ok = !v.empty() && v.size() <= 9 &&
                                       std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
                             if (ok) p = std::stoi(v);
                             if (!ok || p < 1) return "--stake takes a whole number of coins of 1 or more, not '" + v + "'";
                             startTable(o).stake = p;
                             return "";
                         }});
    app::registerOption({"--auto-play", false, "", "the computer plays your seat too (demonstrations, smoke tests)",
                         [](const std::string&, app::AppOptions&) -> std::string {
                             autoPlayHumanSeat() = true;
                             return "";
                         }});
    app::registerOption({"--dump-state", true, "FILE", "write the Game table's state as JSON at the end of the run",
                         [](const std::string& v, app::AppOptions&) -> std::string {
                             if (v.empty()) return "--dump-state needs a file name";
                             // Refuse a place that cannot be written now rather than after the
                             // run; the file itself is written only at the end.
                             if (std::string why = app::outputFileProblem(v); !why.empty())
                                 return "--dump-state " + v + ": " + why;
                             dumpStatePath() = v;
                             return "";
                         }});
}

}  // namespace scenes
