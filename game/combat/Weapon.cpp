/*
 * Turns trigger contacts into melee hits: the touched collider is resolved to a fighter, and the
 * bound owner attacks it unless it is the owner itself or on the same side.
 */
#include "game/combat/Weapon.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/PlayCharacterAttribute.h"

namespace {
const engine::Registration<Weapon> reg("Weapon");
}  // namespace

void Weapon::SetPlayCharacter(PlayCharacter* owner) {
    character = owner;
}

void Weapon::OnTriggerEnter(engine::Collider& other) {
    PlayCharacter* own = character.get();
    if (!own || !other.isTrigger) return;  // unbound volumes do nothing
    PlayCharacter* touched = nullptr;
    // The attribute's link is tried first; the parent search covers colliders without one.
    if (auto* attr = other.node().GetComponent<PlayCharacterAttribute>()) touched = attr->characterMain.get();
    if (!touched) touched = other.node().GetComponentInParent<PlayCharacter>();
    if (!touched || touched == own || touched->GetTeamSide() == own->GetTeamSide()) return;
    own->AttackEnemy(touched);
}
