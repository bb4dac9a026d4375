#pragma once
#include "game/core/SceneSingleton.h"

// Advertisement orchestration. Start-up initialises it; rewarded and interstitial offers come
// with the advertisement work.
class AdManager : public SceneSingleton<AdManager> {
public:
    void Init() override { initialized = true; }
    bool initialized = false;
};
