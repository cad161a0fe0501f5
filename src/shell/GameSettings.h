#pragma once
// The card table's slide-in settings panel and its exit question. Leaving a
// round before the human has declared costs the hand's current points times
// the stake per point; the question says how much, in red.
#include <string>

#include "engine/Object.h"
#include "engine/Picture.h"
#include "engine/Ui.h"

class GameSettings : public eng::ComponentOf<GameSettings> {
public:
    // True while the panel is slid in. Every table starts with the panel
    // out (a panel left in when the last table was left, through its own
    // exit button, is not carried into the next one).
    static inline bool slideIn = false;

    eng::Ref<eng::Animator> animator;          // bool parameter "SlideIn"
    eng::Ref<eng::Image> settinButtonImage;    // the settings button's picture
    eng::Sprite slideInImg, slideOutImg;       // button picture while in / out
    eng::Ref<eng::GameObject> Overlay;         // dimming layer while in
    eng::Ref<eng::Text> warningText;           // the exit question (rich text)
    eng::Ref<eng::GameObject> exit;            // the exit confirmation panel

    void awake() override;   // panel out: slideIn false, its button picture; Overlay and exit hidden
    void onDestroy() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void update() override;  // back key: opens the exit question once
    bool frameWorkIdle() const override;

    void Toggle();
    void OnExitClick();
    void DoConfirmQuitYes();
    void DoConfirmQuitNo();

    // The window's close button (eng::Engine's close handler while the table
    // lives): while a round runs, the exit question opens, and yes charges
    // what leaving costs and ends the program; no plays on. True when it
    // asks; false (the program ends at once) with no round running.
    bool OnWindowClose();
    // The open question came from the close button: yes ends the program.
    bool closingProgram = false;
    // A round is running: dealt, not yet settled.
    static bool roundRunning();

    // What leaving now costs: the human's points times the stake, or 0 when
    // the points are 0 or less or the human has declared.
    static int64_t exitCost();
    // The exit question for the current state of the table.
    static std::string exitQuestion();

    // The settings button, the panel (exit, sound, how to play), the overlay
    // and the exit question under canvas (the Game scene's "Canvas").
    static GameSettings* buildInto(eng::GameObject* canvas);
};
