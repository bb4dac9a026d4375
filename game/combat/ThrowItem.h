#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class WeaponDamage;

// A simple projectile: flies straight while its child is above the ground, then removes itself.
// It deals no damage.
class ThrowItem : public engine::Component {
public:
    void Throw(int thrower, const engine::Vec3& dir, float damageAmount);

    float speed = 0;
    float selfDestroyTime = 0;
    engine::Ref<engine::Node> child;
    engine::Ref<WeaponDamage> weaponDamage;
    float damage = 0;
    int playerIndex = 0;
    engine::Vec3 throwDir{0, 0, 1};
    engine::RoutineHandle destroyRoutine;
    bool destroyReserve = false;

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine DestroyAfter(float seconds);
};
