/*
 * Turns a trigger contact of an NPC's hit volume into a melee hit. The owner must be bound through
 * SetPlayCharacter first; a contact then finds the touched model's fighter and passes it to the
 * owner's AttackEnemy.
 */
#include "game/combat/PlayCharacterAttackCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/PlayCharacterAttribute.h"

namespace {
const engine::Registration<PlayCharacterAttackCollider> reg("PlayCharacterAttackCollider");
}  // namespace

void PlayCharacterAttackCollider::SetPlayCharacter(PlayCharacter* owner) {
    character = owner;
}

void PlayCharacterAttackCollider::OnTriggerEnter(engine::Collider& other) {
    PlayCharacter* own = character.get();
    // Only NPC fighters hit in melee, and never themselves.
    if (!own || own->GetTeamSide() != PlayerID::npc) return;
    // Touching something without this component, such as scenery, ends without a hit.
    auto* touched = other.node().GetComponent<PlayCharacterAttribute>();
    if (!touched || touched->characterMain == own) return;
    own->AttackEnemy(touched->characterMain.get());
}
