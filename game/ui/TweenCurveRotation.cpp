/*
 * Turns a node between two Euler rotations by blending them as quaternions, with the local
 * rotation saved in OnPlay for Rollback.
 */
#include "game/ui/TweenCurveRotation.h"

#include "engine/core/Node.h"

namespace {
const engine::Registration<TweenCurveRotation> reg("TweenCurveRotation", [](auto& f) {
    RegisterTweenFields(f);
    f.Field("target", &TweenCurveRotation::target)
        .Field("From", &TweenCurveRotation::From)
        .Field("To", &TweenCurveRotation::To);
});

// Normalised linear blend along the shorter way round.
engine::Quat Nlerp(engine::Quat a, engine::Quat b, float t) {
    // A quaternion and its negative are the same rotation, so flipping one picks the shorter arc.
    // From 0 to 270 degrees about one axis therefore turns 90 degrees backwards, and 0 to 360 does
    // not turn at all.
    if (glm::dot(a, b) < 0) b = -b;
    // The linear mix is shorter than unit length between the ends and must be rescaled to be a
    // rotation.
    return glm::normalize(engine::Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                       a.z + (b.z - a.z) * t));
}
}  // namespace

void TweenCurveRotation::Awake() {
    if (!target) target = &node();
}

bool TweenCurveRotation::OnPlay() {
    engine::Node* n = target.get();
    if (!n) return false;
    origin = n->localRotation();
    return true;
}

void TweenCurveRotation::OnUpdate(float factor) {
    if (engine::Node* n = target.get())
        n->SetLocalRotation(
            Nlerp(engine::EulerToQuat(From), engine::EulerToQuat(To), engine::Clamp01(factor)));
}

void TweenCurveRotation::Rollback() {
    if (engine::Node* n = target.get()) n->SetLocalRotation(origin);
}
