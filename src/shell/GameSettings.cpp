/*
 * Runs the card table's settings panel and the question asked before a player leaves. buildInto
 * makes the objects and wires the buttons, and Toggle moves the panel in and out together with the
 * overlay and the ad banner. The exit button, the back key and the window's close button all end
 * in OnExitClick, which writes the price of leaving and stops the game's time. From there
 * DoConfirmQuitYes pays, records the round and goes to the menu or ends the program, while
 * DoConfirmQuitNo lets play go on. The closingProgram flag carries the choice between menu and
 * program end from the question to its answer.
 */
#include "shell/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "art/TableArt.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Saturating.h"
#include "engine/Time.h"
#include "engine/Required.h"
#include "human/User.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "rewards/RoundRecorder.h"
#include "rules/TableConfig.h"
#include "ui/SceneKit.h"
#include "shell/AdManager.h"
#include "shell/HowToPlay.h"
#include "shell/SceneController.h"
#include "table/BoardManager.h"
#include "table/RoundLedger.h"
#include "table/Seat.h"
#include "ui/SoundManager.h"

namespace {

struct Stakes {
    int points = 0;
    bool declared = false;
};

// Without a User the defaults stay, and 0 points make exitCost return 0.
Stakes humanStakes() {
    Stakes s;
    if (User* u = User::instance) {
        s.points = u->points;
        s.declared = u->declared;
    }
    return s;
}

// p x b, taken in 32 bits as the stake arithmetic of the table is.
int64_t cost32(int p, int b) {
    // The product is formed in 64 bits, so it can't overflow, and then cut to its low 32 bits. For
    // example 70000 x 70000 = 4900000000 comes out as 605032704.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(p) * b));
}

// A running round left through the exit goes into the statistics as left,
// with what leaving moved the balance by.
void recordLeftRound(int64_t moved) {
    // Must run before DoConfirmQuitYes sets settled: the check below drops a settled or undealt
    // round, so a later call would record nothing.
    const BoardManager* bm = BoardManager::instance;
    const Seat* person = bm ? bm->personSeat() : nullptr;
    if (!person || bm->settled || bm->currentTurn == 0) return;
    RoundRecorder::recordLeft(bm->table, person->handPoints(), moved);
}

// A round dark disc with a white cross: the button while the panel is in.
eng::Sprite closeSprite() {
    // Drawn on the first call only; later calls hand out the same sprite.
    static eng::Sprite s = [] {
        const int d = 96;
        auto p = std::make_shared<eng::Picture>(d, d);
        p->name = "panel-close";
        const float c = d / 2.f;
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) {
                float dx = x + 0.5f - c, dy = y + 0.5f - c;
                // With c = 48 the disc is solid up to 45.5 from the centre and gone at 46.5, which
                // leaves a soft edge one pixel wide.
                float disc = std::clamp(c - 2 - std::hypot(dx, dy) + 0.5f, 0.f, 1.f);
                if (disc <= 0) continue;
                // a and b are the pixel's distances from the two diagonals. The nearer one decides
                // the cross: full white up to 5.5, faded out at 6.5, and cut off 26 from the
                // centre on either axis.
                float a = std::fabs(dx - dy) / std::sqrt(2.f), b = std::fabs(dx + dy) / std::sqrt(2.f);
                bool inArm = std::max(std::fabs(dx), std::fabs(dy)) < 26;
                float cross = inArm ? std::clamp(6.5f - std::min(a, b), 0.f, 1.f) : 0.f;
                auto mixc = [](uint8_t u, uint8_t v, float t) { return static_cast<uint8_t>(std::lround(u + (v - u) * t)); };
                // Alpha is 235 on the plain disc and 235 + 20 = 255 on the cross, so the sum never
                // exceeds a byte.
                p->at(x, y) = {mixc(40, 255, cross), mixc(52, 255, cross), mixc(72, 255, cross),
                               static_cast<uint8_t>(std::lround(235 * disc + 20 * cross * disc))};
            }
        return eng::Sprite(p);
    }();
    return s;
}

}  // namespace

