#pragma once
#include "game/ai/AIActionBase.h"

// The NPC marks a point three units away from its enemy. It gives no movement command of its
// own: the fighter goes on with whatever movement it already had.
class AIActionNPCRunaway : public AIActionBase {
public:
    bool Run() override;
    void Stop() override;

    bool moveEnable = false;
    engine::Vec3 moveDir{0, 0, 0};
    engine::Ref<engine::Node> moveTargetEmpty;  // made under the fighter on first use
};
