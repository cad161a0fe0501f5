#pragma once
// The fortune wheel's availability, as far as the rest of the game needs it
// before the wheel panel itself exists: whether a spin may be taken, read
// from the saved count of earned spins ("isSpinAvailable").
#include "engine/Object.h"

class FortuneWheelManager : public eng::ComponentOf<FortuneWheelManager> {
public:
    static inline FortuneWheelManager* instance = nullptr;
    // Whether a spin may be taken now, refreshed from the store by CheckDate().
    static inline bool isSpinAvailable = false;

    void awake() override;
    void onDestroy() override;
    void start() override { CheckDate(); }

    // isSpinAvailable = the saved "isSpinAvailable" count is above 0.
    void CheckDate();
    // A spin has been earned: isSpinAvailable = true.
    void AvailSpin();
};
