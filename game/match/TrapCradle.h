#pragma once
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/match/Trap.h"

// A swinging trap decoration: shows its idle effect and waits.
class TrapCradle : public Trap {
public:
    engine::Ref<engine::Node> EffectIdle;
    engine::Ref<engine::Node> EffectReady;
    engine::Ref<engine::Node> Bullet;
    float Distance = 0;
    float ReadyTime = 0;
    bool ready = false;

protected:
    void Start() override;

private:
    engine::Routine Idle();
};
