#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/services/SponsoredVideo.h"
#include "game/core/SceneSingleton.h"
#include "game/services/AdsType.h"

// The secondary advertisement network's adapter, the fallback of the ad manager: keeps one
// interstitial loaded and loads rewarded videos on demand. Placements are settings
// ("admobInterstitialAdUnitId", "admobRewardedAdUnitId", "admobBannerAdUnitId"; each publisher
// id plus slot id), and so are the test devices every request names ("admobTestDevices", comma
// separated).
class GoogleAdmob : public SceneSingleton<GoogleAdmob> {
public:
    static constexpr const char* kNetwork = "admob";

    // Starts the network; once it is up, an interstitial is preloaded.
    void InitAds();
    // Shows the preloaded interstitial and FINISH(1) after it closed; with none loaded, requests
    // one and FINISH(0) at once.
    void ShowInterstitial(std::function<void(int)> finish);
    // Loads a rewarded video now: READY(1) and shows it when it loaded, READY(0) when loading
    // failed; RESULT(1 when the reward was granted, else 0) after it closed.
    void ShowRewardBasedVideo(AdsType adsType, std::function<void(int)> ready,
                              std::function<void(int)> result);
    // Forgets the pending ready answer.
    void CancelShowRewardBasedVideo() { readyAdsEnd = nullptr; }
    bool IsVideoReady() const;
    // Banners are never requested by the game; the network has none on this platform.
    void RequestBanner();
    void ShowBanner(bool enable);

    bool initialized = false;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    std::vector<std::string> testDevices;
    bool bannerInit = false;
    std::function<void(int)> finishInterstitial;
    std::function<void(int)> readyAdsEnd;
    std::function<void(int)> showAdsEnd;
    bool loadvideoReq = false;
    bool redwardSuccess = false;

    bool IsInterstitialReady() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RequestInterstitial();
    void OnInterstitialEvent(engine::SponsoredVideo::Event event);
    void OnRewardedEvent(engine::SponsoredVideo::Event event);

    std::unique_ptr<engine::SponsoredVideo::Placement> interstitial;
    std::unique_ptr<engine::SponsoredVideo::Placement> rewardBasedVideo;
};
