#include "game/combat/PlayCharacterAttackCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<PlayCharacterAttackCollider> reg("PlayCharacterAttackCollider");
}  // namespace

void PlayCharacterAttackCollider::SetPlayCharacter(PlayCharacter* owner) {
    // TODO(impl)
    (void)owner;
}

void PlayCharacterAttackCollider::OnTriggerEnter(engine::Collider& other) {
    // TODO(impl)
    (void)other;
}
