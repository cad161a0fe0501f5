#pragma once
// The magic chest: a ladder of six steps (50, 100, 150, 200, 400 and 800
// coins after 1, 2, 3, 5, 10 and 20 minutes). The current step's countdown
// runs in real time while the menu is open; then the chest is full and the
// player collects the step's coins, and the next step's countdown starts at
// once. After the last step the chest repeats the last step.
//
// Stored: the step index under "lastTimerCollect". The seconds already
// counted live in the static elapsedTime only: they carry over from one
// menu to the next within a run (the time spent at the table does not
// count) and start again from 0 in a new run. A new day (DailyQuest's
// OnNewDay) sends the chest back to the first step at once.
//
// The component belongs on an object that stays active while the menu runs,
// so that the countdown goes on while the chest window is closed.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class MagicChest : public eng::ComponentOf<MagicChest> {
public:
    static inline MagicChest* instance = nullptr;
    // Seconds counted on the current step's countdown.
    static inline int elapsedTime = 0;
    static constexpr const char* kStepKey = "lastTimerCollect";

    std::vector<int> rewards{50, 100, 150, 200, 400, 800};
    std::vector<int> minitue{1, 2, 3, 5, 10, 20};
    int lastCollectTime = 0;  // the current step
    bool canCollect = false;
    eng::Color currentColor = eng::Color::rgba8(0, 255, 240, 255);

    eng::Ref<eng::GameObject> Panel;  // the chest window
    eng::Ref<eng::Image> chest;       // the chest picture in the window
    eng::Sprite chestFull, chestEmpty;
    eng::Ref<eng::Text> infoText;
    // Six steps, each with an image, a label "Timer/text" and a label "Coins/text".
    std::vector<eng::Ref<eng::GameObject>> rewardsGameObj;
    eng::Ref<eng::GameObject> TimerButon;  // shows the countdown in its label "text"
    eng::Ref<eng::GameObject> collectButton;  // its label "text" shows the step's coins
    eng::Ref<eng::GameObject> collectWindowButton, closeWindowButton;
    eng::Ref<eng::GameObject> coinExplosion;  // carries an eng::ParticleBurst
    // The menu's chest button: its picture and its countdown label (optional).
    eng::Ref<eng::Image> menuChest;
    eng::Ref<eng::Text> menuTimerText;

    void awake() override;  // step labels, the stored step, window hidden
    void requiredReferences(eng::RequiredRefs& r) override;
    void start() override;  // BegainTimer()
    void onEnable() override;
    void onDestroy() override;

    // Bound to the collect button.
    void OnCollectTreaure();
    void BegainTimer();
    eng::Co bieginTimer(int minutes);
    void timeTick(int seconds);
    void OnTressureChestFull();
    eng::Co ShowAd();
    // The first step again, counting from 0 (a new day).
    void ResetToFirstStep();

    // 125 -> "02:05"
    static std::string formatRemaining(int seconds);
    int stepCount() const { return static_cast<int>(std::min(rewards.size(), minitue.size())); }

private:
    eng::GameObject* stepObject(int i) const;
    void setStepColor(int i, eng::Color c);
    eng::Routine countdown_;
};
