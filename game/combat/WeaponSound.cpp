/*
 * Registers the two clips under the field names that templates use.
 */
#include "game/combat/WeaponSound.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<WeaponSound> reg("WeaponSound", [](auto& f) {
    f.Field("ActiveSND", &WeaponSound::ActiveSND).Field("HitSND", &WeaponSound::HitSND);
});
}  // namespace
