#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

// An arena decoration holding two trap variants; no behaviour.
class TrapController : public engine::Component {
public:
    engine::Ref<engine::Node> TypeVertical;
    engine::Ref<engine::Node> TypeHorizontal;
    int Damage = 0;
};