// slideIn is static and would otherwise keep the last table's value. buildInto does not hide the
// overlay and the exit panel itself, so that happens here too.
void GameSettings::awake() {
    // The panel of a new table rests out, as its animation does.
    slideIn = false;
    if (auto* img = settinButtonImage.get()) img->sprite = slideOutImg;
    if (auto* o = Overlay.get()) o->setActive(false);
    if (auto* e = exit.get()) e->setActive(false);
    // The handler holds a reference rather than a bare pointer, so it can find the component gone
    // and answer false.
    eng::Ref<GameSettings> self(this);
    eng::Engine::setCloseHandler([self] {
        GameSettings* gs = self.get();
        return gs && gs->OnWindowClose();
    });
}

void GameSettings::onDestroy() {
    // The close button quits at once again (the handler found this gone).
    eng::Engine::setCloseHandler(nullptr);
}

bool GameSettings::roundRunning() {
    const BoardManager* bm = BoardManager::instance;
    return bm && !bm->settled && bm->currentTurn != 0;
}

bool GameSettings::OnWindowClose() {
    if (!roundRunning()) return false;
    // Set even when the question is already open, so a question first opened by the exit button
    // also ends the program on yes. Only the opening itself is skipped then, as the panel is
    // already showing.
    closingProgram = true;
    if (auto* e = exit.get(); e && !e->activeSelf()) {
        e->setActive(true);
        e->setAsLastSibling();
        OnExitClick();
    }
    return true;
}

// The back key opens the question whether or not a round runs, and never closes it. While the
// panel is active the key is ignored, so OnExitClick isn't run again.
void GameSettings::update() {
    if (!eng::Input::GetBackKeyDown()) return;
    auto* e = exit.get();
    if (!e || e->activeSelf()) return;
    e->setActive(true);
    e->setAsLastSibling();
    OnExitClick();
}

// Tests the same key as update, the only thing update reacts to; if update gains other work, this
// condition has to follow.
bool GameSettings::frameWorkIdle() const { return !eng::Input::GetBackKeyDown(); }

// Both the settings button and the overlay call this. The flag is flipped first and everything
// else follows it; the name "SlideIn" must match the slide that buildInto registers.
void GameSettings::Toggle() {
    slideIn = !slideIn;
    if (auto* a = animator.get()) a->setBool("SlideIn", slideIn);
    if (slideIn) {
        if (auto* img = settinButtonImage.get()) img->sprite = slideInImg;
        if (auto* o = Overlay.get()) o->setActive(true);
        if (auto* ad = AdManager::instance) ad->HideBanner();
    } else {
        if (auto* img = settinButtonImage.get()) img->sprite = slideOutImg;
        if (auto* o = Overlay.get()) o->setActive(false);
        if (auto* ad = AdManager::instance) ad->ShowBannerAd();
    }
}

// A live table names its own price through leaveCost. The rest serves only when there is no board:
// 40 points at a stake of 10 would cost 400, and a declared hand costs 0.
int64_t GameSettings::exitCost() {
    if (const BoardManager* bm = BoardManager::instance) return bm->leaveCost();
    const Stakes s = humanStakes();
    if (s.points <= 0 || s.declared) return 0;
    return cost32(s.points, rules::TableConfig{}.stake);  // no table running: the default table's
}

std::string GameSettings::exitQuestion() {
    const int64_t cost = exitCost();
    if (cost <= 0) return LocalizationManager::GetOr("exit_question", "Are You Sure You Want To Quit!");
    // The two translated halves enclose the number, so a cost of 800 reads "If You Leave Now You
    // Will Lost Your 800 Boot Coins !" with the 800 in red.
    return LocalizationManager::GetOr("exit_cost_before", "If You Leave Now You Will Lost Your ") + "<color=red>" +
           std::to_string(cost) + "</color>" +
           LocalizationManager::GetOr("exit_cost_after", " Boot Coins !");
}

