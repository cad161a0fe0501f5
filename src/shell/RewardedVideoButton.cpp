/*
 * Polls on every update whether a rewarded video is ready and swaps two captions to match. A press
 * goes to the AdManager with the button's reward kind, or shows a toast when there is no manager.
 */
#include "shell/RewardedVideoButton.h"

#include "platform/AdNetwork.h"
#include "platform/Toast.h"
#include "shell/AdManager.h"

bool RewardedVideoButton::videoReady() {
    auto& net = platform::ads();
    return net.isRewardedReady(platform::AdNetworkId::AdMob, platform::AdPlacement::Default) ||
           net.isRewardedReady(platform::AdNetworkId::AdMob, platform::AdPlacement::Achievements);
}

void RewardedVideoButton::update() {
    const bool ready = videoReady();
    // The state is compared first, so setActive runs only on a change.
    if (auto* g = readyCaption.get(); g && g->activeSelf() != ready) g->setActive(ready);
    if (auto* g = noVideoCaption.get(); g && g->activeSelf() == ready) g->setActive(!ready);
}

void RewardedVideoButton::OnClick() {
    if (AdManager* ads = AdManager::instance)
        ads->ShowAd(rewardKind);
    else
        platform::showToast("No Video Available...");
}
