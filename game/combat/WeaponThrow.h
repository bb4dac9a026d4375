#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/Routine.h"
#include "game/combat/WeaponAbility.h"
#include "game/combat/WeaponThrowType.h"
#include "game/presentation/EffectManager.h"

namespace engine {
class Animation;
class TrailRenderer;
}  // namespace engine
class PlayCharacter;
class WeaponDamage;
class WeaponEffect;

// A thrown weapon: flies in one of four modes, hits each fighter at most once per flight,
// rebounds off or passes through walls, expires or comes back, and returns to the pool.
class WeaponThrow : public engine::Component {
public:
    WeaponThrowType GetThrowType() const { return throwType; }
    int GetPlayerIndex() const { return playerIndex; }

    // TARGET is a direction, or for lobbed weapons the world point to land on. ABILITY is the
    // thrower's own modifiers, read again at every hit.
    void Throw(int thrower, const engine::Vec3& target, std::shared_ptr<WeaponAbility> ability, float damage);
    void OnHitPlayer(PlayCharacter* hitCharacter);
    void OnHitWall(const engine::Collision& collision);
    // After a hit: back to the pool unless the weapon pierces fighters.
    void CheckDestroy();

    // Set on the template.
    WeaponThrowType throwType = WeaponThrowType::throw_forward;
    float speed = 0;
    float distance = 0;
    float dropSpeed = 30;  // downward acceleration of a lobbed weapon
    engine::TemplateRef destroyEffect;
    engine::Ref<WeaponDamage> weaponDamage;
    engine::Ref<WeaponEffect> weaponEffect;
    engine::Ref<engine::Node> child;  // the landed look of a lobbed weapon, and its height probe
    engine::Ref<engine::Node> shadow;

    int playerIndex = 0;
    engine::Vec3 throwDir{0, 0, 1};
    bool throwFinish = false;                // a lobbed weapon has landed
    std::shared_ptr<WeaponAbility> ability;  // the thrower's own, shared: a skill taken mid-flight counts
    float moveSpeed = 0;
    float destroyTime = 0;
    engine::RoutineHandle destroyRoutine;
    float damage = 0;
    engine::Ref<WeaponEffect> weaponEffectIns;
    engine::Vec3 currentSpeed{0, 0, 0};  // velocity of a lobbed weapon
    bool throwStart = false;             // live: it moves and it hits
    std::vector<engine::Ref<engine::TrailRenderer>> trailList;
    std::vector<engine::Ref<engine::Animation>> animationList;
    engine::OrderedMap<PlayCharacter*, int> attackedList;

    // Out of its thrower's list and back to the pool (also when a match is cleared while it is out).
    void ReturnToPool();

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine DestroyRoutine(float time);
    engine::Routine ReturnRoutine(float time);
    // A lobbed weapon reached the floor (HEIGHT is where its probe ended): it lies there now.
    void Land(float height);
    void FaceHeading(float heading);
    void FindTrails();
    void StopLoopingAnimations();
    void RestartAnimations();
    void StepBackFromWall();
    // The type of the destroyEffect template, read once.
    EffectManager::EffectType DestroyEffectType();

    engine::Vec3 prevPosition{0, 0, 0};  // where the last move began
    bool trailsFound = false;
    bool destroyEffectTypeKnown = false;
    EffectManager::EffectType destroyEffectType = EffectManager::EffectType::None;
};
