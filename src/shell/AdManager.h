#pragma once
// Advertising: the connectivity probe, paced ad requests, the interstitial
// choice, the AdMob banner with its Audience Network fallback, rewarded
// videos and their payouts, and the two store links.
//
// The ad networks are reached through the platform's ad module
// (platform::ads(); the house adverts here). One AdManager per scene: a
// second one created while the first lives removes its own object.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "platform/AdNetwork.h"

class AdManager : public eng::ComponentOf<AdManager> {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    static inline AdManager* instance = nullptr;
    // Result of the last completed connectivity probe; false until one has completed.
    static inline bool isNetAvialable = false;
    // The probe on its way (a web request id; 0 for none) and who waits for it.
    static inline uint64_t probeInFlight = 0;
    static inline std::vector<std::function<void(bool)>> probeWaiters;
    // Offline, the reads that only want the last answer (isInternetAvailabel,
    // the more-games panel) send no new probe until the back-off has run
    // out: 1 second after the first failed probe, doubling with every
    // failure up to kMaxProbeBackoff. A probe that answers yes ends it.
    // The back-off is the world's (it runs on the world's real-time clock).
    static constexpr double kMaxProbeBackoff = 32.0;
    // True when such a read may send a new probe now.
    static bool probeDue();
    // "Now" for the request pacing. Unset: the wall-clock time at program
    // start plus the engine's real time since then (so a fixed time step
    // drives it deterministically). Tests may install a clock of their own.
    static inline Clock clock;
    static TimePoint Now();

    static constexpr int kIntervalSeconds = 30;

    bool watchForSpin = false;
    bool watchForChips = false;
    bool IsRewarded = false;
    std::shared_ptr<platform::AudienceBannerView> adView;
    bool isFbBannerLoaded = false;
    bool isAdmobBannerLoaded = false;
    TimePoint lastAdMobInterRequestedTime{};
    TimePoint lastFbInterRequestedTime{};
    TimePoint lastAdMobRewardedRequestedTime{};
    TimePoint lastFbRewardedRequestedTime{};
    platform::AdPlacement rewardedAdPlacement = platform::AdPlacement::Default;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onDestroy() override;

    // Returns the previous probe's result and starts a new probe whose
    // result lands in isNetAvialable.
    static bool isInternetAvailabel();
    // One GET of the probe address; action(true) when it ended without error.
    eng::Co checkInternetConnection(std::function<void(bool)> action);
    // The same probe without a routine: the answer arrives with the web answer.
    // At most one probe is on its way at a time: asked while one is, the
    // action waits for that probe's answer instead of starting another.
    static void probe(std::function<void(bool)> action);

    // Requests both interstitials and both rewarded videos.
    void loadAdverts();

    void ShowBannerAd();
    void LoadFbBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowInterstitialAd(Enums::InterstitialAd adToShow);

    // i = 1: the video pays a spin; i = 2: it pays 500 coins.
    void ShowAd(int i);
    void ShowVideoAd();
    void RewardedVideoSucesess();
    eng::Co UpdateUI();

    void RateUs();
    void OtherApps();

    // Request pacing: a new request of a kind goes out only when more than
    // 30 seconds have passed since the last request of that kind.
    eng::Co LoadInterstitialAd(platform::AdNetworkId network);
    eng::Co LoadRewardedVideoAd(platform::AdNetworkId network, platform::AdPlacement adPlacement);
    static int64_t FindInterval(TimePoint t);
    void setInterstitialReqTime();
    void setRewardedReqTime();

    // Ad module events.
    void OnAdMobInterstitialAdClosed();
    void OnAdMobInterstitialAdFailedToLoad();
    void OnAdMobRewardedAdRewarded();
    void OnAdMobRewardedAdFailedToLoad();
    void OnAdMobRewardedAdClosed();
    void FBInterstitialAdDidClose();
    void FBInterstitialAdDidFailWithError(const std::string& error);

    // Local date-time text of the log lines.
    static std::string formatTime(TimePoint t);

    // An "AdManager" object under parent (a scene root when null).
    static AdManager* create(eng::GameObject* parent = nullptr);

private:
    void attachBannerHandlers();
    bool bannerHandlersAttached_ = false;
};
