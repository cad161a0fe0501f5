/*
 * Builds the online part of the main menu: a column of buttons, the panels they open and the
 * components behind them. buildOnlineMenu puts the backend components on the managers object, then
 * buildFacebook creates widgets and hands them to FacebookManager through its public fields. In
 * the other direction, click handlers hold a Ref to the component and test it at each click.
 * buildMoreGames fills the exit pop-up in the same way, with a PagedList for its apps, while
 * StackedRows places the rows of the reward list.
 */
#include "scenes/MenuOnline.h"

#include <algorithm>

#include "art/OnlineIcons.h"
#include "motion/RotationAnimation.h"
#include "online/AppData.h"
#include "online/DatabaseHelper.h"
#include "online/FacebookManager.h"
#include "online/FriendsData.h"
#include "online/MoreGames.h"
#include "online/ShareApp.h"
#include "platform/Overlay.h"
#include "scenes/MenuWidgets.h"
#include "shell/NotificationManager.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using eng::Ref;
using eng::Vec2;
using eng::Vec3;
using kit::Palette;

// Runs at every update and overwrites the position and scale of the active children, so rows can
// be added, hidden or destroyed without telling the layout. A position set on a row elsewhere does
// not last.
void StackedRows::update() {
    std::vector<GameObject*> rows;
    for (const auto& ch : go().children())
        if (ch->activeSelf() && !ch->destroyed()) rows.push_back(ch.get());
    // With no rows the division below would be by zero.
    if (rows.empty()) return;
    // In the 430-high reward list four rows keep the full step of 92 (368 in all), while five get
    // 430 / 5 = 86.
    const float step = std::min(rowHeight, go().size.y / static_cast<float>(rows.size()));
    // The first row's centre lies half a step below the top edge: for five rows 215 - 43 = 172,
    // which puts the last at 172 - 4 * 86 = -172.
    const float top = go().size.y / 2 - step / 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->localPosition = {0, top - step * static_cast<float>(i), 0};
        // Rows shrink by the same ratio as the step, 86 / 92 or about 0.93 for five rows, so
        // squeezing does not make them overlap.
        const float s = std::min(1.f, step / rowHeight);
        rows[i]->localScale = {s, s, 1};
    }
}

