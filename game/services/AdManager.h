#pragma once
#include <functional>
#include <utility>

#include "game/core/SceneSingleton.h"

// Advertisement orchestration. Start-up initialises it; rewarded and interstitial offers come
// with the advertisement work.
// What a rewarded video is for: skipping the end of a match, or a reward in the game.
enum class AdsType { gameendSkip = 0, gameReward = 1 };

class AdManager : public SceneSingleton<AdManager> {
public:
    void Init() override { initialized = true; }

    // FIXME: placeholder until the advertisement work: every rewarded video is watched to its
    // reward at once, so SHOWRESULT hears 1 straight away; READYOK (may be empty) is told first.
    void ShowRewardVideo(AdsType adsType, std::function<void(int)> showResult,
                         std::function<void()> readyOK = {}) {
        (void)adsType;
        ++rewardRequests;
        if (readyOK) readyOK();
        if (showResult) showResult(1);
    }

    // FIXME: placeholder until the advertisement work: no interstitial is ever shown, so
    // SHOWRESULT hears 0 at once, as it does when the pacing forbids one.
    void ShowInterstitial(std::function<void(int)> showResult) {
        ++interstitialRequests;
        if (showResult) showResult(0);
    }

    bool initialized = false;
    int interstitialRequests = 0;
    int rewardRequests = 0;
};
