#pragma once
#include "game/ai/AIActionBase.h"

// The rival stands where it is.
class AIActionPlayerStand : public AIActionBase {
public:
    bool Run() override;
};
