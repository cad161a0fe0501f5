#pragma once
// The ad module of the mobile-services package: data-privacy consent,
// interstitials and rewarded videos per network and placement, the AdMob
// banner, the Audience Network banner view, and the module's events.
//
// Answers (loaded, failed, closed, rewarded) arrive later on the main thread
// as events; nothing is called back from inside a load or show request.
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

namespace platform {

enum class AdNetworkId { AdMob = 0, AudienceNetwork = 1 };
enum class AdPlacement { Default = 0, Achievements = 1 };
enum class BannerPosition { TopRight, Top, Bottom };
enum class BannerSize { Standard, Height50 };

const char* adNetworkName(AdNetworkId n);
const char* adPlacementName(AdPlacement p);

// The Audience Network banner view, driven directly by its owner.
class AudienceBannerView {
public:
    virtual ~AudienceBannerView() = default;
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailed;
    std::function<void()> onImpression;
    std::function<void()> onClick;

    // Ties the view to an object: the view is disposed with it.
    virtual void registerWith(eng::GameObject* owner) = 0;
    virtual void load() = 0;
    // Shows the loaded banner with its left edge at x and its top at y, in the
    // view's own units (screen pixels, origin at the top left).
    virtual void show(float x, float y) = 0;
    virtual void dispose() = 0;
    virtual bool isLoaded() const = 0;
    virtual bool isDisposed() const = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void grantConsent() = 0;  // data-privacy consent for every network
    virtual bool consentGranted() const = 0;

    virtual bool isInterstitialReady(AdNetworkId network, AdPlacement placement = AdPlacement::Default) = 0;
    virtual void loadInterstitial(AdNetworkId network, AdPlacement placement = AdPlacement::Default) = 0;
    virtual void showInterstitial(AdNetworkId network, AdPlacement placement = AdPlacement::Default) = 0;

    virtual bool isRewardedReady(AdNetworkId network, AdPlacement placement) = 0;
    virtual void loadRewarded(AdNetworkId network, AdPlacement placement) = 0;
    virtual void showRewarded(AdNetworkId network, AdPlacement placement) = 0;

    // The AdMob banner.
    virtual void showBanner(BannerPosition position, BannerSize size) = 0;
    virtual void hideBanner() = 0;
    virtual void destroyBanner() = 0;

    virtual bool isAudienceNetworkInitialized() const = 0;
    virtual std::shared_ptr<AudienceBannerView> createAudienceBanner(const std::string& placementId, BannerSize size) = 0;

    // Events. Subscribe with an owner token, unsubscribe with remove(token).
    eng::Event<AdNetworkId> interstitialClosed;
    eng::Event<AdNetworkId, std::string> interstitialFailed;  // network, error text
    eng::Event<AdNetworkId, AdPlacement> rewardedRewarded;
    eng::Event<AdNetworkId, AdPlacement, std::string> rewardedFailed;
    eng::Event<AdNetworkId, AdPlacement> rewardedClosed;
    eng::Event<> bannerLoaded;
    eng::Event<std::string> bannerFailed;
    eng::Event<> bannerClosed;
};

// The program's ad module (the house adverts unless replaced).
AdNetwork& ads();
void setAds(std::unique_ptr<AdNetwork> impl);

}  // namespace platform
