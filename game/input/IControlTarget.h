#pragma once
#include "engine/core/Math.h"

// What the controls steer: the player's fighter, as the sticks and the attack button see it. The
// fighter implements it, so the controls need not know the fighter's class.
class IControlTarget {
public:
    virtual ~IControlTarget() = default;

    virtual void OnStand() = 0;
    virtual void OnMove(const engine::Vec3& dir) = 0;
    // The aim stick while it is held (length 0..1).
    virtual void OnAim(const engine::Vec3& dir) = 0;
    // The aim stick's release, or a tap when shorter than 0.3.
    virtual void OnAttack(const engine::Vec3& dir) = 0;
    virtual void OnAttackStop() = 0;
};
