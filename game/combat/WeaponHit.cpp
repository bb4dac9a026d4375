/*
 * Registers WeaponHit by name, with no fields of its own.
 */
#include "game/combat/WeaponHit.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<WeaponHit> reg("WeaponHit");
}  // namespace
