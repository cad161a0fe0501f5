// Every panel of the menu and the table opened, closed and slid as in the
// window, where the software renderer keeps the window's pixels and redraws
// only what changed: each frame's changed region must lie inside the window
// (X ends the program on an update outside it), a change wholly off screen
// (a panel sliding out, coins falling off the score board) must update
// nothing, and after all the partial redraws the window must show what a
// full drawing shows.
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Random.h"
#include "human/User.h"
#include "render/Offscreen.h"
#include "render/Renderer.h"
#include "rewards/MenuBehavior.h"
#include "rules/TableConfig.h"
#include "scenes/SceneFixture.h"
#include "table/BoardManager.h"
#include "table/Dealer.h"
#include "table/ScoreBoard.h"

using eng::GameObject;

namespace {

// A 1280x720 window surface drawn like the window's software renderer.
class WindowSurface {
public:
    WindowSurface() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface_) sw_ = SDL_CreateSoftwareRenderer(surface_);
        if (sw_) renderer_ = std::make_unique<render::Renderer>(sw_);
    }
    ~WindowSurface() {
        renderer_.reset();
        if (sw_) SDL_DestroyRenderer(sw_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return renderer_ != nullptr; }

    // One frame at the fixed step, then the redraw of what changed.
    void frame(const char* what) {
        eng::Engine::frame(eng::Engine::kDefaultStep);
        SDL_Rect changed{-1, -1, -1, -1};
        if (!renderer_->drawFrame(render::fitDesign(kW, kH), false, &changed)) {
            ++idle;
            return;
        }
        SDL_RenderFlush(sw_);
        ++drawn;
        const bool inside = changed.w > 0 && changed.h > 0 && changed.x >= 0 && changed.y >= 0 &&
                            changed.x + changed.w <= kW && changed.y + changed.h <= kH;
        EXPECT_TRUE(inside) << what << ": region " << changed.x << "," << changed.y << " " << changed.w << "x"
                            << changed.h << " outside the window";
        if (changed.w < kW || changed.h < kH) ++partial;
    }
    void frames(int n, const char* what) {
        for (int i = 0; i < n; ++i) frame(what);
    }

    // Pixels that differ from a full drawing of the scene as it stands.
    int differingPixels() {
        auto full = render::renderToPicture(kW, kH);
        if (!full) return -1;
        int diff = 0;
        SDL_LockSurface(surface_);
        for (int y = 0; y < kH; ++y) {
            const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
            for (int x = 0; x < kW; ++x) {
                const eng::Rgba want = full->at(x, y);
                const Uint8* p = row + x * 4;
                if (std::abs(p[0] - want.r) > 2 || std::abs(p[1] - want.g) > 2 || std::abs(p[2] - want.b) > 2) ++diff;
            }
        }
        SDL_UnlockSurface(surface_);
        return diff;
    }

    int drawn = 0, partial = 0, idle = 0;

private:
    static constexpr int kW = 1280, kH = 720;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sw_ = nullptr;
    std::unique_ptr<render::Renderer> renderer_;
};

class PanelRedrawTest : public scenetest::SceneFixture {
protected:
    // Presses the button of the object at the path (names, each under the last).
    static void press(std::initializer_list<const char*> path) {
        GameObject* g = nullptr;
        for (const char* name : path) {
            g = g ? g->findChild(name) : inMenu(name);
            ASSERT_NE(g, nullptr) << name;
        }
        auto* b = g->getComponent<eng::Button>();
        ASSERT_NE(b, nullptr) << g->name;
        EXPECT_TRUE(b->press()) << g->name << " does not take the press";
    }
    // Opens, waits, closes, waits: every frame drawn.
    void openClose(const char* what, std::initializer_list<const char*> open, std::initializer_list<const char*> close,
                   int openFrames = 12, int closeFrames = 12) {
        SCOPED_TRACE(what);
        press(open);
        win.frames(openFrames, what);
        press(close);
        win.frames(closeFrames, what);
    }
    WindowSurface win;
};

