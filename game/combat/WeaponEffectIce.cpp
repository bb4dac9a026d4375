/*
 * Registers the slowing effect with its duration and strength.
 */
#include "game/combat/WeaponEffectIce.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<WeaponEffectIce> reg("WeaponEffectIce", [](auto& f) {
    // effectType is declared in the base, so its member pointer is cast to this class.
    f.Field("effectType", static_cast<WeaponEffectType WeaponEffectIce::*>(&WeaponEffectIce::effectType))
        .Field("time", &WeaponEffectIce::time)
        .Field("slow", &WeaponEffectIce::slow);
});
}  // namespace
