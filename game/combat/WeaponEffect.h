#pragma once
#include "engine/core/Component.h"

enum class WeaponEffectType : int { ice = 0 };

// A special effect a weapon applies on every hit.
class WeaponEffect : public engine::Component {
public:
    WeaponEffectType effectType = WeaponEffectType::ice;
};
