#pragma once
#include "game/ai/AIActionBase.h"

// The NPC walks to its move target and strikes once it is within throw range; without a target
// it wanders (a short random step in a crowded match, otherwise away from the world origin).
class AIActionNPCMove : public AIActionBase {
public:
    void UpdateAction() override;
    bool Run() override;
    void Stop() override;

    bool moveEnable = false;
    engine::Vec3 moveDir{0, 0, 0};
};
