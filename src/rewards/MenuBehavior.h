#pragma once
// The main menu's controller: table choice, the refusal notice, the coin
// burst, the cross-promotion pop-up and the exit gesture (the back key
// pressed twice within three seconds).
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class MenuBehavior : public eng::ComponentOf<MenuBehavior> {
public:
    static inline MenuBehavior* instance = nullptr;

    eng::Ref<eng::CanvasGroup> TryMoreAppsPopUp;  // the cross-promotion pop-up
    eng::Ref<eng::GameObject> notice;             // shown when the balance is too low
    eng::Ref<eng::GameObject> CoinExplosion;      // carries an eng::ParticleBurst
    int exitCount = 0;

    // Seconds the exit window stays open after the first back-key press.
    static constexpr double kExitWindow = 3.0;

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // 0, 1, 2: table of 2, 3, 4; 3: DoExit; anything else: nothing.
    void OnClick(int choice);
    // True when the balance covers points x 80.
    static bool CanPlay(int points);
    void ShowCoinExplosion();
    // Shows the refusal notice, its text saying what the table needs: the
    // stake tables 80 times their stake, a preset table its minimum.
    static constexpr const char* kNoticeStake = "menu_notice_text";
    static constexpr const char* kNoticePreset = "menu_notice_preset";
    void ShowNotice(const char* textKey = kNoticeStake);
    void showTryMoreAppPopUp(bool state);
    void DoExit();
    void disableDoubleClick();

    bool resetScheduled() const { return resetScheduled_; }

private:
    eng::Co coinBurst();
    bool resetScheduled_ = false;
    double resetAt_ = 0;
    eng::Routine burst_;
};
