#pragma once
#include <vector>

#include "engine/anim/AnimEvent.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class PlayCharacter;
class PlayCharacterAttackCollider;

// The designer's values of one fighter model, carried by its template; it also passes the model's
// animation events on to the fighter that owns the model.
class PlayCharacterAttribute : public engine::Component, public engine::AnimEventReceiver {
public:
    // Binds the model to its fighter (and its melee hit volume, if any).
    void SetPlayCharacter(PlayCharacter* character);
    void OnAnimEvent(const engine::AnimEvent& event) override;

    engine::Ref<PlayCharacterAttackCollider> attackCollider;
    float force = 1000;      // rigid-body mode
    float stopVelocity = 4;  // rigid-body mode
    bool UseAttackedMotion = true;
    bool UseDamageMotion = true;  // passed with this fighter's melee hits
    bool TrapCollision = true;    // target searches can find the fighter
    engine::Ref<engine::Node> Weapon;
    std::vector<engine::Ref<engine::Node>> WeaponEffectTemp;
    engine::TemplateRef WeaponProjectile;  // none: the fighter throws nothing
    std::vector<float> WeaponProjectileThrowDegree;
    engine::TemplateRef WeaponBoundaryGuide;  // the player's landing marker
    engine::Color WeaponBoundaryEnableColor;
    engine::Color WeaponBoundaryDisableColor;
    float WeaponThrowDistance = 0;  // throw range; also the AI's attack range
    float WeaponThrowHeight = 0;    // release height above the model's capsule
    float WeaponThrowTerm = 2;      // reload seconds before modifiers
    engine::Ref<PlayCharacter> characterMain;
};
