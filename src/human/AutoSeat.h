#pragma once
// Lets AutoPlayer play the human seat of the running table, one decision a
// frame: for demonstrations and the windowed smoke test (--auto-play). Off
// unless that option is given; a player never meets it.
#include "engine/Object.h"
#include "human/AutoPlayer.h"

class AutoSeat : public eng::ComponentOf<AutoSeat> {
public:
    void update() override { player_.step(); }

private:
    AutoPlayer player_;
};
