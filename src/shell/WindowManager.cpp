/*
 * Asks for confirmation before leaving the table. The overlay stays in the scene and is shown or
 * hidden through its CanvasGroup, while the engine's time scale moves with it: 0 while the
 * question is open, 1 after either answer. The back key only opens it; the two buttons close it.
 */
#include "shell/WindowManager.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "lang/LocalizedText.h"
#include "shell/SceneController.h"
#include "ui/SceneKit.h"

void WindowManager::awake() { DoConfirmQuitNo(); }

void WindowManager::update() {
    if (eng::Input::GetBackKeyDown()) DoQuit();
}

// Only a back key press gives update() anything to do.
bool WindowManager::frameWorkIdle() const { return !eng::Input::GetBackKeyDown(); }

void WindowManager::DoQuit() {
    eng::Time::setTimeScale(0);
    if (auto* c = QuitCanvas.get()) {
        c->alpha = 1;
        c->interactable = true;
        c->blocksRaycasts = true;
    }
}

void WindowManager::DoConfirmQuitYes() {
    // Undoes the pause from DoQuit() before the load, so that the loading and the main menu do not
    // begin at time scale 0.
    eng::Time::setTimeScale(1);
    SceneController::LoadOnInstance(SceneController::MAINMENU);
}

// Also the starting state, through awake(): a table entered while the time scale is still 0 is set
// running again.
void WindowManager::DoConfirmQuitNo() {
    eng::Time::setTimeScale(1);
    if (auto* c = QuitCanvas.get()) {
        c->alpha = 0;
        c->interactable = false;
        c->blocksRaycasts = false;
    }
}

bool WindowManager::isShown() const {
    auto* c = QuitCanvas.get();
    return c && c->alpha > 0 && c->blocksRaycasts;
}

WindowManager* WindowManager::buildInto(eng::GameObject* canvas) {
    using kit::Palette;
    eng::LifecycleBatch batch;
    eng::GameObject* holder = kit::node(canvas, "WindowManager", {eng::kDesignWidth, eng::kDesignHeight});
    eng::GameObject* quit = kit::node(holder, "QuitCanvas", {eng::kDesignWidth, eng::kDesignHeight});
    auto* group = quit->addComponent<eng::CanvasGroup>();
    kit::blocker(quit, "Dim");
    eng::GameObject* box = kit::panel(quit, "Panel", {600, 320}, {}, Palette::panel());
    LocalizedText::attach(kit::label(box, "Title", "Leave the table?", {540, 56}, {0, 110, 0}, 34, Palette::gold()),
                          "quit_title");
    eng::GameObject* q =
        kit::label(box, "Question", "Do you want to go back to the main menu?", {540, 100}, {0, 25, 0}, 26);
    kit::textOf(q)->wrap = true;
    LocalizedText::attach(q, "quit_question");
    eng::Button* yes = kit::button(box, "YesButton", "Yes", {200, 64}, {-120, -100, 0}, Palette::green(), 28);
    eng::Button* no = kit::button(box, "NoButton", "No", {200, 64}, {120, -100, 0}, Palette::red(), 28);
    LocalizedText::attach(&yes->go(), "quit_yes");
    LocalizedText::attach(&no->go(), "quit_no");

    auto* wm = holder->addComponent<WindowManager>();
    // awake() hides the overlay through this reference, so it must be set by the time awake()
    // runs; without it the group would keep its initial state.
    wm->QuitCanvas = group;
    yes->onClick.addListener(wm, &WindowManager::DoConfirmQuitYes);
    no->onClick.addListener(wm, &WindowManager::DoConfirmQuitNo);
    return wm;
}
