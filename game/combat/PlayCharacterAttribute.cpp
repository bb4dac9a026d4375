/*
 * Ties a fighter model to the PlayCharacter that uses it. SetPlayCharacter stores the fighter here
 * and passes it on to the melee volume and to the links in the rig, so it has to run before
 * contacts or animation events can have an effect. From then on OnAnimEvent translates each known
 * event id into one call on that fighter.
 */
#include "game/combat/PlayCharacterAttribute.h"

#include "engine/core/Node.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/PlayCharacterAnimEvent.h"
#include "game/combat/PlayCharacterAttackCollider.h"

namespace {
const engine::Registration<PlayCharacterAttribute> reg("PlayCharacterAttribute", [](auto& f) {
    using A = PlayCharacterAttribute;
    // characterMain is not among these fields, since it is set at run time by SetPlayCharacter.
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
    characterMain = character;
    if (attackCollider) attackCollider->SetPlayCharacter(character);
    // Any link a model keeps deeper in its rig points at the same fighter.
    for (PlayCharacterAnimEvent* link : node().GetComponentsInChildren<PlayCharacterAnimEvent>(true))
        link->characterMain = character;
}

void PlayCharacterAttribute::OnAnimEvent(const engine::AnimEvent& event) {
    // The ids are worked out on the first event and kept, so later events only compare integers.
    static const int kEnd = engine::AnimEvent::Id("OnAnimEnd");
    static const int kComboCheckStart = engine::AnimEvent::Id("OnAnimAttackComboCheckStart");
    static const int kComboCheckEnd = engine::AnimEvent::Id("OnAnimAttackComboCheckEnd");
    static const int kComboEnd = engine::AnimEvent::Id("OnAnimAttackComboEnd");
    static const int kThrow = engine::AnimEvent::Id("OnAnimThrow");
    PlayCharacter* fighter = characterMain.get();
    // Events of a model that has no fighter bound are dropped here.
    if (!fighter) return;
    // An id that matches none of the five falls through and is ignored.
    if (event.id == kEnd)
        fighter->OnAnimEnd();
    else if (event.id == kThrow)
        fighter->OnAnimThrow();
    else if (event.id == kComboCheckStart)
        fighter->OnAnimAttackComboCheckStart();
    else if (event.id == kComboCheckEnd)
        fighter->OnAnimAttackComboCheckEnd();
    else if (event.id == kComboEnd)
        fighter->OnAnimAttackComboEnd();
}
