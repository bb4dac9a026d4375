#include "game/combat/ThrowItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "game/combat/WeaponDamage.h"

namespace {
const engine::Registration<ThrowItem> reg("ThrowItem", [](auto& f) {
    f.Field("speed", &ThrowItem::speed)
        .Field("selfDestroyTime", &ThrowItem::selfDestroyTime)
        .Field("child", &ThrowItem::child)
        .Field("weaponDamage", &ThrowItem::weaponDamage);
});
}  // namespace

void ThrowItem::Throw(int thrower, const engine::Vec3& dir, float damageAmount) {
    // TODO(impl)
    (void)thrower;
    (void)dir;
    (void)damageAmount;
}

void ThrowItem::Update() {
    // TODO(impl)
}

void ThrowItem::OnTriggerEnter(engine::Collider& other) {
    // TODO(impl)
    (void)other;
}

engine::Routine ThrowItem::DestroyAfter(float seconds) {
    // TODO(impl)
    (void)seconds;
    co_return;
}
