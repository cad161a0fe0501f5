// The "MainMenu" scene: the profile strip, the table choice with its stakes,
// preset tables, the coin sources and the shop (RewardPanels), the profile,
// achievements and daily-quest panels, settings,
// how-to-play, the first-launch language chooser and the cross-promotion
// pop-up, laid out for a landscape phone in the 1280 x 720 design space
// (origin at the centre, y up).
#include "scenes/MainMenuScene.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "art/Avatars.h"
#include "art/TableArt.h"
#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "motion/AnimationManager.h"
#include "online/MediaSelector.h"
#include "online/UserDP.h"
#include "online/UserProfileManager.h"
#include "rewards/AchievemetItem.h"
#include "rewards/CustomeTable.h"
#include "rewards/CustomeTableItem.h"
#include "rewards/DailyQuest.h"
#include "rewards/MenuBehavior.h"
#include "rewards/RoundRecorder.h"
#include "scenes/MenuCatalogue.h"
#include "scenes/MenuOnline.h"
#include "scenes/MenuStatistics.h"
#include "scenes/MenuWidgets.h"
#include "scenes/RewardPanels.h"
#include "shell/AdManager.h"
#include "shell/HowToPlay.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/SaveNotice.h"
#include "shell/SaveTogether.h"
#include "shell/SceneController.h"
#include "shell/Settings.h"
#include "ui/KeyFocus.h"
#include "ui/MenuText.h"
#include "ui/SceneKit.h"
#include "ui/SoundManager.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using eng::Ref;
using eng::Vec2;
using eng::Vec3;
using kit::Palette;

