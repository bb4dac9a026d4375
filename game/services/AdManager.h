#pragma once
#include <functional>
#include <utility>

#include "game/core/SceneSingleton.h"

// Advertisement orchestration. Start-up initialises it; rewarded and interstitial offers come
// with the advertisement work.
class AdManager : public SceneSingleton<AdManager> {
public:
    void Init() override { initialized = true; }

    // FIXME: placeholder until the advertisement work: no interstitial is ever shown, so
    // SHOWRESULT hears 0 at once, as it does when the pacing forbids one.
    void ShowInterstitial(std::function<void(int)> showResult) {
        ++interstitialRequests;
        if (showResult) showResult(0);
    }

    bool initialized = false;
    int interstitialRequests = 0;
};
