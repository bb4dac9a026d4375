#include "game/combat/Weapon.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<Weapon> reg("Weapon");
}  // namespace

void Weapon::SetPlayCharacter(PlayCharacter* owner) {
    // TODO(impl)
    (void)owner;
}

void Weapon::OnTriggerEnter(engine::Collider& other) {
    // TODO(impl)
    (void)other;
}
