#pragma once
#include "game/ai/AIActionBase.h"

// The rival backs off: away from a fighter it fears (with up to 45 degrees of randomness either
// way) or toward a gem, shooting back at its attack target as it goes.
class AIActionPlayerRunaway : public AIActionBase {
public:
    bool Run() override;
    void Stop() override;

    bool moveEnable = false;
    engine::Vec3 moveDir{0, 0, 0};
    engine::Ref<engine::Node> moveTargetEmpty;  // unused
};