namespace {

// ---- layout ----
constexpr float kStripY = 312;
// The Tables node is 320 high, so at 56 it spans y -104 to 216. That leaves 48 units below the
// strip, which ends at 264, and 26 above the preset area, which starts at -130. Changing one of
// these heights means checking its neighbours.
constexpr float kTablesY = 56;
// Distance between card centres. With cards 300 wide the gap is 40, and the three cards span x
// -490 to 490.
constexpr float kTableCardX = 340;
constexpr Vec2 kTableCard{300, 296};
// The preset area is 220 high, so it ends at y -350, 10 units above the bottom edge of the
// 720-high design.
constexpr float kPresetsY = -240;

Color stripColor() { return Color::rgba8(12, 22, 36, 215); }
Color cardColor() { return Color::rgba8(20, 34, 54, 225); }
// ---- pieces of the scene ----

struct Built {
    GameObject* canvas = nullptr;
    // The builders below write through these pointers without checking them, so buildMainMenuScene
    // has to set menu, stakes, profile and dp before it calls a builder that uses them. Click
    // handlers outlive this struct, which is why they capture a Ref of their own instead of a
    // Built.
    MenuBehavior* menu = nullptr;
    CustomeTable* stakes = nullptr;
    UserProfileManager* profile = nullptr;
    UserDP* dp = nullptr;
};

// Puts the player's picture, name and balance, the title and the buttons that open the panels on
// the top strip. The panels come in as references, so they have to be built before this runs. The
// picture, name and coin widgets are handed to the profile manager through b.profile.
void buildStrip(Built& b, GameObject* canvas, Ref<GameObject> profilePanel, Ref<GameObject> achievements,
                Ref<GameObject> quests, Settings* settings, Ref<GameObject> howToPlay) {
    GameObject* strip = kit::picture(canvas, "ProfileStrip", art::whitePixel(), {eng::kDesignWidth, 96},
                                     {0, kStripY, 0}, stripColor(), true);

    // The frame is 84 across and the picture on it 76, which leaves a gold ring 4 units wide.
    GameObject* avatarFrame = kit::picture(strip, "AvatarFrame", art::circle(84, {255, 255, 255, 255}), {84, 84},
                                           {-590, 0, 0}, Palette::gold(), false);
    GameObject* avatar = kit::picture(avatarFrame, "Avatar", art::avatars()[0], {76, 76}, {}, Color::white());
    auto* avatarButton = avatar->addComponent<eng::Button>();
    // The panel is looked up again at the moment of the click. If the reference has become empty,
    // the click does nothing. The other handlers in this scene follow the same pattern.
    onClick(avatarButton, [profilePanel] {
        if (auto* p = profilePanel.get()) p->setActive(true);
    });
    b.profile->mainCanvas_myProfile_image = avatar->getComponent<eng::Image>();

    // A long name is drawn smaller, then cut short: it never reaches the title.
    GameObject* name = plain(strip, "UserName", "Guest", {260, 40}, {-405, 18, 0}, 28, Palette::text());
    name->getComponent<eng::Text>()->font = eng::FontFace::LatinBold;
    name->getComponent<eng::Text>()->minFontSize = 18;
    b.profile->mainCanvas_userName_text = name->getComponent<eng::Text>();
    kit::picture(strip, "CoinIcon", art::coinIcon(), {30, 30}, {-520, -20, 0}, Color::white(), false);
    GameObject* coins = plain(strip, "Coins", "0", {220, 34}, {-390, -20, 0}, 26, Palette::gold());
    b.profile->mainCanvas_totalCoins_text = coins->getComponent<eng::Text>();

    text(strip, "Title", "menu_title", {300, 60}, {-110, 0, 0}, 36, Palette::gold());

    // The button gets no caption of its own, because a centred one would run under the icon. In
    // the 220-wide button the icon covers x -102 to -62, and the separate Text child, shifted
    // right by 22, covers -61 to 105.
    eng::Button* ach = kit::button(strip, "AchievementsButton", "", {220, 64}, {160, 0, 0}, Palette::blue(), 22);
    kit::picture(&ach->go(), "Icon", art::trophyIcon(), {40, 40}, {-82, 0, 0}, Color::white(), false);
    text(&ach->go(), "Text", "menu_achievements", {166, 60}, {22, 0, 0}, 19);
    onClick(ach, [achievements] {
        if (auto* a = achievements.get()) a->setActive(true);
    });

    eng::Button* daily = kit::button(strip, "DailyQuestsButton", "", {220, 64}, {390, 0, 0}, Palette::green(), 22);
    kit::picture(&daily->go(), "Icon", art::coinIcon(), {36, 36}, {-82, 0, 0}, Color::white(), false);
    text(&daily->go(), "Text", "menu_daily_quests", {166, 60}, {22, 0, 0}, 19);
    onClick(daily, [quests] {
        if (auto* q = quests.get()) q->setActive(true);
    });

    eng::Button* help = kit::button(strip, "HowToPlayButton", "?", {60, 60}, {538, 0, 0}, Palette::blue(), 34);
    onClick(help, [howToPlay] {
        if (auto* h = howToPlay.get()) h->setActive(true);
    });
    eng::Button* gear = kit::iconButton(strip, "SettingsButton", art::gearIcon(), {60, 60}, {608, 0, 0});
    // Settings is held as a component and opened through TogglePanel, unlike the panels above,
    // which are plain objects switched on with setActive.
    Ref<Settings> s(settings);
    onClick(gear, [s] {
        if (auto* p = s.get()) p->TogglePanel(true);
    });
}

// Builds the cards for two, three and four players. Each card shows its seats and its stake with
// lower and raise buttons, and has a play button. The stake amounts are kept by CustomeTable; the
// cards hand it their labels and pass the clicks on.
void buildTables(Built& b, GameObject* canvas) {
    GameObject* tables = kit::node(canvas, "Tables", {1280, 320}, {0, kTablesY, 0});
    // Addresses of the label fields in CustomeTable, in card order, so the loop can fill them by
    // index: card 0 fills twoPlayerPointText, card 2 fourPlayerPointText.
    std::array<eng::Ref<eng::Text>*, 3> stakeLabels = {&b.stakes->twoPlayerPointText,
                                                      &b.stakes->threePlayerPointText,
                                                      &b.stakes->fourPlayerPointText};
    Ref<CustomeTable> stakes(b.stakes);
    Ref<MenuBehavior> menu(b.menu);
    auto avatars = art::avatars();
    for (int i = 0; i < 3; ++i) {
        // The card index and the seat count differ by two, and both are used below: texts and
        // object names take the seat count, the click handlers take the index.
        const int seats = i + 2;
        GameObject* card = kit::panel(tables, "Table" + std::to_string(seats), kTableCard,
                                      {(i - 1) * kTableCardX, 0, 0}, cardColor(), Color::rgba8(240, 190, 60, 150), 20);
        LocalizedText::attachCount(plain(card, "Title", "", {280, 44}, {0, 116, 0}, 30, Palette::gold()),
                                   "menu_players", seats);
        // One small picture per seat.
        GameObject* seatsRow = kit::node(card, "Seats", {280, 48}, {0, 66, 0});
        for (int s = 0; s < seats; ++s) {
            // Centres the row whatever the seat count, with 52 units from one picture to the next.
            // Two seats stand at -26 and 26; four stand at -78, -26, 26 and 78.
            const float x = (s - (seats - 1) / 2.f) * 52;
            // The last seat shows picture 0, the same one the profile strip starts with. The
            // others draw from picture 4 onward, starting three further on for each card: the
            // four-seat card takes offsets 6, 7 and 8, wrapped to the number available. The list
            // must therefore hold more than four pictures, or the modulo has no valid divisor.
            eng::Sprite pic = s == seats - 1 ? avatars[0] : avatars[4 + static_cast<size_t>(s + i * 3) % (avatars.size() - 4)];
            kit::picture(seatsRow, "Seat" + std::to_string(s), pic, {44, 44}, {x, 0, 0}, Color::white(), false);
        }
        text(card, "StakeCaption", "menu_stake", {280, 32}, {0, 18, 0}, 20, Color::rgba8(200, 210, 225));
        eng::Button* lower = kit::button(card, "Lower", "-", {60, 56}, {-104, -32, 0}, Palette::red(), 34);
        eng::Button* raise = kit::button(card, "Raise", "+", {60, 56}, {104, -32, 0}, Palette::green(), 34);
        // The 10 is just the text the label is created with. The label is then stored in the
        // matching CustomeTable field.
        GameObject* stake = plain(card, "Stake", CustomeTable::stakeText(10), {150, 44}, {0, -32, 0}, 30,
                                  Palette::gold(), eng::TextAlign::Center);
        *stakeLabels[static_cast<size_t>(i)] = stake->getComponent<eng::Text>();
        // Shared by both stake buttons: lowering and raising go through the same Incr method and
        // differ in the value passed. The index is captured by value because the loop variable is
        // gone by the time of a click.
        auto step = [stakes, i](int value) {
            CustomeTable* t = stakes.get();
            if (!t) return;
            if (i == 0) t->IncrTwoPlayerPoints(value);
            if (i == 1) t->IncrThreePlayerPoints(value);
            if (i == 2) t->IncrFourPlayerPoints(value);
        };
        onClick(lower, [step] { step(kStakeSteps.lower); });
        onClick(raise, [step] { step(kStakeSteps.raise); });
        eng::Button* play = textButton(card, "Play", "menu_play", {210, 62}, {0, -104, 0}, Palette::green(), 28);
        // MenuBehavior receives the zero-based card index, not the number of players: 0 for the
        // two-player table, 2 for the four-player one.
        onClick(play, [menu, i] {
            if (auto* m = menu.get()) m->OnClick(i);
        });
    }
}

// Builds the row of preset tables: a table-size choice on the left and three buttons with fixed
// points. The size is stored through CustomeTable, apart from the stakes on the cards above.
void buildPresets(Built& b, GameObject* canvas) {
    GameObject* area = kit::panel(canvas, "QuickTables", {1240, 220}, {0, kPresetsY, 0}, Color::rgba8(12, 22, 36, 200),
                                  Color::rgba8(255, 255, 255, 50), 20);
    text(area, "Caption", "menu_quick_tables", {300, 36}, {-470, 80, 0}, 24, Palette::gold());
    // Table size for the preset tables: three toggles, one of them on.
    std::array<Ref<eng::Toggle>, 3> toggles;
    // The starting state comes from the static CustomeTable::player, so a size chosen earlier in
    // the run shows again when the menu is rebuilt. With player at 3, the middle toggle starts on.
    for (int i = 0; i < 3; ++i) {
        eng::Toggle* t = kit::toggle(area, "Size" + std::to_string(i + 2), "", {-470, 30.f - 54.f * i, 0},
                                     CustomeTable::player == i + 2);
        if (auto* caption = t->go().findChild("Label")) LocalizedText::attachCount(caption, "menu_players", i + 2);
        toggles[static_cast<size_t>(i)] = t;
    }
    Ref<CustomeTable> stakes(b.stakes);
    // A second loop is needed because each handler copies the whole toggles array. Attached in the
    // first loop, the handler of the first toggle would hold empty references to the two after it
    // and could not switch them off.
    for (int i = 0; i < 3; ++i) {
        eng::Toggle* t = toggles[static_cast<size_t>(i)].get();
        t->onValueChanged.push_back([toggles, stakes, i](bool on) {
            eng::Toggle* self = toggles[static_cast<size_t>(i)].get();
            if (!on) {
                // One size is always chosen: switching the chosen one off keeps it.
                if (self) self->setIsOn(true, false);
                // Returning here leaves the stored size as it was, since the choice has not
                // changed.
                return;
            }
            // The false passed to setIsOn has to keep the listeners quiet. An off notice from
            // these toggles would enter the branch above and switch them straight back on.
            // Example: with size 2 on, clicking size 4 clears toggles 0 and 1 silently, then
            // reports 4 below.
            for (int k = 0; k < 3; ++k)
                if (k != i)
                    if (auto* other = toggles[static_cast<size_t>(k)].get()) other->setIsOn(false, false);
            if (auto* c = stakes.get()) c->OnTogggleChange(i + 2);
        });
    }

    // One preset button. The name goes into the object's name and is not shown; the key picks the
    // translated title.
    struct Preset {
        const char* name;
        const char* key;
        int points;
        Color color;
    };
    const Preset presets[] = {{"Beginner", "menu_beginner", 10, Color::rgba8(46, 140, 90)},
                              {"Pro", "menu_pro", 100, Color::rgba8(52, 100, 190)},
                              {"HighRoller", "menu_high_roller", 1000, Color::rgba8(150, 60, 150)}};
    for (int i = 0; i < 3; ++i) {
        const Preset& p = presets[i];
        // Buttons 290 wide stand 300 apart, at x -130, 170 and 470. The last one ends at 615, just
        // inside the 1240-wide area, whose half width is 620.
        eng::Button* button =
            kit::button(area, std::string("Preset") + p.name, "", {290, 188}, {-130.f + 300.f * i, 0, 0}, p.color, 24);
        // The item sits on the button's own object and gets its points, its text prefixes and the
        // three labels here. The points and minimum-coins labels are created blank, as this
        // builder has no text for them.
        auto* item = button->go().addComponent<CustomeTableItem>();
        item->title = menutext::get(p.key);
        item->points = p.points;
        item->pointsPrefix = menutext::get("menu_points_prefix");
        item->minChipsPrefix = menutext::get("menu_min_chips_prefix");
        GameObject* title = kit::label(&button->go(), "Title", item->title, {270, 50}, {0, 50, 0}, 28, Palette::text());
        LocalizedText::attach(title, p.key);
        GameObject* points = kit::label(&button->go(), "Points", "", {270, 40}, {0, -2, 0}, 19, Palette::text());
        LocalizedText::attach(points, "");
        GameObject* minCoins = kit::label(&button->go(), "MinCoins", "", {270, 40}, {0, -48, 0}, 18, Palette::gold());
        LocalizedText::attach(minCoins, "");
        item->titleText = title->getComponent<eng::Text>();
        item->pointsText = points->getComponent<eng::Text>();
        item->minCoinsText = minCoins->getComponent<eng::Text>();
        button->onClick.addListener(item, &CustomeTableItem::OnSelectClick);
    }
}

// One message box used from two places: buildMainMenuScene gives the returned root to MenuBehavior
// and to the reward panels. OK merely deactivates it, so the same box can be shown again.
GameObject* buildNotice(GameObject* canvas) {
    auto [root, panel] = modal(canvas, "Notice", {600, 330}, "menu_notice_title");
    GameObject* body = text(panel, "Text", "menu_notice_text", {520, 140}, {0, 20, 0}, 24, Palette::text());
    // Without wrapping, a longer translation would run past the 520-wide text box.
    body->getComponent<eng::Text>()->wrap = true;
    eng::Button* ok = textButton(panel, "OK", "menu_ok", {200, 62}, {0, -110, 0}, Palette::green(), 26);
    Ref<GameObject> self(root);
    onClick(ok, [self] {
        if (auto* n = self.get()) n->setActive(false);
    });
    return root;
}

// Shown once a run when the saved game cannot be written.
void buildUnsavedNotice(GameObject* canvas) {
    // Room for four lines of Hindi or Gujarati between the title and the button.
    auto [root, panel] = modal(canvas, "UnsavedNotice", {700, 430}, "menu_unsaved_title");
    GameObject* body = text(panel, "Text", "menu_unsaved_text", {620, 210}, {0, 4, 0}, 24, Palette::text());
    body->getComponent<eng::Text>()->wrap = true;
    eng::Button* ok = textButton(panel, "OK", "menu_ok", {200, 62}, {0, -160, 0}, Palette::green(), 26);
    Ref<GameObject> self(root);
    onClick(ok, [self] {
        if (auto* n = self.get()) n->setActive(false);
    });
    // The component goes on the canvas, not on the panel it shows, so that it stays active while
    // the panel is hidden.
    canvas->addComponent<SaveNotice>()->panel = root;
}

// Builds the profile panel and fills the widget fields of UserProfileManager and UserDP, so both
// must exist already. The statistics button is left without a handler; buildMainMenuScene finds it
// by its name and connects it.
GameObject* buildProfilePanel(Built& b, GameObject* canvas) {
    auto [root, panel] = modal(canvas, "ProfilePanel", {920, 580}, "menu_profile");
    Ref<GameObject> self(root);
    onClick(closeButton(panel), [self] {
        if (auto* p = self.get()) p->setActive(false);
    });
    b.profile->userProfile = root;

    GameObject* frame = kit::picture(panel, "PictureFrame", art::circle(172, {255, 255, 255, 255}), {172, 172},
                                     {-300, 110, 0}, Palette::gold(), false);
    GameObject* picture = kit::picture(frame, "Picture", art::avatars()[0], {160, 160}, {}, Color::white(), false);
    b.profile->myProfileImage = picture->getComponent<eng::Image>();

    // Name, with its editor in the same place.
    GameObject* name = plain(panel, "Name", "Guest", {330, 48}, {-20, 170, 0}, 32, Palette::text());
    name->getComponent<eng::Text>()->font = eng::FontFace::LatinBold;
    name->getComponent<eng::Text>()->minFontSize = 20;
    b.profile->nameText = name->getComponent<eng::Text>();
    // The editor covers the name label at the same position, so it starts hidden further down and
    // appears when an edit begins.
    eng::InputField* input = kit::inputField(panel, "NameInput", {330, 54}, {-20, 170, 0}, 28);
    input->characterLimit = UserPrefs::kNameCharacterLimit;
    // Said, not cut silently: a character past the limit shows this line.
    GameObject* tooLong = text(panel, "NameTooLong", "menu_name_too_long", {600, 26}, {-20, 214, 0}, 18,
                               Color::rgba8(255, 150, 120), eng::TextAlign::Center);
    if (auto* lt = tooLong->getComponent<LocalizedText>()) lt->scriptSizeBonus = 4;
    tooLong->setActive(false);
    // The input field itself shows this line when the limit is hit, which is why it is built first
    // and starts hidden.
    input->limitNotice = tooLong;
    input->go().setActive(false);
    b.profile->nameInput = &input->go();
    Ref<UserProfileManager> profile(b.profile);
    // Edit and Save occupy the same spot, so one of the two has to be hidden at a time. Save
    // starts hidden; the edit handler and finish swap them.
    eng::Button* edit = textButton(panel, "EditName", "menu_edit", {130, 52}, {240, 170, 0}, Palette::blue(), 22);
    eng::Button* save = textButton(panel, "SaveName", "menu_save", {130, 52}, {240, 170, 0}, Palette::green(), 22);
    save->go().setActive(false);
    Ref<GameObject> editObj(&edit->go()), saveObj(&save->go());
    onClick(edit, [profile, editObj, saveObj] {
        if (auto* p = profile.get()) p->OnClickNameEdit();
        if (auto* e = editObj.get()) e->setActive(false);
        if (auto* s = saveObj.get()) s->setActive(true);
    });
    auto finish = [profile, editObj, saveObj] {
        // Ending the edit (Enter, or focus lost) and the save button both land here once.
        auto* p = profile.get();
        // An active input marks an edit in progress. Pressing Save can first take the focus from
        // the input, so finish may run twice for one edit. The second run stops here, provided
        // EditName has hidden the input.
        if (!p || !p->nameInput || !p->nameInput->activeSelf()) return;
        p->EditName();
        if (auto* e = editObj.get()) e->setActive(true);
        if (auto* s = saveObj.get()) s->setActive(false);
    };
    onClick(save, finish);
    input->onEndEdit.push_back([finish](const std::string&) { finish(); });

    // Balance and counts.
    struct Stat {
        // Ties a caption key to the profile manager's field for the value. The field is a pointer
        // so that the loop can store each new label straight into the manager.
        const char* key;
        eng::Ref<eng::Text>* field;
        float y;
    };
    const Stat stats[] = {{"menu_coins", &b.profile->totalCoins, 100},
                          {"menu_games_played", &b.profile->gamesPlayed, 50},
                          {"menu_games_won", &b.profile->gamesWon, 0}};
    for (const auto& s : stats) {
        text(panel, std::string("Caption_") + s.key, s.key, {260, 40}, {-60, s.y, 0}, 24, Color::rgba8(200, 210, 225),
             eng::TextAlign::Left);
        GameObject* value = plain(panel, std::string("Value_") + s.key, "0", {200, 40}, {230, s.y, 0}, 26, Palette::gold());
        *s.field = value->getComponent<eng::Text>();
    }

    // Opens the statistics (wired once that panel is built).
    textButton(panel, "StatsButton", "menu_stats", {200, 48}, {-300, -22, 0}, Palette::blue(), 22);

    text(panel, "AvatarsCaption", "menu_choose_picture", {600, 40}, {0, -80, 0}, 24, Palette::gold());
    eng::HorizontalLayout* list = kit::row(panel, "AvatarList", {820, 110}, {0, -170, 0}, 18);
    // UserDP is given the row as its container together with two templates, one for a picture and
    // one for the entry that adds a new one. No pictures are placed here.
    b.dp->content = &list->go();
    b.dp->avatarPrefab = UserDP::makeAvatarTemplate();
    b.dp->addNewAvatarPrefab = UserDP::makeAddNewTemplate();
    return root;
}

// A rows panel (achievements or daily quests) with its component.
template <class Panel>
Panel* buildRowsPanel(GameObject* canvas, const std::string& name, const std::string& titleKey, int rowsPerPage,
                      eng::Sprite icon, GameObject** rootOut) {
    // Rows are 90 high with gaps of 10. Four rows need 360 + 30 = 390, three need 270 + 20 = 290.
    const float rowsHeight = rowsPerPage * 90.f + (rowsPerPage - 1) * 10.f;
    // The rest is room for the title above and the footer below, 20 units more when the footer
    // holds paging buttons. The achievements panel comes out 580 high, the quests panel 460.
    const Vec2 size{1000, rowsHeight + (rowsPerPage > 3 ? 190.f : 170.f)};
    auto [root, panel] = modal(canvas, name, size, titleKey);
    *rootOut = root;
    // The component lives outside the hidden panel, so that it starts with the
    // menu: the records count and the day is checked whether or not the panel
    // is ever opened.
    auto* component = kit::node(canvas, name + "Records", {0, 0})->addComponent<Panel>();
    component->AchievementBoard = root;
    component->rowPrefab = AchievemetItem::makeRowTemplate(std::move(icon));
    // Puts the top edge of the rows 80 below the top of the panel, clear of the title. For the
    // 580-high panel the centre is 290 - 80 - 195 = 15, so the rows span -180 to 210 and end above
    // the paging buttons, which start at -220.
    GameObject* content = kit::node(panel, "Content", {900, rowsHeight}, {0, size.y / 2 - 80 - rowsHeight / 2, 0});
    component->Content = content;
    auto* pages = content->addComponent<PagedList>();
    pages->rowsPerPage = rowsPerPage;
    // Has to match the 90 used for rowsHeight above, or the rows no longer fit the space reserved
    // for them.
    pages->rowHeight = 90;
    Ref<Panel> self(component);
    // Closing goes through the component's OnClose, so a Panel type needs that method as well as
    // the AchievementBoard, rowPrefab and Content fields set here.
    onClick(closeButton(panel), [self] {
        if (auto* p = self.get()) p->OnClose();
    });
    // The same limit as in the panel height above: the four-row achievements panel gets paging,
    // the three-row quests panel a note in its place. Change both together.
    if (rowsPerPage > 3) {
        const float y = -size.y / 2 + 44;
        eng::Button* prev = kit::button(panel, "PrevPage", "<", {70, 52}, {-90, y, 0}, Palette::blue(), 30);
        eng::Button* next = kit::button(panel, "NextPage", ">", {70, 52}, {90, y, 0}, Palette::blue(), 30);
        pages->wirePaging(prev, next,
                          plain(panel, "Page", "1/1", {100, 40}, {0, y, 0}, 24, Palette::text(), eng::TextAlign::Center));
    } else {
        text(panel, "Note", "quest_today", {600, 36}, {0, -size.y / 2 + 40, 0}, 20, Color::rgba8(200, 210, 225));
    }
    return component;
}

// Builds the pop-up that asks whether to quit. It stays an active object and is hidden through its
// CanvasGroup; MenuBehavior receives the group and the Stay button asks it to close the pop-up.
GameObject* buildCrossPromotion(Built& b, GameObject* canvas) {
    GameObject* root = kit::node(canvas, "TryMoreAppsPopUp", {eng::kDesignWidth, eng::kDesignHeight});
    auto* group = root->addComponent<eng::CanvasGroup>();
    kit::blocker(root, "Dim");
    GameObject* panel = kit::panel(root, "Panel", {760, 460}, {}, modalColor(), Color::rgba8(255, 255, 255, 80), 22);
    text(panel, "Title", "menu_more_games", {600, 56}, {0, 188, 0}, 34, Palette::gold());
    // The maker's apps go here.
    kit::node(panel, "Apps", {700, 220}, {0, 40, 0});
    text(panel, "Question", "menu_quit_question", {680, 44}, {0, -110, 0}, 24, Palette::text());
    eng::Button* quit = textButton(panel, "Quit", "menu_quit", {220, 62}, {-130, -180, 0}, Palette::red(), 26);
    eng::Button* stay = textButton(panel, "Stay", "menu_stay", {220, 62}, {130, -180, 0}, Palette::green(), 26);
    onClick(quit, [] { eng::Engine::quit(); });
    Ref<MenuBehavior> menu(b.menu);
    onClick(stay, [menu] {
        if (auto* m = menu.get()) m->showTryMoreAppPopUp(false);
    });
    // Transparency alone would not be enough: the full-screen dim would still catch the clicks
    // meant for the menu below. Turning off blocksRaycasts lets them through, and interactable
    // keeps the unseen Quit button from being used.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    b.menu->TryMoreAppsPopUp = group;
    return root;
}

// Builds the full-screen language question. The layout depends on how many languages can be drawn:
// up to three get one column of large buttons, more get two columns and smaller text.
GameObject* buildLanguageChooser(GameObject* canvas) {
    GameObject* root = kit::node(canvas, "LanguageSelection", {eng::kDesignWidth, eng::kDesignHeight});
    // Fully opaque, so the menu, whose texts have no chosen language yet, does not show through.
    kit::blocker(root, "Dim", Color::rgba8(6, 14, 26, 255));
    GameObject* panel = kit::panel(root, "Panel", {720, 520}, {0, 10, 0}, modalColor(), Color::rgba8(240, 190, 60, 160), 24);
    // No language is chosen yet: the question stands in every language
    // whose script has a font, in that language; the others are not offered.
    // Up to three languages stand in a column, more in two.
    const auto& languages = Languages::all();
    // Offered languages are kept as pointers into the list held by Languages, so no entry is
    // copied. The missing ones need just their names for the note at the end.
    std::vector<const Language*> offered;
    std::vector<std::string> missing;
    for (const Language& l : languages) {
        if (eng::TextMetrics::canDraw(l.font))
            offered.push_back(&l);
        else
            missing.push_back(l.name);
    }
    const bool many = offered.size() > 3;
    for (size_t i = 0; i < offered.size(); ++i) {
        const Language& l = *offered[i];
        const std::string* question = Languages::text(l.name, "lang_choose");
        const bool latin = l.font == eng::FontFace::Latin;
        // A language's line keeps its place when one before it is not offered.
        const float at = static_cast<float>(many ? i : static_cast<size_t>(LocalizationManager::languageIndex(l.name)));
        // With up to three languages the line height comes from the language's index in the full
        // list. If the middle one of three is missing, the others stay at 200 and 96 with a gap
        // between. In the crowded layout the lines close up, 36 apart from 214 down.
        GameObject* q = kit::label(panel, "Question" + std::to_string(i), question ? *question : "Choose your language",
                                   {640, many ? 40.f : 50.f}, {0, many ? 214.f - 36.f * at : 200.f - 52.f * at, 0},
                                   many ? 26 : latin ? 32 : 34, Palette::gold());
        q->getComponent<eng::Text>()->font = latin ? eng::FontFace::LatinBold : l.font;
    }
    // In the crowded layout the buttons start below the last question, so their place depends on
    // the count: four languages give 214 - 144 - 20 = 50.
    const float top = many ? 214.f - 36.f * static_cast<float>(offered.size()) - 20.f : 10.f;
    int row = 0;
    for (size_t i = 0; i < offered.size(); ++i) {
        const Language& l = *offered[i];
        // Two columns fill from left to right, so even entries go left and odd ones right. Buttons
        // 300 wide at -170 and 170 leave 40 between them.
        const float x = many ? (i % 2 == 0 ? -170.f : 170.f) : 0.f;
        // The division is on whole numbers, so entries 0 and 1 share the first row and 2 and 3 the
        // second. A single column steps down by 96 instead: 10, -86, -182.
        const float y = many ? top - 84.f * static_cast<float>(i / 2) : 10.f - 96.f * static_cast<float>(row);
        ++row;
        eng::Button* b = kit::button(panel, "Choose" + l.name, l.nativeName, {many ? 300.f : 360.f, 76}, {x, y, 0},
                                     Palette::blue(), 34);
        // The caption is the language's own name in its own script, so it needs that language's
        // font.
        if (auto* t = kit::textOf(&b->go())) t->font = l.font;
        // ApplyLanguage is given the index in the full list plus one. It must not come from i,
        // which shifts when a language is left out: if the second of three is missing, the third
        // has i = 1 but still passes 3.
        const int arg = LocalizationManager::languageIndex(l.name) + 1;
        Ref<GameObject> self(root);
        onClick(b, [arg, self] {
            if (auto* r = self.get()) r->setActive(false);
            Settings::ApplyLanguage(arg);
        });
    }
    // The loop counted one row per button. With two columns that is halved and rounded up, so five
    // languages take three rows.
    if (many) row = static_cast<int>((offered.size() + 1) / 2);
    if (!missing.empty()) {
        // Said in English, which can always be drawn.
        const bool one = missing.size() == 1;
        std::string names = missing[0];
        // Joins the names as in a sentence: two give "A and B", three give "A, B and C".
        for (size_t i = 1; i < missing.size(); ++i) names += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
        const std::string why = names + (one ? " is" : " are") + " not offered: no font for " + (one ? "its" : "their") +
                                " script was found on this computer. Install the Noto fonts (fonts-noto-core) to play in " +
                                (one ? "it." : "them.");
        // Placed below the buttons by the row count. With two buttons in a single column the
        // note's centre is at 10 - 192 - 40 = -222.
        GameObject* note = kit::label(panel, "MissingFonts", why, {620, 110}, {0, 10.f - 96.f * row - 40.f, 0}, 22,
                                      Palette::text());
        if (auto* t = kit::textOf(note)) t->wrap = true;
    }
    return root;
}

}  // namespace

