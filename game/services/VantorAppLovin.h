#pragma once
#include "game/core/SceneSingleton.h"

// The primary advertisement network's adapter; start-up initialises it.
class VantorAppLovin : public SceneSingleton<VantorAppLovin> {
public:
    void Initialize() { initialized = true; }
    bool initialized = false;
};