void GameSettings::OnExitClick() {
    if (auto* t = warningText.get()) t->text = exitQuestion();
    // Time stays stopped until yes or no sets the scale back to 1, so any further way of closing
    // the question must restore it as well.
    eng::Time::setTimeScale(0);
    if (auto* ad = AdManager::instance) ad->HideBanner();
}

void GameSettings::DoConfirmQuitYes() {
    // The time scale belongs to the engine, not to this table, so it is restored before the menu
    // loads.
    eng::Time::setTimeScale(1);
    // Read while the round still counts as running, before the ledger is closed and the board
    // marked settled.
    const int64_t cost = exitCost();
    {
        // The charge and the end of the round's ledger are saved as one.
        eng::Prefs::Transaction leave;
        // A free exit makes no wallet call and records a movement of 0. Otherwise the statistics
        // get what pay returned, not the asked price.
        const int64_t moved = cost != 0 ? Wallet::pay(cost, Wallet::Reason::Leave) : 0;
        recordLeftRound(moved);
        RoundLedger::close();
    }
    // Paid: while the menu loads, no way out (the close button included)
    // charges the round again.
    if (BoardManager* bm = BoardManager::instance) bm->settled = true;
    // Reads and clears the flag in one step. Ending the program skips the menu load and the
    // banner's removal.
    if (std::exchange(closingProgram, false)) {
        eng::Engine::quit();
        return;
    }
    if (auto* sc = SceneController::instance)
        sc->LoadScene(SceneController::MAINMENU);
    if (auto* ad = AdManager::instance) ad->DestroyBanner();
}

void GameSettings::DoConfirmQuitNo() {
    // Without this, a later yes through the exit button would end the program instead of going to
    // the menu.
    closingProgram = false;
    eng::Time::setTimeScale(1);
    if (auto* ad = AdManager::instance) ad->ShowBannerAd();
}

