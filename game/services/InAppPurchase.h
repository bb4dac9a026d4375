#pragma once
#include "game/core/SceneSingleton.h"

// The store. Start-up initialises it once the tables are loaded; the catalogue and purchases come
// with the store work.
class InAppPurchase : public SceneSingleton<InAppPurchase> {
public:
    void Init() override { initialized = true; }
    bool initialized = false;
};
