#pragma once
#include "game/combat/WeaponEffect.h"

// Slows the fighter it hits.
class WeaponEffectIce : public WeaponEffect {
public:
    float time = 0;  // seconds of slow
    float slow = 0;  // percent of base speed the victim keeps
};
