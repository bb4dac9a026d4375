/*
 * Registers the component type with its weaponDamage reference and damage value as named fields.
 */
#include "game/match/Trap.h"

#include "engine/core/ComponentRegistry.h"
#include "game/combat/WeaponDamage.h"

namespace {
const engine::Registration<Trap> reg("Trap", [](auto& f) {
    f.Field("weaponDamage", &Trap::weaponDamage).Field("damage", &Trap::damage);
});
}  // namespace
