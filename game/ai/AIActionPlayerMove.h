#pragma once
#include "engine/core/Routine.h"
#include "game/ai/AIActionBase.h"

// The rival walks: to its move target (a fighter, stopping within 0.8 throw ranges, or a gem), or
// wandering when it has none; with an attack target it shoots at where that fighter will be,
// and while chasing it repositions around it every 0.3 s.
class AIActionPlayerMove : public AIActionBase {
public:
    void UpdateAction() override;
    bool Run() override;
    void Stop() override;

    engine::RoutineHandle attackCo;  // unused
    bool attackStart = false;
    float attackMoveTime = 0;
    engine::Vec3 moveDir{0, 0, 0};
};
