#pragma once
// The main menu's online features: the Facebook login and logout buttons,
// invite, the notification bell with its badge, share, their panels, the
// backend helpers, the reminders, and the more-games rows of the exit pop-up.
#include "engine/Object.h"

namespace scenes {

// canvas: the menu's canvas; managers: the object holding the menu's
// managers; exitPopUp: the cross-promotion pop-up (its "Apps" area gets
// the rows). Returns the node that holds the column's buttons.
eng::GameObject* buildOnlineMenu(eng::GameObject* canvas, eng::GameObject* managers, eng::GameObject* exitPopUp);

// Stacks its active children from the top, rowHeight apart, squeezing the
// step when they would not fit in its height.
class StackedRows : public eng::ComponentOf<StackedRows> {
public:
    float rowHeight = 92;
    void update() override;
};

}  // namespace scenes
