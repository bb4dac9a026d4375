#pragma once
#include "engine/core/Component.h"

// An object the design-time mover can drag around on whole-unit steps.
class StageItem : public engine::Component {
public:
    bool moveStart = true;
};
