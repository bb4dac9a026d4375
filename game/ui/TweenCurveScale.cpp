/*
 * Scales a node between From and To, with the local scale saved in OnPlay for Rollback.
 */
#include "game/ui/TweenCurveScale.h"

#include "engine/core/Node.h"

namespace {
const engine::Registration<TweenCurveScale> reg("TweenCurveScale", [](auto& f) {
    RegisterTweenFields(f);
    f.Field("target", &TweenCurveScale::target)
        .Field("From", &TweenCurveScale::From)
        .Field("To", &TweenCurveScale::To);
});
}

void TweenCurveScale::Awake() {
    if (!target) target = &node();
}

bool TweenCurveScale::OnPlay() {
    engine::Node* n = target.get();
    if (!n) return false;
    origin = n->localScale();
    return true;
}

void TweenCurveScale::OnUpdate(float factor) {
    // The clamp removes any overshoot: from 1 to 1.5, factor 0.5 gives 1.25, while 1.2 still gives
    // 1.5.
    if (engine::Node* n = target.get()) n->SetLocalScale(glm::mix(From, To, engine::Clamp01(factor)));
}

void TweenCurveScale::Rollback() {
    if (engine::Node* n = target.get()) n->SetLocalScale(origin);
}
