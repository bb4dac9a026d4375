#include "game/combat/PlayCharacterAttribute.h"

#include "game/combat/PlayCharacter.h"
#include "game/combat/PlayCharacterAttackCollider.h"

namespace {
const engine::Registration<PlayCharacterAttribute> reg("PlayCharacterAttribute", [](auto& f) {
    using A = PlayCharacterAttribute;
    f.Field("attackCollider", &A::attackCollider)
        .Field("force", &A::force)
        .Field("stopVelocity", &A::stopVelocity)
        .Field("UseAttackedMotion", &A::UseAttackedMotion)
        .Field("UseDamageMotion", &A::UseDamageMotion)
        .Field("TrapCollision", &A::TrapCollision)
        .Field("Weapon", &A::Weapon)
        .Field("WeaponEffectTemp", &A::WeaponEffectTemp)
        .Field("WeaponProjectile", &A::WeaponProjectile)
        .Field("WeaponProjectileThrowDegree", &A::WeaponProjectileThrowDegree)
        .Field("WeaponBoundaryGuide", &A::WeaponBoundaryGuide)
        .Field("WeaponBoundaryEnableColor", &A::WeaponBoundaryEnableColor)
        .Field("WeaponBoundaryDisableColor", &A::WeaponBoundaryDisableColor)
        .Field("WeaponThrowDistance", &A::WeaponThrowDistance)
        .Field("WeaponThrowHeight", &A::WeaponThrowHeight)
        .Field("WeaponThrowTerm", &A::WeaponThrowTerm);
});
}  // namespace

void PlayCharacterAttribute::SetPlayCharacter(PlayCharacter* character) {
    // TODO(impl)
    (void)character;
}

void PlayCharacterAttribute::OnAnimEvent(const engine::AnimEvent& event) {
    // TODO(impl)
    (void)event;
}
