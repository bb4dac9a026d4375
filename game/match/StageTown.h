#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

// Puts the town's healer and trainer labels on screen over their characters.
class StageTown : public engine::Component {
public:
    engine::Ref<engine::Node> healer;
    engine::Ref<engine::Node> abilityHelper;

protected:
    void Update() override;
};
