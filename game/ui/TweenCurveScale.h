#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/ui/TweenCurve.h"

namespace engine {
class Node;
}

// Scales a node from From to To (local scale); the "pop" of a number label.
class TweenCurveScale : public TweenCurve {
public:
    engine::Ref<engine::Node> target;
    engine::Vec3 From{1, 1, 1};
    engine::Vec3 To{1, 1, 1};
    engine::Vec3 origin{1, 1, 1};

    void SetTarget(engine::Node* node) { target = node; }

    void Awake() override;

protected:
    void Rollback() override;
    void OnUpdate(float factor) override;
    bool OnPlay() override;
    void OnStop() override {}
};
