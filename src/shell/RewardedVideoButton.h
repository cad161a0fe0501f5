#pragma once
// A watch-a-video button: pressing it asks the AdManager for a rewarded
// video with the button's reward kind (1 a fortune-wheel spin, 2 coins). It
// shows one of two captions: the offer while a rewarded video is ready, and
// "no video available" while none is (offline, or still loading); a press
// then says so with a toast and asks for a video to be loaded.
#include "engine/Object.h"
#include "engine/Ui.h"

class RewardedVideoButton : public eng::ComponentOf<RewardedVideoButton> {
public:
    int rewardKind = 2;
    eng::Ref<eng::GameObject> readyCaption;    // shown while a video is ready
    eng::Ref<eng::GameObject> noVideoCaption;  // shown while none is

    void update() override;
    // Bound to the button.
    void OnClick();

    // Whether the ad module has a rewarded video ready in either placement.
    static bool videoReady();
};
