#pragma once
// The local ad module: "house adverts". Every load succeeds (or fails, when
// told to) after a short delay of game time; interstitials and rewarded
// videos show as full-screen panels on the overlay layer with a countdown and
// a close button, and the banner as a small panel at the top right.
//
// - An interstitial closes by its button or by itself when its countdown ends.
// - A rewarded video raises its rewarded event when the countdown ends; closing
//   it earlier raises only the closed event, so nothing is paid.
// - Loads fail while failAll is set, while the "ads_fail" setting is on, or
//   for a network given a failure text with setFailure().
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "platform/AdNetwork.h"

namespace platform {

enum class AdKind { Interstitial = 0, Rewarded = 1 };

class HouseAdverts : public AdNetwork {
public:
    // Every load fails while this is set (tests).
    static inline bool failAll = false;
    // The error text of a load that fails without a text of its own.
    static constexpr const char* kNoFill = "No fill";

    HouseAdverts();
    ~HouseAdverts() override;
    HouseAdverts(const HouseAdverts&) = delete;
    HouseAdverts& operator=(const HouseAdverts&) = delete;

    void grantConsent() override;
    bool consentGranted() const override { return consent_; }

    bool isInterstitialReady(AdNetworkId network, AdPlacement placement = AdPlacement::Default) override;
    void loadInterstitial(AdNetworkId network, AdPlacement placement = AdPlacement::Default) override;
    void showInterstitial(AdNetworkId network, AdPlacement placement = AdPlacement::Default) override;

    bool isRewardedReady(AdNetworkId network, AdPlacement placement) override;
    void loadRewarded(AdNetworkId network, AdPlacement placement) override;
    void showRewarded(AdNetworkId network, AdPlacement placement) override;

    void showBanner(BannerPosition position, BannerSize size) override;
    void hideBanner() override;
    void destroyBanner() override;

    bool isAudienceNetworkInitialized() const override { return audienceInitialized_; }
    std::shared_ptr<AudienceBannerView> createAudienceBanner(const std::string& placementId, BannerSize size) override;

    // ---- switches ----
    // Loads of this network fail with error (an empty text: normal loads).
    void setFailure(AdNetworkId network, std::string error);
    void setAudienceNetworkInitialized(bool on) { audienceInitialized_ = on; }
    // Load delay in seconds of game time; a negative value follows the setting.
    void setLoadDelay(double seconds) { loadDelay_ = seconds; }
    double loadDelay() const;

    // ---- state, for tests and tools ----
    int loadRequests(AdKind kind, AdNetworkId network, AdPlacement placement) const;
    bool isLoading(AdKind kind, AdNetworkId network, AdPlacement placement) const;
    bool isShowingFullScreen() const { return showing_.active; }
    AdKind showingKind() const { return showing_.kind; }
    AdNetworkId showingNetwork() const { return showing_.network; }
    AdPlacement showingPlacement() const { return showing_.placement; }
    eng::GameObject* fullScreenPanel() const { return showing_.panel.get(); }
    // Presses the close button of the full-screen advert (tests, tools).
    bool pressClose();
    bool isBannerLoaded() const { return banner_.state == BannerState::Loaded; }
    bool isBannerVisible() const;
    eng::GameObject* bannerPanel() const { return banner_.panel.get(); }

private:
    struct Slot {
        bool ready = false;
        bool loading = false;
        double remaining = 0;
        int requests = 0;
    };
    using SlotKey = std::tuple<int, int, int>;
    enum class BannerState { None, Loading, Loaded };
    struct Banner {
        BannerState state = BannerState::None;
        bool wantVisible = false;
        double remaining = 0;
        eng::Ref<eng::GameObject> panel;
    };
    struct Showing {
        bool active = false;
        AdKind kind = AdKind::Interstitial;
        AdNetworkId network = AdNetworkId::AdMob;
        AdPlacement placement = AdPlacement::Default;
        double remaining = 0;
        bool rewarded = false;
        eng::Ref<eng::GameObject> panel;
        eng::Ref<eng::Text> countdown;
        eng::Ref<eng::Text> hint;
        eng::Ref<eng::Text> closeCaption;
    };
    class View;

    Slot& slot(AdKind kind, AdNetworkId network, AdPlacement placement);
    const Slot* findSlot(AdKind kind, AdNetworkId network, AdPlacement placement) const;
    void load(AdKind kind, AdNetworkId network, AdPlacement placement);
    void show(AdKind kind, AdNetworkId network, AdPlacement placement);
    bool failing(AdNetworkId network, std::string& error) const;
    void tick();
    bool idle() const;  // nothing loading, showing or in a banner view: tick() does nothing
    void tickShowing(float dt);
    void closeShowing();
    void buildBannerPanel();
    void closeBannerByUser();

    std::map<SlotKey, Slot> slots_;
    std::map<int, std::string> failure_;
    Banner banner_;
    Showing showing_;
    std::vector<std::weak_ptr<View>> views_;
    bool consent_ = false;
    bool audienceInitialized_ = true;
    double loadDelay_ = -1;
    uint64_t ticker_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What a full-screen house advert shows: one of the game's own offers, its
// texts looked up through translate() (key and English text).
struct HouseCreative {
    std::string headlineKey, headline;
    std::string bodyKey, body;
    eng::Sprite picture;
};
// The offers the full-screen adverts show in turn, one per advert; the game
// sets them. Without any, an advert shows houseAdvertPicture() and a line
// about the game's tables.
void setHouseCreatives(std::vector<HouseCreative> creatives);
// The offer the next full-screen advert shows.
HouseCreative nextHouseCreative();

// The ad module when it is the house implementation, else null.
HouseAdverts* houseAdverts();

// The drawn picture of the full-screen house advert (480 x 270).
eng::Sprite houseAdvertPicture();

}  // namespace platform
