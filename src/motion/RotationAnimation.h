#pragma once
// Spins decorations at a steady speed: ClockWise about its own forward axis,
// AntiClockWise the opposite way. Either may be absent. Runs on game time.
#include "engine/Object.h"

class RotationAnimation : public eng::ComponentOf<RotationAnimation> {
public:
    eng::Ref<eng::GameObject> ClockWise;
    eng::Ref<eng::GameObject> AntiClockWise;
    float speed = 50.f;  // degrees per second

    void update() override;
};
