/*
 * Registers the trap's settings, inherited ones included, then at start shows the idle effect,
 * hides the ready effect and enters a routine that waits forever.
 */
#include "game/match/TrapCradle.h"

#include "engine/core/ComponentRegistry.h"
#include "game/combat/WeaponDamage.h"
#include "game/core/NodeHelpers.h"

namespace {
const engine::Registration<TrapCradle> reg("TrapCradle", [](auto& f) {
    // A pointer to an inherited member has the base type Trap::*, so the casts turn these two into
    // TrapCradle::* like the fields that follow.
    f.Field("weaponDamage", static_cast<engine::Ref<WeaponDamage> TrapCradle::*>(&TrapCradle::weaponDamage))
        .Field("damage", static_cast<float TrapCradle::*>(&TrapCradle::damage))
        .Field("EffectIdle", &TrapCradle::EffectIdle)
        .Field("EffectReady", &TrapCradle::EffectReady)
        .Field("Bullet", &TrapCradle::Bullet)
        .Field("Distance", &TrapCradle::Distance)
        .Field("ReadyTime", &TrapCradle::ReadyTime);
});

constexpr float kTick = 1.0f / 60;
}  // namespace

void TrapCradle::Start() {
    SetActive(EffectIdle, true);
    SetActive(EffectReady, false);
    StartRoutine(Idle());
}

engine::Routine TrapCradle::Idle() {
    // The cradle is scenery for now: it keeps its idle look and never fires.
    while (true) co_await engine::Wait(kTick);
}