// Builds the whole menu. The order matters in two ways: managers and panels must exist before the
// code that points to them, and siblings added later are drawn above earlier ones. Where those two
// conflict, as with the strip, the object is built late and then moved down by its sibling index.
void buildMainMenuScene() {
    // Services: the scene loader (kept across loads, with the string table),
    // sound, adverts, the picture picker's selector.
    SceneController::create();
    LocalizationManager::create();
    MediaSelector::create();

    GameObject* canvas = kit::node(nullptr, "Canvas", {eng::kDesignWidth, eng::kDesignHeight});
    // The first frame's saves (first launch, counters, the day) go together.
    canvas->addComponent<SaveTogether>();
    SoundManager::create(canvas);
    AdManager::create(canvas);

    // The managers come first so that the first-launch seeding runs before
    // anything reads the balance.
    GameObject* managers = kit::node(canvas, "MenuManagers", {0, 0});
    Built b;
    b.canvas = canvas;
    b.profile = managers->addComponent<UserProfileManager>();
    b.menu = managers->addComponent<MenuBehavior>();
    b.stakes = managers->addComponent<CustomeTable>();

    GameObject* bg = kit::picture(canvas, "Background", art::background(0), {eng::kDesignWidth, eng::kDesignHeight}, {},
                                  Color::white(), false);
    bg->tag = SceneController::BackTag;
    // The background is created after the managers, so it has to be moved to the front of the
    // sibling list to be drawn behind the rest.
    bg->setAsFirstSibling();

    GameObject* profileObj = kit::node(canvas, "Profile", {0, 0});
    // Has to exist before buildProfilePanel, which writes the picture row and the templates into
    // it.
    b.dp = profileObj->addComponent<UserDP>();

    buildTables(b, canvas);
    buildPresets(b, canvas);

    GameObject* notice = buildNotice(canvas);
    b.menu->notice = notice;

    // Back at the menu, the next table starts a sitting of its own.
    RoundRecorder::endSitting();
    GameObject* profilePanel = buildProfilePanel(b, canvas);
    // The statistics open from the profile, above it.
    Ref<GameObject> statistics(buildStatisticsPanel(canvas));
    // Looks the button up by the name buildProfilePanel gave it. If that name changes, this search
    // finds nothing and the button stays without an action.
    if (GameObject* open = profilePanel->findChild("StatsButton"))
        onClick(open->getComponent<eng::Button>(), [statistics] {
            if (auto* p = statistics.get()) p->setActive(true);
        });

    GameObject* achievementsRoot = nullptr;
    auto* achievements = buildRowsPanel<AchievementInterface>(canvas, "AchievementsPanel", "menu_achievements", 4,
                                                              art::trophyIcon(), &achievementsRoot);
    // The catalogue is filled in here because buildRowsPanel is shared by both panels and knows
    // nothing of their entries.
    achievements->achivement = achievementCatalogue();
    GameObject* questsRoot = nullptr;
    auto* quests = buildRowsPanel<DailyQuest>(canvas, "DailyQuestsPanel", "menu_daily_quests", 3, art::coinIcon(),
                                              &questsRoot);
    quests->achivement = dailyQuestCatalogue();

    Settings* settings = Settings::buildInto(canvas);
    HowToPlay* rules = HowToPlay::buildInto(canvas);
    // If no rules panel was built, the strip gets an empty reference and its help button does
    // nothing.
    GameObject* howToPlay = rules ? rules->gameObject() : nullptr;

    // Built after the panels because its buttons need references to them.
    buildStrip(b, canvas, profilePanel, achievementsRoot, questsRoot, settings, howToPlay);
    // The strip is drawn right above the background, under every panel.
    if (GameObject* strip = canvas->findChild("ProfileStrip")) strip->setSiblingIndex(1);

    // The wheel, the chest and the shop; their buttons are drawn under every panel.
    RewardPanels rewards = buildRewardPanels(canvas, notice);
    // The strip, these buttons and the online menu take indexes 1, 2 and 3 in that order.
    // Inserting in rising order keeps the earlier ones in place; another order would push them
    // along.
    rewards.buttons->setSiblingIndex(2);

    GameObject* burst = kit::node(canvas, "CoinExplosion", {10, 10}, {0, 40, 0});
    auto* particles = burst->addComponent<eng::ParticleBurst>();
    particles->sprite = art::coinIcon();
    particles->count = 30;
    // Starts inactive so that no coins fly when the menu opens. MenuBehavior gets the object to
    // switch on.
    burst->setActive(false);
    b.menu->CoinExplosion = burst;

    GameObject* exitPopUp = buildCrossPromotion(b, canvas);
    // Login, invite, the bell and share: drawn under every panel, like the
    // coin sources.
    buildOnlineMenu(canvas, managers, exitPopUp)->setSiblingIndex(3);
    buildUnsavedNotice(canvas);
    // Built after the other panels so that the question is drawn above them, the unsaved-game
    // notice included.
    b.profile->languageSelcetionPanel = buildLanguageChooser(canvas);

    // Escape closes the open panel first; F1 and Ctrl+Q; Tab and the arrows
    // reach every button.
    KeyboardShortcuts::attachTo(canvas);
    ui::KeyFocus::attachTo(canvas, /*arrows=*/true);

    // Every button of the menu clicks.
    auto* clicks = canvas->addComponent<AnimationManager>();
    // The true takes in inactive objects, so buttons inside hidden panels click too. The loop has
    // to come after the builders, because a button created later is not reached by it.
    for (eng::Button* button : canvas->getComponentsInChildren<eng::Button>(true))
        button->onClick.addListener(clicks, &AnimationManager::OnButtonClickEvent);
}

// Stores the builder under the scene's name; the menu itself is not built by this call.
void registerMainMenuScene() { eng::SceneManager::registerScene("MainMenu", buildMainMenuScene); }

}  // namespace scenes
