/*
 * Tints a mesh renderer's material along the tween curve: OnPlay saves the current colour,
 * OnUpdate writes a blend of From and To, and Rollback writes the saved colour back.
 */
#include "game/ui/TweenCurveMeshColor.h"

#include "engine/core/Node.h"

namespace {
const engine::Registration<TweenCurveMeshColor> reg("TweenCurveMeshColor", [](auto& f) {
    RegisterTweenFields(f);
    f.Field("target", &TweenCurveMeshColor::target)
        .Field("From", &TweenCurveMeshColor::From)
        .Field("To", &TweenCurveMeshColor::To);
});

// Not clamped: a curve that overshoots pushes the colour past its ends.
engine::Color Blend(const engine::Color& a, const engine::Color& b, float f) {
    // A channel going from 0.2 to 0.6 gives 0.4 at factor 0.5 and 0.68 at 1.2.
    return {a.r * (1 - f) + b.r * f, a.g * (1 - f) + b.g * f, a.b * (1 - f) + b.b * f,
            a.a * (1 - f) + b.a * f};
}
}  // namespace

void TweenCurveMeshColor::Awake() {
    if (!target) target = node().GetComponent<engine::MeshRenderer>();
}

bool TweenCurveMeshColor::OnPlay() {
    auto* t = target.get();
    // False makes Play stop the tween at once, so no frame is spent on a missing renderer.
    if (!t) return false;
    origin = t->material().color;
    return true;
}

void TweenCurveMeshColor::OnUpdate(float factor) {
    if (auto* t = target.get()) t->material().color = Blend(From, To, factor);
}

void TweenCurveMeshColor::Rollback() {
    if (auto* t = target.get()) t->material().color = origin;
}
