#pragma once
// The quit overlay opened by the device's back key: the game pauses (time
// scale 0) and asks whether to go back to the main menu.
#include "engine/Object.h"
#include "engine/Ui.h"

class WindowManager : public eng::ComponentOf<WindowManager> {
public:
    eng::Ref<eng::CanvasGroup> QuitCanvas;

    void awake() override;   // DoConfirmQuitNo(): hidden, game running
    void update() override;  // back key -> DoQuit()
    bool frameWorkIdle() const override;

    void DoQuit();
    void DoConfirmQuitYes();
    void DoConfirmQuitNo();
    bool isShown() const;

    // The overlay ("QuitCanvas" with the question and Yes/No) under canvas.
    static WindowManager* buildInto(eng::GameObject* canvas);
};
