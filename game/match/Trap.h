#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class WeaponDamage;

// An arena decoration with a damage setting; it deals no damage.
class Trap : public engine::Component {
public:
    engine::Ref<WeaponDamage> weaponDamage;
    float damage = 0;
};