namespace {

// ---- layout of the button column at the menu's right edge (the coin
// sources and the shop take the left one) ----
constexpr float kColumnX = 565;
constexpr Vec2 kButton{140, 88};
// Slot n is centred at 211 - 96 * n: slots 0 to 3 lie at 211, 115, 19 and -77, and buttons 88 high
// leave gaps of 8.
constexpr float kTopY = 211, kStepY = 96;

Color facebookBlue() { return Color::rgba8(59, 89, 152); }

// Does nothing once the object behind the Ref is gone, so click handlers can call it without a
// test of their own.
void setShown(const Ref<GameObject>& g, bool on) {
    if (auto* o = g.get()) o->setActive(on);
}

// A column button: an icon above a caption in the player's language.
eng::Button* columnButton(GameObject* canvas, const std::string& name, eng::Sprite icon, const std::string& key,
                          int slot, Color fill) {
    // The button's own caption stays empty because the text is a separate label below the icon.
    // Within -44 to 44 the icon covers -8 to 36 and the caption -41 to -13.
    eng::Button* b = kit::button(canvas, name, "", kButton, {kColumnX, kTopY - kStepY * slot, 0}, fill, 18);
    kit::picture(&b->go(), "Icon", std::move(icon), {44, 44}, {0, 14, 0}, Color::white(), false);
    text(&b->go(), "Caption", key, {120, 28}, {0, -27, 0}, 18);
    return b;
}

// A modal with a wrapped message and one button at the bottom.
std::pair<GameObject*, GameObject*> messagePanel(GameObject* canvas, const std::string& name, const std::string& titleKey,
                                                 const std::string& textKey, Vec2 size) {
    auto [root, panel] = modal(canvas, name, size, titleKey);
    // The caller adds the bottom button, so the text must leave room for it: at 720 by 420 the
    // text spans -100 to 120, between the invite button's top edge at -107 and the title's lower
    // edge at 140.
    GameObject* body = text(panel, "Text", textKey, {size.x - 100, size.y - 200}, {0, 10, 0}, 24);
    body->getComponent<eng::Text>()->wrap = true;
    Ref<GameObject> self(root);
    onClick(closeButton(panel), [self] { setShown(self, false); });
    return {root, panel};
}

// The manager is created first because the click handlers capture a Ref to it. Its widget fields
// are filled as the widgets are made, so a new widget the manager needs has to be assigned here
// too.
void buildFacebook(GameObject* canvas, GameObject* column, GameObject* managers) {
    auto* fb = managers->addComponent<FacebookManager>();
    Ref<FacebookManager> m(fb);

    // Buttons.
    eng::Button* login = columnButton(column, "FacebookLogin", art::socialLoginIcon(), "online_login", 0, facebookBlue());
    eng::Button* logout = columnButton(column, "FacebookLogout", art::socialLoginIcon(), "online_logout", 0,
                                       Color::rgba8(96, 110, 140));
    // Login and logout share slot 0, so only one of them may be visible at a time; the menu starts
    // with login.
    logout->go().setActive(false);
    onClick(login, [m] {
        if (auto* f = m.get()) f->FacebookLogin();
    });
    onClick(logout, [m] {
        if (auto* f = m.get()) f->FacebookLogout();
    });
    fb->loginButton = &login->go();
    fb->logoutButton = &logout->go();

    eng::Button* invite = columnButton(column, "Invite", art::inviteIcon(), "online_invite", 1, Palette::green());
    eng::Button* bell = columnButton(column, "Bell", art::bellIcon(), "online_rewards", 2, Color::rgba8(214, 140, 30));
    // The badge's centre is 12 in from the button's top right corner, at (58, 32); with a radius
    // of 13 it juts out by 1.
    GameObject* dot = kit::picture(&bell->go(), "RedDot", platform::ui::rounded(26, 26, 13), {26, 26},
                                   {kButton.x / 2 - 12, kButton.y / 2 - 12, 0}, Palette::red(), false);
    fb->redDot = dot;
    onClick(bell, [m] {
        if (auto* f = m.get()) f->ShowNotifications();
    });

    // The invite panel; its button opens the request dialog (logging in first).
    auto [inviteRoot, invitePanel] = messagePanel(canvas, "InvitePanel", "online_invite_title", "online_invite_text",
                                                  {720, 420});
    eng::Button* send =
        textButton(invitePanel, "InviteFriends", "online_invite_title", {320, 66}, {0, -140, 0}, facebookBlue(), 24);
    onClick(send, [m] {
        if (auto* f = m.get()) f->OnSharePopup();
    });
    fb->sharePopup = inviteRoot;
    Ref<GameObject> inviteRef(inviteRoot);
    onClick(invite, [inviteRef] { setShown(inviteRef, true); });

    auto [thanksRoot, thanksPanel] =
        messagePanel(canvas, "ThankYouPanel", "online_thanks_title", "online_thanks_text", {680, 380});
    Ref<GameObject> thanksRef(thanksRoot);
    onClick(textButton(thanksPanel, "OK", "menu_ok", {200, 62}, {0, -130, 0}, Palette::green(), 26),
            [thanksRef] { setShown(thanksRef, false); });
    fb->thankyouPopup = thanksRoot;

    // The reward list.
    auto [rewardRoot, rewardPanel] = modal(canvas, "RewardPanel", {900, 620}, "online_rewards_title");
    Ref<GameObject> rewardRef(rewardRoot);
    onClick(closeButton(rewardPanel), [rewardRef] { setShown(rewardRef, false); });
    // Spans -205 to 225 in the panel, which keeps the rows clear of the title above and of the
    // collect button, whose top edge is at -230.
    GameObject* rows = kit::node(rewardPanel, "Rows", {800, 430}, {0, 10, 0});
    rows->addComponent<StackedRows>();
    fb->content = rows;
    fb->friendsPrefab = FriendsData::makeRowTemplate(art::friendPlaceholder());
    eng::Button* all =
        textButton(rewardPanel, "CollectAll", "online_collect_all", {280, 64}, {0, -262, 0}, Palette::green(), 24);
    onClick(all, [m] {
        if (auto* f = m.get()) f->OnCollectAll();
    });
    fb->rewardPopup = rewardRoot;

    auto [noRoot, noPanel] =
        messagePanel(canvas, "NoRewardPanel", "online_no_reward_title", "online_no_reward_text", {680, 380});
    Ref<GameObject> noRef(noRoot);
    onClick(textButton(noPanel, "OK", "menu_ok", {200, 62}, {0, -130, 0}, Palette::green(), 26),
            [noRef] { setShown(noRef, false); });
    fb->noRewardPopup = noRoot;

    auto [loginRoot, loginPanel] =
        messagePanel(canvas, "LoginFirstPanel", "online_login_first_title", "online_login_first_text", {680, 400});
    Ref<GameObject> loginRef(loginRoot);
    // Wide enough for the caption in every language; a longer one shrinks
    // to the button rather than run past it.
    eng::Button* loginNow =
        textButton(loginPanel, "Login", "online_login_facebook", {460, 66}, {0, -130, 0}, facebookBlue(), 24);
    kit::textOf(&loginNow->go())->minFontSize = 16;
    // Closes this panel before the login starts, so that it is not left open behind or after it.
    onClick(loginNow, [m, loginRef] {
        setShown(loginRef, false);
        if (auto* f = m.get()) f->FacebookLogin();
    });
    fb->LoginPopup = loginRoot;
}

// A pop-up without an "Apps" area is left as it is and gets no MoreGames component.
void buildMoreGames(GameObject* exitPopUp) {
    GameObject* apps = exitPopUp->findChild("Apps");
    if (!apps) return;
    auto* more = exitPopUp->addComponent<MoreGames>();
    more->panelGroup = exitPopUp->getComponent<eng::CanvasGroup>();
    // Four apps a page between the arrows, so that any number of them stays
    // inside the panel.
    GameObject* rows = kit::node(apps, "Rows", {4 * 128 + 3 * 12, apps->size.y});
    auto* pages = rows->addComponent<PagedList>();
    pages->rowsPerPage = 1;
    pages->columns = 4;
    pages->columnWidth = 128;
    pages->rowHeight = 170;
    pages->spacing = 12;
    pages->hideSinglePage = true;
    // 548 / 2 + 44 = 318, so the 56-wide arrows begin at 290, 16 beyond the cells' outer edge at
    // 274.
    const float arrowX = rows->size.x / 2 + 44;
    // The arrows and the page label are children of apps, not of rows: PagedList treats every
    // child of its own object as a cell and would lay them out among the apps.
    eng::Button* prev = kit::button(apps, "PrevPage", "<", {56, 84}, {-arrowX, 10, 0}, Palette::blue(), 32);
    eng::Button* next = kit::button(apps, "NextPage", ">", {56, 84}, {arrowX, 10, 0}, Palette::blue(), 32);
    pages->wirePaging(prev, next, kit::label(apps, "Page", "1/1", {100, 28}, {0, -100, 0}, 20, Color::rgba8(200, 210, 225)));
    // There are no apps yet, so this counts as a single page and hides the arrows and the label at
    // once instead of at the first update.
    pages->layout();
    more->content = rows;
    more->appPrefab = AppData::makeRowTemplate();
    // Said in the box while it has no apps to show.
    GameObject* note = text(apps, "EmptyNote", "more_games_offline", {640, 80}, {0, 10, 0}, 22,
                            Color::rgba8(200, 210, 225));
    kit::textOf(note)->wrap = true;
    note->setActive(false);
    more->emptyNote = note;
    GameObject* spin = kit::picture(apps, "Spinner", art::spinnerIcon(), {72, 72}, {}, Color::white(), false);
    auto* turn = spin->addComponent<RotationAnimation>();
    turn->ClockWise = spin;
    turn->speed = 240;
    spin->setActive(false);
    more->spinner = spin;
}

}  // namespace

GameObject* buildOnlineMenu(GameObject* canvas, GameObject* managers, GameObject* exitPopUp) {
    // The column's buttons share one node, so the menu can draw them under
    // every panel.
    GameObject* column = kit::node(canvas, "OnlineButtons", {eng::kDesignWidth, eng::kDesignHeight});
    managers->addComponent<AddDataHelper>();
    managers->addComponent<GetDataHelper>();
    managers->addComponent<UpdateDataHelper>();
    managers->addComponent<NotificationManager>();
    // Has to run before the coin burst is moved to the end of the canvas below, since the panels
    // made here are added to the same canvas and would otherwise come after it.
    buildFacebook(canvas, column, managers);

    auto* share = managers->addComponent<ShareApp>();
    Ref<ShareApp> s(share);
    onClick(columnButton(column, "Share", art::shareIcon(), "online_share", 3, Color::rgba8(120, 70, 170)), [s] {
        if (auto* a = s.get()) a->shareText();
    });

    if (exitPopUp) buildMoreGames(exitPopUp);
    // Collected coins burst above the reward list.
    if (GameObject* burst = canvas->findChild("CoinExplosion")) burst->setAsLastSibling();
    return column;
}

}  // namespace scenes
