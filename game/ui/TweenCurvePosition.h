#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/ui/TweenCurve.h"

namespace engine {
class Node;
}

// Moves a node from From to To (local position when isLocal, else world position).
class TweenCurvePosition : public TweenCurve {
public:
    engine::Ref<engine::Node> target;
    bool isLocal = true;
    engine::Vec3 From{0, 0, 0};
    engine::Vec3 To{0, 0, 0};
    engine::Vec3 origin{0, 0, 0};

    void SetTarget(engine::Node* node) { target = node; }

    void Awake() override;

protected:
    void Rollback() override;
    void OnUpdate(float factor) override;
    bool OnPlay() override;
    void OnStop() override {}
};
