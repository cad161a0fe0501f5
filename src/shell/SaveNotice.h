#pragma once
// Tells the player, once a run, that progress will not be saved: the saved
// game can be read but not written, or could not be opened at all. The
// panel is shown when the menu starts with a language chosen (before that the
// language chooser covers the screen, and choosing reloads the menu).
#include "engine/Object.h"

class SaveNotice : public eng::ComponentOf<SaveNotice> {
public:
    eng::Ref<eng::GameObject> panel;  // hidden until due

    void start() override;
};