GameSettings* GameSettings::buildInto(eng::GameObject* canvas) {
    using kit::Palette;
    // Slid in, the panel's left edge lies on the screen's left edge. Slid out, its centre is 360
    // beyond that edge, so with a half width of 180 its right side is still 180 outside.
    constexpr float kPanelW = 360, kInX = -eng::kDesignWidth / 2 + kPanelW / 2, kOutX = -eng::kDesignWidth / 2 - kPanelW;
    eng::LifecycleBatch batch;
    eng::GameObject* holder = kit::node(canvas, "GameSettings", {eng::kDesignWidth, eng::kDesignHeight});

    // The dimming layer; a click on it slides the panel out again.
    eng::GameObject* overlay = kit::blocker(holder, "Overlay", eng::Color::rgba8(0, 0, 0, 140));
    auto* overlayButton = overlay->addComponent<eng::Button>();

    // The panel.
    eng::GameObject* panel = kit::panel(holder, "Panel", {kPanelW, eng::kDesignHeight}, {kOutX, 0, 0}, Palette::panel(),
                                        eng::Color::rgba8(255, 255, 255, 60), 0);
    auto* anim = panel->addComponent<eng::Animator>();
    anim->slides.push_back({"SlideIn", {kOutX, 0, 0}, {kInX, 0, 0}, 0.25f});
    LocalizedText::attach(kit::label(panel, "Title", "Menu", {300, 56}, {0, 250, 0}, 36, Palette::gold()),
                          "game_settings_title");
    eng::Button* exitButton =
        kit::button(panel, "ExitButton", "Exit Table", {260, 64}, {0, 140, 0}, Palette::red(), 28);
    LocalizedText::attach(&exitButton->go(), "game_settings_exit");
    eng::Toggle* sound = kit::toggle(panel, "SoundToggle", "Sound", {0, 50, 0}, UserPrefs::Sound() != 0);
    LocalizedText::attach(sound->go().findChild("Label"), "game_settings_sound");
    eng::Button* rules = kit::button(panel, "RulesButton", "How to Play", {260, 64}, {0, -40, 0}, Palette::blue(), 26);
    LocalizedText::attach(&rules->go(), "game_settings_rules");

    // The settings button, drawn above the panel.
    eng::Button* button = kit::iconButton(holder, "SettingsButton", art::gearIcon(), {64, 64}, {-596, 262, 0});

    // The exit question: a layer of the canvas of its own, raised above
    // whatever shows when it opens (the score board included).
    eng::GameObject* exitPanel = kit::node(canvas, "ExitPanel", {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(exitPanel, "Dim");
    eng::GameObject* box = kit::panel(exitPanel, "Panel", {640, 330}, {}, Palette::panel());
    LocalizedText::attach(kit::label(box, "Title", "Exit", {580, 56}, {0, 115, 0}, 34, Palette::gold()), "exit_title");
    // Left empty because OnExitClick writes the text at each opening, when the cost is known.
    eng::GameObject* question = kit::label(box, "Question", "", {580, 120}, {0, 25, 0}, 28);
    kit::textOf(question)->wrap = true;
    LocalizedText::attach(question, "");  // font and size follow the language; the text is set by code
    eng::Button* yes = kit::button(box, "YesButton", "Yes", {200, 64}, {-120, -105, 0}, Palette::green(), 28);
    eng::Button* no = kit::button(box, "NoButton", "No", {200, 64}, {120, -105, 0}, Palette::red(), 28);
    LocalizedText::attach(&yes->go(), "exit_yes");
    LocalizedText::attach(&no->go(), "exit_no");

    HowToPlay* howTo = HowToPlay::buildInto(canvas);

    // awake reads settinButtonImage, Overlay and exit, so the fields below have to be filled
    // before it runs; keep them inside the lifecycle batch opened at the top.
    auto* gs = holder->addComponent<GameSettings>();
    gs->animator = anim;
    gs->settinButtonImage = button->go().getComponent<eng::Image>();
    gs->slideInImg = closeSprite();
    gs->slideOutImg = art::gearIcon();
    gs->Overlay = overlay;
    gs->warningText = kit::textOf(question);
    gs->exit = exitPanel;

    button->onClick.addListener(gs, &GameSettings::Toggle);
    overlayButton->onClick.addListener(gs, &GameSettings::Toggle);
    exitButton->onClick.addListener(gs, std::function<void(GameSettings*)>([](GameSettings* self) {
        if (auto* e = self->exit.get()) {
            e->setActive(true);
            e->setAsLastSibling();
        }
        self->OnExitClick();
    }));
    // The layer is hidden here, since DoConfirmQuitYes and DoConfirmQuitNo leave the panel alone.
    // Code that calls them directly must hide it too.
    yes->onClick.addListener(gs, std::function<void(GameSettings*)>([](GameSettings* self) {
        if (auto* e = self->exit.get()) e->setActive(false);
        self->DoConfirmQuitYes();
    }));
    no->onClick.addListener(gs, std::function<void(GameSettings*)>([](GameSettings* self) {
        if (auto* e = self->exit.get()) e->setActive(false);
        self->DoConfirmQuitNo();
    }));
    // Saves the choice, switches the running sound state and refreshes the icon if a sound manager
    // exists.
    sound->onValueChanged.push_back([](bool on) {
        UserPrefs::Sound(on ? 1 : 0);
        SoundManager::soundStatus = on;
        if (auto* sm = SoundManager::instance.get()) sm->showIcon();
    });
    eng::Ref<HowToPlay> howRef(howTo);
    // Activating the guide runs its onEnable, which picks the language and returns to the first
    // page.
    rules->onClick.addListener([howRef] {
        if (auto* h = howRef.get()) h->go().setActive(true);
    });
    return gs;
}

// Lists the object references only; the two button sprites are plain values and are not named
// here.
void GameSettings::requiredReferences(eng::RequiredRefs& r) {
    r("animator", animator)("settinButtonImage", settinButtonImage)("Overlay", Overlay)("warningText", warningText);
    r("exit", exit);
}
