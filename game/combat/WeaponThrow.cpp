#include "game/combat/WeaponThrow.h"

#include "engine/physics/Collision.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/WeaponDamage.h"
#include "game/combat/WeaponEffect.h"

namespace {
const engine::Registration<WeaponThrow> reg("WeaponThrow", [](auto& f) {
    f.Field("throwType", &WeaponThrow::throwType)
        .Field("speed", &WeaponThrow::speed)
        .Field("distance", &WeaponThrow::distance)
        .Field("dropSpeed", &WeaponThrow::dropSpeed)
        .Field("destroyEffect", &WeaponThrow::destroyEffect)
        .Field("weaponDamage", &WeaponThrow::weaponDamage)
        .Field("weaponEffect", &WeaponThrow::weaponEffect)
        .Field("child", &WeaponThrow::child)
        .Field("shadow", &WeaponThrow::shadow);
});
}  // namespace

void WeaponThrow::Throw(int thrower, const engine::Vec3& target,
                        std::shared_ptr<WeaponAbility> throwerAbility, float baseDamage) {
    // TODO(impl)
    (void)thrower;
    (void)target;
    (void)throwerAbility;
    (void)baseDamage;
}

void WeaponThrow::OnHitPlayer(PlayCharacter* hitCharacter) {
    // TODO(impl)
    (void)hitCharacter;
}

void WeaponThrow::OnHitWall(const engine::Collision& collision) {
    // TODO(impl)
    (void)collision;
}

void WeaponThrow::CheckDestroy() {
    // TODO(impl)
}

void WeaponThrow::Start() {
    // TODO(impl)
}

void WeaponThrow::Update() {
    // TODO(impl)
}

engine::Routine WeaponThrow::DestroyRoutine(float time) {
    // TODO(impl)
    (void)time;
    co_return;
}

engine::Routine WeaponThrow::ReturnRoutine(float time) {
    // TODO(impl)
    (void)time;
    co_return;
}
