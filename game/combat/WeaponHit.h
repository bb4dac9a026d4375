#pragma once
#include "game/combat/Weapon.h"

// The second name content gives a melee hit volume; it behaves exactly as Weapon.
class WeaponHit : public Weapon {};
