#include "game/combat/WeaponHit.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<WeaponHit> reg("WeaponHit");
}  // namespace

void WeaponHit::SetPlayCharacter(PlayCharacter* owner) {
    // TODO(impl)
    (void)owner;
}

void WeaponHit::OnTriggerEnter(engine::Collider& other) {
    // TODO(impl)
    (void)other;
}
