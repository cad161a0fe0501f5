#pragma once
// Click sound for buttons and animation events.
#include "engine/Object.h"

class AnimationManager : public eng::ComponentOf<AnimationManager> {
public:
    void OnButtonClickEvent();
};
