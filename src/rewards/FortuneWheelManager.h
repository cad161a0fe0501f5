#pragma once
// The fortune wheel: twelve sectors, one spin per earned spin. A spin turns
// the wheel for four seconds with a smootherstep ease, five full turns plus
// one of twelve sector angles chosen with equal chance by the shared random
// generator, pays that sector's prize and counts the prize up on a label.
//
// Spins are earned by rewarded videos: the stored "isSpinAvailable" counts
// them, and a spin stores 0 (earned spins do not add up beyond the one
// taken). Exactly one of the spin and watch-video buttons is shown.
//
// Geometry: the wheel's rotation is about the axis facing the viewer, in
// degrees, positive counter-clockwise. Label i sits under the pointer at the
// top when the rotation is 30 * i degrees (modulo 360), so a spin that pays
// prize i ends at -(1800 + 360 - 30 * i) degrees.
//
// The component belongs on an object that stays active while the menu runs:
// the turn and the count-up must not stop when the panel is closed.
#include <array>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class FortuneWheelManager : public eng::ComponentOf<FortuneWheelManager> {
public:
    static inline FortuneWheelManager* instance = nullptr;
    // Whether a spin may be taken now, refreshed from the store by CheckDate().
    static inline bool isSpinAvailable = false;
    // Store key of the count of earned spins.
    static constexpr const char* Isspinavailable = "isSpinAvailable";

    static constexpr int kSectors = 12;
    static constexpr float kSpinSeconds = 4.f;
    static constexpr float kCountUpSeconds = 0.5f;
    // Paid when the wheel stops on an angle that is no sector's.
    static constexpr int kFallbackPrize = 300;

    eng::Ref<eng::GameObject> Spinner;  // the wheel panel
    eng::Ref<eng::GameObject> Circle;   // the rotating wheel; child 0 holds the twelve labels
    eng::Ref<eng::GameObject> spinnButton, watchVideo;
    eng::Ref<eng::Text> RewardedCoinText;
    // Disabled while the wheel turns, so that the result is seen (optional).
    eng::Ref<eng::Button> closeButton;

    std::vector<int> rewardAmout;  // the prize of each sector (scene data)
    std::array<float, kSectors> sectorsAngles{};
    bool isStarted = false;
    float startAngle = 0;
    float finalAngle = 0;
    float currentLerpRotationTime = 0;
    int PreviousCoinsAmount = 0;
    int CurrentCoinsAmount = 0;  // total won on the wheel since the component was created

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void start() override;  // CheckDate(), setPrizes()
    void update() override; // turns the wheel while a spin runs
    void onDestroy() override;

    // Bound to spinnButton.
    void TurnWheel();
    // isSpinAvailable from the stored count; shows the matching button.
    void CheckDate();
    // A spin has been earned.
    void AvailSpin();
    // Bound to the button that opens the wheel.
    void OnClickSpinner();
    void ShowWheel(bool state);
    void setPrizes();
    void setText(int prize, eng::GameObject* label);
    void GiveAwardByAngle();
    void RewardCoins(int awardCoins);
    eng::Co UpdateCoinsAmount();

    // The prize index of a resting angle (the whole-number value of
    // startAngle), or -1 when it is no sector's.
    static int prizeIndexForAngle(float angle);
    // smootherstep: a^3 (a (6a - 15) + 10) for a in [0, 1].
    static float ease(float a);

private:
    void showButtons();
    int prizeOf(int index) const;
};
