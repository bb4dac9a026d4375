#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/Routine.h"
#include "game/combat/ICollider.h"
#include "game/combat/UserSkillInfo.h"
#include "game/combat/WeaponAbility.h"
#include "game/combat/WeaponThrowType.h"
#include "game/input/IControlTarget.h"
#include "game/matchinfo/GamePlayCharacterInfo.h"

namespace engine {
class CharacterController;
class Rigidbody;
}  // namespace engine
class CharacterAnimation;
class DropItem;
class ICharacterBrain;
class PlayCharacterAttribute;
class UIHPInfo;

enum class CharacterMoveType : int { rigidbody = 0, characterController = 1 };

// One fighter on the arena: the player's, a rival or (through its subclass) an NPC. Its side and
// number decide which branches run. It owns its model, its move marker and its landing marker;
// effects and thrown weapons are borrowed from the pools, HP bar and label from the HUD.
class PlayCharacter : public engine::Component, public IControlTarget, public ICollider {
public:
    enum class CharacterMoveState : int { stand = 0, move = 1 };
    enum class CharacterState : int { none = 0, attack = 1, attacked = 2, die = 3 };

    // --- Properties
    const GamePlayCharacterInfo& GetCharacterInfo() const { return characterInfo; }
    int GetCharacterNo() const { return currentCharacterNo; }
    CharacterMoveState GetCurrentMoveState() const { return currentMoveState; }
    CharacterState GetCurrentState() const { return currentState; }
    int GetPlayerIndex() const { return playerIndex; }
    PlayerID GetTeamSide() const { return team; }
    void SetTeamSide(PlayerID side) { team = side; }
    int GetCurrentGemItemCount() const { return currentGemItemCount; }
    int GetPrevGemItemCount() const { return prevGemItemCount; }
    bool Immortal() const { return immortal; }
    int GetKillCount() const { return killCount; }
    int GetLv() const { return level; }
    float GetDieHPBonus() const { return dieHPBonus; }
    float GetDieDamageBonus() const { return dieDamageBonus; }

    // --- Stats
    float GetHP() const;
    float GetHP(float ratio) const;  // (hp + HPAdd) x ratio
    float GetHPAI() const;           // current HP against the base maximum
    float GetDamage() const;         // currentDamage + damageAdd
    float GetDamageAI() const;
    float GetThrowDistance() const;  // the model's WeaponThrowDistance
    bool IsDetectable() const;       // the model's TrapCollision

    // --- Lifecycle (driven by the match)
    virtual void SetCharacterInfo(const GamePlayCharacterInfo& info);
    // Builds the model and the stats; INIT also gives the starting gems.
    virtual void CreateCharacter(bool init);
    virtual void ResetCharacter(bool resetLevel);
    // The weapon template this fighter throws (empty when it throws nothing) and how many copies
    // of it one throw sends out with the fighter's skills as they are now.
    const std::string& WeaponTemplateName() const;
    int WeaponsPerThrow() const;
    virtual void Ready(bool resetHP);
    void Show();
    void Stop();
    void Clear();
    void SetAIPause(bool flag);
    void SetHeightLock(bool flag);
    void SetCamera();  // the play camera follows this fighter
    void RefillHPFull();
    // Applies the in-match level's bonus once.
    void SetAbility();

    // --- Movement commands (controls and AI)
    void OnStand() override;
    void OnMove(const engine::Vec3& dir) override;
    void OnMoveTarget(const engine::Vec3& targetPos, bool isAttackTarget);
    // Steers around walls on the layer "Wall": +60, -60, +120, -120 degrees, else turned back.
    engine::Vec3 CheckFloor(const engine::Vec3& moveDir, float distance);
    // Heads for the area centre when outside the battle area less 4 units.
    engine::Vec3 CheckBattleArea(const engine::Vec3& moveDir);
    // Where the fighter is predicted to be after TIME seconds (30 % of the time: where it is).
    engine::Vec3 GetMoveDir(float time);
    void AddImpact(const engine::Vec3& dir);

    // --- Attacks
    void OnAim(const engine::Vec3& dir) override;
    void OnAttack(const engine::Vec3& dir) override;
    void OnAttackStop() override;
    void Attack(const engine::Vec3& target);
    void RoateToAttackTarget(const engine::Vec3& target);
    // Model animation events, forwarded by PlayCharacterAttribute.
    void OnAnimThrow();
    void OnAnimEnd();
    void OnAnimAttackComboCheckStart() {}
    void OnAnimAttackComboCheckEnd() {}
    void OnAnimAttackComboEnd() {}
    // THROWDIR: 0 forward, 1 right, -1 left, 2 back.
    void ThrowWeapon(int throwDir);
    // A lobbed weapon of this fighter left the world.
    void RemoveThrowWeapon(engine::Node* weapon);

    // --- Damage and death; results 0 ignored, 1 hit, 2 killed by this hit
    int Attacked(int enemyIndex, float damage, bool damageMotion);
    int OnHitWeapon(int enmeyPlayIndex, float damage);
    void AttackEnemy(PlayCharacter* enemy);
    void Killed(PlayCharacter* enemy);
    void Die(int enemyIndex);
    void SetPlayLvExp();  // the player's level check after a kill or a gem
    void Respawn(bool force);

    // --- Status effects
    void SetSlow(float time, float slow);
    void OnPoison(int enmeyPlayIndex, float duration, float damage);

    // --- Skills
    void InitSkillInfo();
    void ApplySkill(SkillType skill, int skillLevel);
    void UseSkill(SkillType skill);
    void ShowSelectSkill();

