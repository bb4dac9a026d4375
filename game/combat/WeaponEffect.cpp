/*
 * Registers the base effect component, whose type tag tells effects apart.
 */
#include "game/combat/WeaponEffect.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<WeaponEffect> reg("WeaponEffect", [](auto& f) {
    f.Field("effectType", &WeaponEffect::effectType);
});
}  // namespace
