#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/ui/TweenCurve.h"

namespace engine {
class Node;
}

// Turns a node from the rotation of the Euler angles From to that of To (local rotation).
class TweenCurveRotation : public TweenCurve {
public:
    engine::Ref<engine::Node> target;
    engine::Vec3 From{0, 0, 0};
    engine::Vec3 To{0, 0, 0};
    engine::Quat origin{1, 0, 0, 0};

    void Awake() override;

protected:
    void Rollback() override;
    void OnUpdate(float factor) override;
    bool OnPlay() override;
    void OnStop() override {}
};
