/*
 * Moves a thrown node in a straight line until its height reaches zero, then removes it after a
 * delay. Throw sets the heading and direction, and Update does the moving and starts the
 * countdown. Touching a collider tagged Stage_Floor removes the node at once.
 */
#include "game/combat/ThrowItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/combat/WeaponDamage.h"
#include "game/core/CommonFunc.h"

namespace {
const engine::Registration<ThrowItem> reg("ThrowItem", [](auto& f) {
    f.Field("speed", &ThrowItem::speed)
        .Field("selfDestroyTime", &ThrowItem::selfDestroyTime)
        .Field("child", &ThrowItem::child)
        .Field("weaponDamage", &ThrowItem::weaponDamage);
});
}  // namespace

void ThrowItem::Throw(int thrower, const engine::Vec3& dir, float damageAmount) {
    playerIndex = thrower;
    damage = damageAmount;
    const engine::Vec3 e = node().eulerAngles();
    node().SetEulerAngles(engine::Vec3(e.x, CommonFunc::GetDegree(dir), e.z));
    const float len = glm::length(dir);
    // A direction too short to normalize becomes zero, so the item stays in place instead of
    // dividing by almost nothing.
    throwDir = len > 1e-6f ? dir / len : engine::Vec3(0);
    destroyReserve = false;
}

void ThrowItem::Update() {
    if (destroyReserve) return;
    const float height = child ? child->position().y : node().position().y;
    if (height > 0) {
        node().SetPosition(node().position() + throwDir * engine::Time::deltaTime() * speed);
    } else if (selfDestroyTime > 0) {
        // Set before the routine starts, so later frames return early and do not start another
        // countdown.
        destroyReserve = true;
        destroyRoutine = StartRoutine(DestroyAfter(selfDestroyTime));
    }
}

void ThrowItem::OnTriggerEnter(engine::Collider& other) {
    if (other.node().CompareTag("Stage_Floor")) engine::Destroy(&node());
}

engine::Routine ThrowItem::DestroyAfter(float seconds) {
    co_await engine::Wait(seconds);
    engine::Destroy(&node());
}
