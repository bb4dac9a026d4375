/*
 * Plays the particle systems on an effect's direct children and, when asked, starts a routine that
 * gives the effect back to the EffectManager.
 */
#include "game/presentation/Effect.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"

namespace {
const engine::Registration<Effect> reg("Effect", [](auto& f) {
    f.Field("effectType", &Effect::effectType).Field("selfDestroyTime", &Effect::selfDestroyTime);
});
}  // namespace

// Zero when no child carries a particle system; StartPlay then starts no count-down. Children
// lasting 0.5 and 1.2 seconds give 1.2.
float Effect::LongestDuration() const {
    float d = 0;
    for (int i = 0; i < node().childCount(); ++i)
        if (auto* ps = node().child(i)->GetComponent<engine::ParticleSystem>()) d = std::max(d, ps->duration);
    return d;
}

void Effect::StartPlay(bool destroyAuto) {
    for (int i = 0; i < node().childCount(); ++i)
        if (auto* ps = node().child(i)->GetComponent<engine::ParticleSystem>()) ps->Play();
    float d = LongestDuration();
    // A replay restarts the count-down instead of adding a second, earlier return.
    if (returnRoutine) StopRoutine(returnRoutine);
    returnRoutine = {};
    if (d > 0 && destroyAuto) returnRoutine = StartRoutine(ReturnAfter(d));
}

engine::Routine Effect::ReturnAfter(float seconds) {
    co_await engine::Wait(seconds);
    // Cleared before the return, so that the next StartPlay on this pooled copy does not try to
    // stop a routine that has already run out.
    returnRoutine = {};
    if (EffectManager* manager = EffectManager::instance()) manager->ReturnEffect(&node());
}
