/*
 * Tints a sprite renderer along the tween curve, writing its colour directly; the colour found by
 * OnPlay is what Rollback restores.
 */
#include "game/ui/TweenCurveSpriteColor.h"

#include "engine/core/Node.h"

namespace {
const engine::Registration<TweenCurveSpriteColor> reg("TweenCurveSpriteColor", [](auto& f) {
    RegisterTweenFields(f);
    f.Field("target", &TweenCurveSpriteColor::target)
        .Field("From", &TweenCurveSpriteColor::From)
        .Field("To", &TweenCurveSpriteColor::To);
});

// Not clamped: a curve that overshoots pushes the colour past its ends.
engine::Color Blend(const engine::Color& a, const engine::Color& b, float f) {
    // Alpha is blended like the other channels, so equal colours with alpha 1 and 0 make a fade:
    // factor 0.25 leaves 0.75.
    return {a.r * (1 - f) + b.r * f, a.g * (1 - f) + b.g * f, a.b * (1 - f) + b.b * f,
            a.a * (1 - f) + b.a * f};
}
}  // namespace

void TweenCurveSpriteColor::Awake() {
    if (!target) target = node().GetComponent<engine::SpriteRenderer>();
}

bool TweenCurveSpriteColor::OnPlay() {
    auto* t = target.get();
    if (!t) return false;
    // Read again at each Play, so a restart midway saves the blended colour then showing.
    origin = t->color;
    return true;
}

void TweenCurveSpriteColor::OnUpdate(float factor) {
    if (auto* t = target.get()) t->color = Blend(From, To, factor);
}

void TweenCurveSpriteColor::Rollback() {
    if (auto* t = target.get()) t->color = origin;
}