TEST_F(PanelRedrawTest, MenuPanelsOpenCloseAndSlideInsideTheWindow) {
    ASSERT_TRUE(win.ok());
    eng::Random::seed(7);
    eng::SceneManager::loadSceneNow("MainMenu");
    win.frames(3, "language chooser");
    press({"ChooseEnglish"});
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("MainMenu"); }, 5));
    win.frames(3, "menu");

    openClose("profile", {"ProfileStrip", "Avatar"}, {"ProfilePanel", "Close"});
    openClose("achievements", {"AchievementsButton"}, {"AchievementsPanel", "Close"});
    openClose("daily quests", {"DailyQuestsButton"}, {"DailyQuestsPanel", "Close"});
    openClose("how to play", {"HowToPlayButton"}, {"HowToPlay", "NextButton"});
    openClose("how to play, page 2", {"HowToPlay", "NextButton"}, {"HowToPlay", "CloseButton"});
    // The settings panel slides in from the right and out past the window's
    // right edge: the frames of the slide-out change nothing on screen.
    openClose("settings", {"ProfileStrip", "SettingsButton"}, {"SettingsPanel", "CloseButton"}, 12, 20);
    openClose("fortune wheel", {"WheelButton"}, {"WheelPanel", "Close"});
    openClose("magic chest", {"ChestButton"}, {"ChestPanel", "Close"});
    openClose("shop", {"ShopButton"}, {"ShopPanel", "Close"});
    openClose("invite", {"Invite"}, {"InvitePanel", "Close"});
    openClose("rewards before logging in", {"Bell"}, {"LoginFirstPanel", "Close"});
    Wallet::set(100, Wallet::Reason::Set);  // too few for any table: Play shows the notice
    openClose("notice", {"Table4", "Play"}, {"Notice", "OK"});
    ASSERT_NE(MenuBehavior::instance, nullptr);
    MenuBehavior::instance->showTryMoreAppPopUp(true);
    win.frames(6, "more games");
    press({"TryMoreAppsPopUp", "Stay"});
    win.frames(6, "more games closed");
    MenuBehavior::instance->ShowCoinExplosion();
    win.frames(45, "coin burst");  // the burst flies past the window's edges and stops after 2 s

    EXPECT_GT(win.partial, 0) << "the slides and openings redraw in part";
    EXPECT_GT(win.idle, 0) << "changes off screen only draw nothing";
    EXPECT_EQ(win.differingPixels(), 0);
}

TEST_F(PanelRedrawTest, TablePanelsAndTheWinnersCoinShowerStayInsideTheWindow) {
    ASSERT_TRUE(win.ok());
    UserPrefs::Language("English");
    UserPrefs::DropAllowed(1);
    eng::Random::seed(11);
    eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = 2, .stake = 10});
    win.frames(90, "the deal");

    // The table's settings panel slides out past the window's left edge.
    openClose("table settings", {"GameSettings", "SettingsButton"}, {"GameSettings", "SettingsButton"}, 10, 15);
    openClose("exit question", {"GameSettings", "ExitButton"}, {"ExitPanel", "NoButton"}, 6, 6);
    openClose("table how to play", {"GameSettings", "RulesButton"}, {"HowToPlay", "CloseButton"}, 8, 8);
    // The table's comforts: the discard history, the hint (its highlight
    // pulses), the sorted hand and the drop question.
    openClose("discard history", {"HistoryButton"}, {"HistoryPanel", "CloseButton"}, 8, 8);
    for (int i = 0; i < 450 && !(User::instance && User::instance->canDrawCard && User::instance->jokerCut); ++i)
        win.frame("to the human's turn");
    ASSERT_TRUE(User::instance && User::instance->canDrawCard);
    win.frames(2, "the human's turn");
    press({"HintButton"});
    win.frames(20, "hint");
    press({"HintButton"});
    win.frames(4, "hint: the hand arranged");
    press({"SortButton"});
    win.frames(4, "sorted hand");
    openClose("drop question", {"DropButton"}, {"DropQuestion", "DropNo"}, 6, 6);
    press({"MeldInfoButton"});
    win.frames(50, "meld information");  // shown for 3 s
    ASSERT_NE(BoardManager::instance, nullptr);
    BoardManager::instance->warningPopup->setActive(true);
    win.frames(6, "not enough coins");
    press({"WarningPopup", "CloseButton"});
    win.frames(6, "not enough coins closed");

    // The human wins: the score board, then the coin shower falling off it.
    BoardManager* bm = BoardManager::instance;
    ASSERT_NE(bm, nullptr);
    ASSERT_NE(User::instance, nullptr);
    bm->isDecalred = true;
    bm->winner = User::instance->playerID;
    ASSERT_NE(ScoreBoard::instance, nullptr);
    ScoreBoard::instance->ShowScoreBoard();
    win.frames(15 * 12, "coin shower");

    EXPECT_GT(win.idle, 0) << "coins off screen draw nothing";
    EXPECT_EQ(win.differingPixels(), 0);
}

}  // namespace