    // --- Pickups: CALLBACK gets 1 when the fighter takes ITEM, 0 when it refuses.
    void GetItem(DropItem* item, std::function<void(int)> callback);
    void OnCollisionEvent(engine::Collider& collision) override;

    // HP bar and label follow the fighter; PERCENT of the maximum.
    void SetHPUI(float percent);

    // --- Fields, in declaration order
    GamePlayCharacterInfo characterInfo;
    int currentCharacterNo = 0;
    engine::Ref<engine::Node> characterBase;
    CharacterMoveType moveType = CharacterMoveType::characterController;
    engine::Ref<engine::Rigidbody> rigidbody;  // rigid-body mode only
    engine::Ref<engine::CharacterController> controller;
    CharacterMoveState currentMoveState = CharacterMoveState::stand;
    CharacterState currentState = CharacterState::none;
    engine::Ref<engine::Node> CharacterIns;  // the model
    engine::Ref<ICharacterBrain> AICharacterIns;
    std::vector<engine::Vec3> moveTargetList;
    engine::Ref<UIHPInfo> hpUI, hpUIText;
    engine::Vec3 initPos{0, 0, 0};
    engine::Vec3 initScale{1, 1, 1};
    PlayerID team = PlayerID::blue;
    int playerIndex = 0;
    int currentGemItemCount = 0;
    int prevGemItemCount = 0;
    bool immortal = false;
    int killCount = 0;
    int level = 1;
    int exp = 0;
    float hp = 0;
    float damage = 0;
    float speed = 0;
    float addSpeed = 0;
    float moveMaxDistance = 3;  // rigid-body mode
    // Shared with the weapons in flight, which read it at every hit.
    std::shared_ptr<WeaponAbility> weaponAbility = std::make_shared<WeaponAbility>();
    engine::OrderedMap<SkillType, UserSkillInfo> skillList;
    int dieDropAmount = 0;
    float dieHPBonus = 0, dieDamageBonus = 0;
    float force = 100;       // rigid-body mode
    float stopVelocity = 1;  // rigid-body mode
    bool isReady = false;
    bool attackNow = false;
    bool attackTry = false;
    bool AttackedMotion = true;
    bool isHeightLock = false;
    float currentHP = 0;
    float HPAdd = 0;
    float currentDamage = 0;
    float damageAdd = 0;
    float currentSpeed = 0;
    float currentForce = 0;  // rigid-body mode
    // A landing point for lobbed weapons, a direction for the others.
    engine::Vec3 attackTargetPoint{0, 0, 0};
    engine::Vec3 frontRotate{0, 0, 0};  // Euler degrees; only y changes
    engine::Vec3 hpPos{0, 0, 0};
    float attackWaitTime = 0;   // reload length of the last attack
    float attackStartTime = 0;  // reload still to run
    float mass = 1;
    engine::Vec3 impact{0, 0, 0};  // knock-back velocity, decaying
    float moveTimeElapsed = 0;     // rigid-body mode
    engine::Vec3 moveDir{0, 0, 0};
    engine::Vec3 frontDir{0, 0, 0};
    engine::Ref<engine::Node> moveTarget;  // the AI's move marker
    float moveTargetUpdateTime = 0, moveTargetUpdateTimeTerm = 0.2f;
    engine::Ref<engine::Node> EffectHeal;
    engine::Ref<engine::Node> EffectSlow;
    engine::RoutineHandle slowCo;
    bool IsSlow = false;
    engine::Ref<engine::Node> EffectPoison;
    engine::RoutineHandle poisonCo;
    engine::Ref<engine::Node> WeaponIns;  // never set; would be the throw origin
    engine::Ref<engine::Node> WeaponBoundaryGuide;
    std::vector<engine::Ref<engine::Node>> throwWeaponList;  // own lobbed weapons lying in the world
    engine::RoutineHandle checkBattleAreaCo, immortalCo;
    std::vector<std::vector<SkillType>> selectSkillList;  // queued skill offers
    std::vector<engine::Ref<engine::Node>> getGemList;    // gems being drawn in
    std::string debugPrint;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    PlayCharacterAttribute* Attribute() const;
    void Stand();
    void Move();
    void UpdatePlay();

    engine::Routine GetItemRoutine(engine::Ref<DropItem> item);
    engine::Routine CheckBattleAreaRoutine();
    engine::Routine ImmortalRoutine();
    engine::Routine SlowRoutine(float time);
    engine::Routine PoisonRoutine(int enmeyPlayIndex, float duration, float damage);
    engine::Routine RespawnRoutine();

private:
    CharacterAnimation* Anim() const;
    void PlayAnim(int animIndex);
    // Turns the fighter to heading GetDegree(DIR), keeping the other two angles.
    void FaceDir(const engine::Vec3& dir);
    void StartMoveState();
    // Within 20 units of the player's fighter: only then are this fighter's sounds heard.
    bool NearPlayer() const;
    void SetCollidersEnabled(bool enable);
    void BorrowHPUI();
    void ReleaseHPUI();
    void RefreshHPUI();
    void SetLandingMarkerVisible(bool visible);
    void ReturnThrowWeapons();
    void StartImmortal();
    // Ends the invulnerability early: vulnerable again, normal look.
    void StopImmortal();
    void StopSlow();
    void StopPoison();
    void RestartBattleAreaCheck();
    void StopBattleAreaCheck();
    void CreateBrain(int aiIndex);
    // The flight mode of the model's projectile, looked up once per model.
    WeaponThrowType ProjectileType();
    void TakeItem(DropItem& item);
    void ReturnGemsInFlight();

    engine::Ref<engine::Node> brainNode;  // the AI template copy carrying AICharacterIns
    bool projectileTypeKnown = false;
    WeaponThrowType projectileType = WeaponThrowType::throw_forward;
};
