/*
 * Tints a UI image along the tween curve. OnPlay saves the image's colour, OnUpdate replaces it
 * with the blend, and Rollback puts it back.
 */
#include "game/ui/TweenCurveUIColor.h"

#include "engine/core/Node.h"

namespace {
const engine::Registration<TweenCurveUIColor> reg("TweenCurveUIColor", [](auto& f) {
    RegisterTweenFields(f);
    f.Field("target", &TweenCurveUIColor::target)
        .Field("From", &TweenCurveUIColor::From)
        .Field("To", &TweenCurveUIColor::To);
});

// Not clamped: a curve that overshoots pushes the colour past its ends.
engine::Color Blend(const engine::Color& a, const engine::Color& b, float f) {
    // The weights add up to 1 at any factor, so a channel equal in both colours stays constant
    // even on overshoot.
    return {a.r * (1 - f) + b.r * f, a.g * (1 - f) + b.g * f, a.b * (1 - f) + b.b * f,
            a.a * (1 - f) + b.a * f};
}
}  // namespace

void TweenCurveUIColor::Awake() {
    // A target that is already set is kept; otherwise the image on this node is used.
    if (!target) target = node().GetComponent<engine::ui::Image>();
}

bool TweenCurveUIColor::OnPlay() {
    auto* t = target.get();
    if (!t) return false;
    origin = t->color;
    return true;
}

void TweenCurveUIColor::OnUpdate(float factor) {
    if (auto* t = target.get()) t->color = Blend(From, To, factor);
}

void TweenCurveUIColor::Rollback() {
    if (auto* t = target.get()) t->color = origin;
}
