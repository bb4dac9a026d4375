#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class StageItem;

// Design-time tool: pick a StageItem with the pointer and drag it on the ground grid.
class StageManager : public engine::Component {
public:
    engine::Ref<StageItem> selectItem;

protected:
    void Update() override;
};
