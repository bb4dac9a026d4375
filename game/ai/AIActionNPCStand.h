#pragma once
#include "game/ai/AIActionBase.h"

// The NPC stands where it is.
class AIActionNPCStand : public AIActionBase {
public:
    bool Run() override;
};
