#pragma once
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "game/core/SceneSingleton.h"
#include "game/services/AdsType.h"

// The one door to advertisements: rewarded videos (respawn, doubled rewards, chest picks, fighter
// unlocks, card-shop cards, the town's offers) and interstitials (end of a match, leaving one).
// It hides which network serves: the primary network (VantorAppLovin) first, the secondary
// (GoogleAdmob) when the primary has none; or, with useApplovin off, a priority list of sources
// with the primary last. Interstitials are paced: one may show only when the count-down since
// the last ad has run out. Callers hear one number: 1 = rewarded / shown, 0 = not.
class AdManager : public SceneSingleton<AdManager> {
public:
    using ShowAdsFunc =
        std::function<void(AdsType adsType, std::function<void(int)> ready, std::function<void(int)> result)>;
    using ShowAdsFunc2 = std::function<void(std::function<void(int)> result)>;

    static constexpr float kRewardAnswerDelay =
        0.3f;  // seconds between a fallback video's close and its answer
    static constexpr float kDefaultRefreshTime = 30;

    // Start-up: starts the secondary network (the primary is started by the application flow);
    // in priority-list mode the secondary network becomes the only source of both lists.
    void Init() override;
    // Shows a rewarded video; SHOWRESULT(1) when the reward was earned, SHOWRESULT(0) otherwise;
    // READYOK (may be empty) just before a video shows.
    void ShowRewardVideo(AdsType adsType, std::function<void(int)> showResult,
                         std::function<void()> readyOK = {});
    // Shows an interstitial when the pacing allows; SHOWRESULT(1) after one was shown, else 0.
    void ShowInterstitial(std::function<void(int)> showResult);
    bool IsTimeShowInterstitial() const { return showInterstitialTime <= 0; }
    // Priority-list mode: the secondary network forgets its pending ready answer.
    void CancelShowRewardBasedVideo();
    // The pacing the game configures (GameConfig's refreshInterstitialTime); applied when the
    // manager starts, or at once when it has started already.
    void SetRefreshInterstitialTime(float seconds);

    // Shows or hides the loading cover around a rewarded video; the UI installs it.
    static void SetLoadingCover(std::function<void(bool)> cover);

    bool useApplovin = true;
    std::vector<ShowAdsFunc> showRewardAdsTypePrioty;
    std::vector<ShowAdsFunc2> showInterstitialAdsTypePrioty;
    float interstitialRefreshTime = kDefaultRefreshTime;
    float showInterstitialTime = kDefaultRefreshTime;
    bool pause = false;
    bool showAdsFlag = false;
    int googleAdsRequestCount = 0;

    bool initialized = false;
    int interstitialRequests = 0;
    int rewardRequests = 0;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void ResetCountdown() { showInterstitialTime = interstitialRefreshTime; }
    void ShowRewardVideoGoogle(AdsType adsType, std::function<void()> readyOK,
                               std::function<void(int)> showResult);
    void ShowInterstitialGoogle(std::function<void(int)> showResult);
    void TryRewardSource(size_t index, AdsType adsType, std::function<void()> readyOK,
                         std::function<void(int)> showResult);
    void TryInterstitialSource(size_t index, std::function<void(int)> showResult);
    void ShowRewardVideoPrimaryLast(std::function<void()> readyOK, std::function<void(int)> showResult);
    static void Cover(bool show);
    engine::Routine After(float seconds, std::function<void()> action);

    std::optional<float> configuredRefreshTime;
    bool started = false;
    bool creating = false;
};
