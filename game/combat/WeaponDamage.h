#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class WeaponThrow;

// On a thrown weapon's solid collider: reports fighters and "WeaponWall" walls it strikes.
class WeaponDamage : public engine::Component {
public:
    void SetInfo(WeaponThrow* throwMain, int thrower);

    engine::Ref<WeaponThrow> weapon;
    int playerIndex = 0;

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;
};
