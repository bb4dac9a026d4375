/*
 * Runs the tween clock: Play resets it and has the subclass save its origin, Update passes curve
 * values to OnUpdate, and Stop ends the run.
 */
#include "game/ui/TweenCurve.h"

#include "engine/core/Time.h"

void TweenCurve::Play(bool overlay) {
    if (playing && !overlay) return;
    time = 0;
    playing = true;
    // With nothing to animate the tween ends at once, and the stop callback still runs.
    if (!OnPlay()) Stop(false);
}

void TweenCurve::Stop(bool rollback) {
    time = 0;
    if (playing) {
        // Cleared before the callback, so a Play(false) made inside it is accepted.
        playing = false;
        OnStop();
        // The callback may start this tween again; take a copy in case it replaces itself.
        if (auto callback = stopCallBack) callback();
    }
    if (rollbackOrigin || rollback) Rollback();
}

void TweenCurve::Start() {
    if (autoPlay) Play(true);
}

void TweenCurve::Update() {
    if (!playing || animationCurve.empty()) return;
    time += engine::Time::deltaTime() * curveSpeed;
    OnUpdate(animationCurve.Evaluate(time));
    if (animationCurve.EndsAfterLastKey() && time > animationCurve.lastTime()) Stop(false);
}
