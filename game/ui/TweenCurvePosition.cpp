/*
 * Moves a node along the straight line between two points, in local or world space. OnPlay saves
 * the starting position for Rollback.
 */
#include "game/ui/TweenCurvePosition.h"

#include "engine/core/Node.h"

namespace {
const engine::Registration<TweenCurvePosition> reg("TweenCurvePosition", [](auto& f) {
    RegisterTweenFields(f);
    f.Field("target", &TweenCurvePosition::target)
        .Field("isLocal", &TweenCurvePosition::isLocal)
        .Field("From", &TweenCurvePosition::From)
        .Field("To", &TweenCurvePosition::To);
});
}

void TweenCurvePosition::Awake() {
    if (!target) target = &node();
}

bool TweenCurvePosition::OnPlay() {
    engine::Node* n = target.get();
    if (!n) return false;
    // Saved in the space isLocal selects; changing isLocal before a rollback would write the
    // position back in the other space.
    origin = isLocal ? n->localPosition() : n->position();
    return true;
}

void TweenCurvePosition::OnUpdate(float factor) {
    engine::Node* n = target.get();
    if (!n) return;
    // Clamped, so an overshooting curve halts at the ends: from 0 to 10, factor 0.25 gives 2.5 and
    // 1.3 gives 10.
    engine::Vec3 p = glm::mix(From, To, engine::Clamp01(factor));
    if (isLocal)
        n->SetLocalPosition(p);
    else
        n->SetPosition(p);
}

void TweenCurvePosition::Rollback() {
    engine::Node* n = target.get();
    if (!n) return;
    if (isLocal)
        n->SetLocalPosition(origin);
    else
        n->SetPosition(origin);
}
