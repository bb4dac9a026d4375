#include "game/combat/WeaponDamage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collision.h"
#include "game/combat/WeaponThrow.h"

namespace {
const engine::Registration<WeaponDamage> reg("WeaponDamage");
}  // namespace

void WeaponDamage::SetInfo(WeaponThrow* throwMain, int thrower) {
    // TODO(impl)
    (void)throwMain;
    (void)thrower;
}

void WeaponDamage::OnCollisionEnter(const engine::Collision& collision) {
    // TODO(impl)
    (void)collision;
}
