#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/services/SponsoredVideo.h"
#include "game/core/SceneSingleton.h"

// The primary advertisement network's adapter: keeps one interstitial and one rewarded video
// loaded, retries failed loads a few times and turns the network's events into the ready and
// result answers the ad manager expects (1 = shown / rewarded, 0 = not). The ad unit ids and the
// SDK key are settings ("appLovinSdkKey", "appLovinInterstitialAdUnitId",
// "appLovinRewardedAdUnitId"); without an id that placement never has an ad.
class VantorAppLovin : public SceneSingleton<VantorAppLovin> {
public:
    static constexpr const char* kNetwork = "applovin";
    static constexpr int kMaxRetries = 2;        // retries while the counter is at most this
    static constexpr float kRetryDelay = 3.0f;   // seconds between load attempts
    static constexpr float kCloseDelay = 0.05f;  // seconds between a close and its answer

    // Starts the network; once it is up, the first interstitial and rewarded video load.
    void Initialize();
    // Shows the loaded interstitial: FINISH(1) after it closed; FINISH(0) at once when none is
    // loaded (a new one is requested) or when it cannot be displayed.
    void ShowInterstitial(std::function<void(int)> finish);
    // Shows a rewarded video, loading one first when none is ready: READY(1) just before it shows,
    // READY(0) when loading failed for good; CALLBACK(1 when the reward was granted, else 0)
    // after it closed.
    void ShowRewardVideo(std::function<void(int)> callback, std::function<void(int)> ready);
    // Banners are never shown by the game; the network has none on this platform.
    void InitializeBannerAds();
    void ShowBanner(bool show);

    bool initialized = false;
    std::string sdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    std::function<void(int)> callbackIntertitial;
    std::function<void(int)> callbackRewardVideo;
    std::function<void(int)> callbackRewardVideoReady;
    int rewardResult = 0;
    int retryCount = 0;
    int retryInterstitalCount = 0;
    bool callbackLoadAndShow = false;

    bool IsInterstitialReady() const;
    bool IsRewardedReady() const;

protected:
    void OnDestroy() override;

private:
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void OnInterstitialEvent(engine::SponsoredVideo::Event event);
    void OnRewardedEvent(engine::SponsoredVideo::Event event);
    void RewardedFailure(const char* countOverEvent, float retryDelay);
    engine::Routine After(float seconds, std::function<void()> action);

    std::unique_ptr<engine::SponsoredVideo::Placement> interstitial;
    std::unique_ptr<engine::SponsoredVideo::Placement> rewarded;
    engine::RoutineHandle interstitialRetryCo;
    engine::RoutineHandle rewardedRetryCo;
};
