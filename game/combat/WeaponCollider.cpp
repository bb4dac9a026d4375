/*
 * Lets code that holds a collider's node reach the weapon it belongs to, through a link set on the
 * template.
 */
#include "game/combat/WeaponCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "game/combat/WeaponThrow.h"

namespace {
const engine::Registration<WeaponCollider> reg("WeaponCollider", [](auto& f) {
    f.Field("baseObject", &WeaponCollider::baseObject);
});
}  // namespace

WeaponThrow* WeaponCollider::GetBaseObject() const {
    return baseObject.get();
}
