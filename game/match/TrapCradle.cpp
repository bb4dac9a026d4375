#include "game/match/TrapCradle.h"

#include "engine/core/ComponentRegistry.h"
#include "game/combat/WeaponDamage.h"

namespace {
const engine::Registration<TrapCradle> reg("TrapCradle", [](auto& f) {
    f.Field("weaponDamage", static_cast<engine::Ref<WeaponDamage> TrapCradle::*>(&TrapCradle::weaponDamage))
        .Field("damage", static_cast<float TrapCradle::*>(&TrapCradle::damage))
        .Field("EffectIdle", &TrapCradle::EffectIdle)
        .Field("EffectReady", &TrapCradle::EffectReady)
        .Field("Bullet", &TrapCradle::Bullet)
        .Field("Distance", &TrapCradle::Distance)
        .Field("ReadyTime", &TrapCradle::ReadyTime);
});
}  // namespace

void TrapCradle::Start() {
    // TODO(impl)
}

engine::Routine TrapCradle::Idle() {
    // TODO(impl)
    co_return;
}
