#include "game/ui/TweenCurveUITextAlpha.h"

#include "engine/core/Node.h"

namespace {
const engine::Registration<TweenCurveUITextAlpha> reg("TweenCurveUITextAlpha", [](auto& f) {
    RegisterTweenFields(f);
    f.Field("target", &TweenCurveUITextAlpha::target)
        .Field("From", &TweenCurveUITextAlpha::From)
        .Field("To", &TweenCurveUITextAlpha::To);
});
}  // namespace

void TweenCurveUITextAlpha::Awake() {
    if (!target) target = node().GetComponent<engine::ui::Text>();
}

bool TweenCurveUITextAlpha::OnPlay() {
    auto* t = target.get();
    if (!t) return false;
    origin = t->color;
    return true;
}

void TweenCurveUITextAlpha::OnUpdate(float factor) {
    auto* t = target.get();
    if (!t) return;
    // The alpha is kept in the remembered colour as well, so a rollback keeps the last fade.
    origin.a = (1 - factor) * From + factor * To;
    t->color = origin;
}

void TweenCurveUITextAlpha::Rollback() {
    if (auto* t = target.get()) t->color = origin;
}
