/*
 * Runs one fighter from setup to death. SetCharacterInfo stores who it is and builds its brain,
 * CreateCharacter builds the model and base stats, and ResetCharacter or Ready copies those into
 * the current values; frame updates act only while isReady is set. Stick or brain commands set the
 * heading and the aim, but the weapon leaves in OnAnimThrow and the attack ends in OnAnimEnd.
 * Weapon hits, poison and the battle area all go through Attacked, which calls Die at zero health.
 * Fighter 0 is the player's and also drives the aim guide, landing marker and level gain.
 */
#include "game/combat/PlayCharacter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/TextFormat.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponent.h"
#include "game/combat/DropItem.h"
#include "game/combat/IArenaRules.h"
#include "game/combat/ICharacterBrain.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacterAttribute.h"
#include "game/combat/SkillManager.h"
#include "game/combat/WeaponThrow.h"
#include "game/core/CommonFunc.h"
#include "game/core/SceneObjectPool.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/input/PlayCameraController.h"
#include "game/input/PlayController.h"
#include "game/matchinfo/GamePlayConfig.h"
#include "game/presentation/CharacterAnimation.h"
#include "game/presentation/CharacterList.h"
#include "game/presentation/CharacterRenderer.h"
#include "game/presentation/Effect.h"
#include "game/presentation/EffectManager.h"
#include "game/presentation/NPCList.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIHPInfo.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlay.h"

namespace {
const engine::Registration<PlayCharacter> reg("PlayCharacter");

using engine::Vec3;
using FxType = EffectManager::EffectType;

constexpr float kTick = 1.0f / 60;     // status effects and the draw-in tick at this rate
constexpr float kHearingRange = 20;    // fighters farther from the player are silent
constexpr float kAutoAimRange = 100;   // a tap aims at the nearest fighter within this
constexpr float kTapLength = 0.3f;     // shorter aim-stick vectors are a tap
constexpr float kAimDeadZone = 0.05f;  // shorter aim-stick vectors hide the guide
constexpr float kImmortalTime = 3;
constexpr float kBlinkTime = 0.1f;
// With the damage below, a fighter outside the battle area loses 50 health each half second, about
// 100 a second.
constexpr float kBattleAreaTick = 0.5f;
constexpr float kBattleAreaDamage = 50;
// Timers summed from frame deltas land a hair short of round values; without this a one-second
// tick would fall a frame late.
constexpr float kTimerSlack = 1e-4f;

UIPlay* Hud() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPlayUI() : nullptr;
}

IArenaRules* Arena() {
    IMatchRules* match = IMatchRules::Current();
    return match ? match->GetCurrentStage() : nullptr;
}

// Game time as the match clock counts it; without the clock manager, the engine's scaled time.
float GameClock() {
    if (TimeManager* clock = TimeManager::instance()) return clock->GetScaledGameTime();
    return static_cast<float>(engine::Time::time());
}

// Gives zero for a vector too short to have a direction, where dividing by its length could yield
// NaN or huge values.
Vec3 Normalized(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3(0);
}

float HorizontalDistance(const Vec3& a, const Vec3& b) {
    return glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
}

engine::Node* PlayEffectAt(FxType type, const Vec3& position) {
    EffectManager* fx = EffectManager::instance();
    engine::Node* effect = fx ? fx->GetEffect(type) : nullptr;
    if (!effect) return nullptr;
    effect->SetPosition(position);
    if (Effect* e = effect->GetComponent<Effect>()) e->StartPlay(true);
    return effect;
}

// A status effect that follows the fighter until its owner hands it back.
engine::Node* AttachEffect(FxType type, engine::Node& owner, bool play) {
    EffectManager* fx = EffectManager::instance();
    engine::Node* effect = fx ? fx->GetEffect(type) : nullptr;
    if (!effect) return nullptr;
    effect->SetParent(&owner, false);
    effect->SetLocalPosition(Vec3(0));
    if (play) {
        if (Effect* e = effect->GetComponent<Effect>()) e->StartPlay(false);
    }
    return effect;
}

// Clears the caller's reference as well, so a second call does not hand the same node back twice.
void ReturnEffect(engine::Ref<engine::Node>& effect) {
    if (effect) {
        if (EffectManager* fx = EffectManager::instance()) fx->ReturnEffect(effect.get());
    }
    effect = nullptr;
}

// The local scale a template gives its root, which pooled copies may no longer have.
Vec3 TemplateScale(const std::string& name) {
    const engine::Json* j = engine::Templates::Get(name);
    if (!j || !j->is_object() || !j->contains("scale")) return Vec3(1);
    const engine::Json& s = (*j)["scale"];
    // A single number scales all three axes, so 2 becomes (2, 2, 2). A value of another shape
    // falls through to 1.
    if (s.is_number()) return Vec3(s.get<float>());
    if (s.is_array() && s.size() == 3 && s[0].is_number() && s[1].is_number() && s[2].is_number())
        return Vec3(s[0].get<float>(), s[1].get<float>(), s[2].get<float>());
    return Vec3(1);
}

void SetMarkerColor(engine::Node& marker, const engine::Color& color) {
    for (engine::RenderComponent* r : marker.GetComponentsInChildren<engine::RenderComponent>(true))
        r->material().color = color;
}
}  // namespace

// --- Stats

float PlayCharacter::GetHP() const {
    return currentHP;
}

// Turns a share of the whole maximum, bonus included, into health points: base 200 with a bonus of
// 30 at a ratio of 0.5 gives 115.
float PlayCharacter::GetHP(float ratio) const {
    return (hp + HPAdd) * ratio;
}

// Scales current health back to the base maximum, so the bonus does not show: 115 of 230 with a
// base of 200 reads as 100. A maximum of zero or less gives 0.
float PlayCharacter::GetHPAI() const {
    const float max = hp + HPAdd;
    return max > 0 ? hp * currentHP / max : 0;
}

float PlayCharacter::GetDamage() const {
    return currentDamage + damageAdd;
}

// Leaves out damageAdd, the bonus from collected gems that GetDamage includes.
float PlayCharacter::GetDamageAI() const {
    return currentDamage;
}

// Zero while there is no model, so a caller that divides by the range has to check it first.
float PlayCharacter::GetThrowDistance() const {
    PlayCharacterAttribute* attr = Attribute();
    return attr ? attr->WeaponThrowDistance : 0;
}

bool PlayCharacter::IsDetectable() const {
    PlayCharacterAttribute* attr = Attribute();
    return attr && attr->TrapCollision;
}

// --- Lifecycle

void PlayCharacter::SetCharacterInfo(const GamePlayCharacterInfo& info) {
    // Has to run before CreateCharacter, which takes the model number, the level and the parent
    // node for the model from what is stored here.
    characterInfo = info;
    characterBase = &node();
    moveType = CharacterMoveType::characterController;
    team = info.team;
    playerIndex = info.playerIndex;
    immortal = false;

    const int layer = engine::Layers::NameToLayer("CharacterNormal");
    if (layer >= 0) node().SetLayer(layer);

    // Fighters numbered above 0 always try for a brain; fighter 0 gets one only when an autoplay
    // template is named.
    if (playerIndex > 0 || !ICharacterBrain::PlayerTemplate().empty()) CreateBrain(info.abilityInfo.AIIndex);
    killCount = 0;

    // The earlier heal effect goes back first, so calling this again does not leave two attached.
    // The new one waits under the fighter, switched off.
    ReturnEffect(EffectHeal);
    if (engine::Node* heal = AttachEffect(FxType::Heal, node(), false)) {
        heal->SetActive(false);
        EffectHeal = heal;
    }
}

void PlayCharacter::CreateBrain(int aiIndex) {
    // The old brain and its marker go first, so this can run again, and an early return below
    // leaves the fighter with neither.
    if (brainNode) engine::Destroy(brainNode.get());
    brainNode = nullptr;
    AICharacterIns = nullptr;
    if (moveTarget) engine::Destroy(moveTarget.get());
    moveTarget = nullptr;

    // NPC fighters carry NPC brains, picked by the number their row carries.
    const auto& npcLookup = ICharacterBrain::NPCTemplateLookup();
    const auto& lookup = team == PlayerID::npc && npcLookup ? npcLookup : ICharacterBrain::TemplateLookup();
    // Fighter 0 takes the autoplay template whatever aiIndex says, and the others ask the lookup.
    // An empty name means no brain and is not reported as an error.
    const std::string name = playerIndex == 0 ? ICharacterBrain::PlayerTemplate()
                             : lookup         ? lookup(aiIndex)
                                              : "";
    if (name.empty()) return;
    engine::Node* copy = engine::Instantiate(name, &node());
    if (!copy) return;
    brainNode = copy;
    // Searches only the copy's own components and stops at the first brain, so the brain has to
    // sit on the template's root node.
    for (int i = 0; i < copy->componentCount() && !AICharacterIns; ++i)
        if (auto* brain = dynamic_cast<ICharacterBrain*>(copy->component(i))) AICharacterIns = brain;
    if (!AICharacterIns) engine::Log::Error("AI template " + name + " carries no brain");
    moveTarget = node().CreateChild("MoveTarget");
}

void PlayCharacter::CreateCharacter(bool init) {
    currentCharacterNo = characterInfo.characterNo;
    // Room for the gems being pulled in and the lobs lying out at once, made here rather than on
    // the frames of the match.
    getGemList.reserve(8);
    throwWeaponList.reserve(8);
    if (CharacterIns) {
        CharacterIns->SetActive(false);
        engine::Destroy(CharacterIns.get());
        CharacterIns = nullptr;
    }
    // The remembered throw mode belongs to the old model's weapon, so ProjectileType has to look
    // it up again.
    projectileTypeKnown = false;

    const std::vector<engine::TemplateRef>* catalogue = nullptr;
    int entry = 0;
    // Numbers below 100 count from 1 in the fighter catalogue, the others from 101 in the NPC
    // catalogue: 3 gives entry 2 and 102 gives entry 1. Number 100 gives entry -1 and ends in the
    // error below.
    if (currentCharacterNo < 100) {
        if (CharacterList* list = CharacterList::instance()) catalogue = &list->GetList();
        entry = currentCharacterNo - 1;
    } else {
        if (NPCList* list = NPCList::instance()) catalogue = &list->GetList();
        entry = currentCharacterNo - 101;
    }
    if (!catalogue || entry < 0 || entry >= static_cast<int>(catalogue->size())) {
        engine::Log::Error("No fighter model for number " + std::to_string(currentCharacterNo));
        return;
    }

    engine::Node* model =
        engine::Instantiate((*catalogue)[static_cast<size_t>(entry)].name, characterBase.get());
    if (!model) return;
    model->SetLocalPosition(Vec3(0));
    model->SetLocalEulerAngles(Vec3(0));
    // The model stays hidden until Show or Ready switches it on.
    model->SetActive(false);
    CharacterIns = model;
    // TakeItem multiplies this scale when gems make the fighter grow, so each growth starts from
    // the template's size and does not compound.
    initScale = model->localScale();

    PlayCharacterAttribute* attr = model->GetComponent<PlayCharacterAttribute>();
    if (attr) {
        attr->SetPlayCharacter(this);
        AttackedMotion = attr->UseAttackedMotion;
    } else {
        engine::Log::Error("Fighter model " + model->name() + " carries no PlayCharacterAttribute");
    }

    controller = node().GetComponent<engine::CharacterController>();
    if (!controller) controller = node().AddComponent<engine::CharacterController>();
    // The controller that moves the fighter takes the shape of the model's capsule, so the two
    // match after a model change. A model without a capsule leaves the controller's shape as it
    // was.
    if (auto* capsule = model->GetComponent<engine::CapsuleCollider>()) {
        controller->center = capsule->center;
        controller->radius = capsule->radius;
        controller->height = capsule->height;
    }

    // Only the player's fighter gets a landing marker, and only if its model names one. Whether
    // the marker exists also decides in OnAttack if the player's aim is a spot in the world or a
    // direction.
    if (playerIndex == 0) {
        if (WeaponBoundaryGuide) engine::Destroy(WeaponBoundaryGuide.get());
        WeaponBoundaryGuide = nullptr;
        if (attr && attr->WeaponBoundaryGuide) {
            if (engine::Node* marker = engine::Instantiate(attr->WeaponBoundaryGuide.name, &node())) {
                marker->SetLocalPosition(Vec3(0, 0.1f, 0));
                marker->SetActive(false);
                WeaponBoundaryGuide = marker;
            }
        }
    }

    Stand();
    // Puts the skill values back to their defaults, so it has to come before the ApplySkill calls
    // at the end of this method.
    InitSkillInfo();

    TableManager* tables = TableManager::instance();
    const TableCharacterInfo* row = tables ? tables->GetCharacterInfo(currentCharacterNo) : nullptr;
    const TableCharacterAbilityInfo* ability =
        tables ? tables->GetCharacterAbilityInfo(characterInfo.characterNo,
                                                 characterInfo.abilityInfo.CharacterLv)
               : nullptr;
    // The base stats are assigned, not added to, so a repeated call starts afresh before
    // SetAbility adds the level bonus. Without both rows the stats keep the values they had, which
    // lets a caller supply its own.
    if (row && ability) {
        GamePlayConfig* config = GamePlayConfig::instance();
        const int gems = config ? config->GetPlayerGemAmount() : 0;
        hp = ability->hp;
        damage = ability->damage;
        speed = ability->moveSpeed;
        dieDropAmount = gems;
        dieHPBonus = ability->dieHPBonus;
        dieDamageBonus = ability->dieDamageBonus;
        // With init false the model and stats are rebuilt but the gems collected so far are kept.
        if (init) currentGemItemCount = gems;
        if (playerIndex == 0) {
            if (UIPlay* hud = Hud()) hud->SetAimGuideUI(row->AimUI, row->AimUIScale);
        }
    }

    if (playerIndex > 0) {
        level = characterInfo.abilityInfo.PlayLv;
        // Comes before the skills, because the health and move-speed skills work out their bonus
        // from hp and speed.
        SetAbility();
        const auto& skills = characterInfo.abilityInfo.Skill;
        const auto& levels = characterInfo.abilityInfo.SkillLv;
        // The two lists run in parallel, so a skill's level sits at the same index. A number of
        // zero or less is an empty slot.
        for (size_t i = 0; i < skills.size(); ++i)
            if (skills[i] > 0) ApplySkill(static_cast<SkillType>(skills[i]), levels[i]);
    }
}

// Adds the bonus of the current level's row on top of the stats, so each call stacks on the last
// one. Health rises by the same amount up to the new maximum: 90 of 100 with addHp 20 becomes 110
// of 120.
void PlayCharacter::SetAbility() {
    TableManager* tables = TableManager::instance();
    const TableCharacterAbilityPlayInfo* row =
        tables ? tables->GetCharacterAbilityPlayInfo(currentCharacterNo, level) : nullptr;
    if (!row) return;
    hp += row->addHp;
    damage += row->addDamage;
    speed += row->addMoveSpeed;
    currentHP = std::min(currentHP + row->addHp, hp + HPAdd);
    RefreshHPUI();
}

void PlayCharacter::ResetCharacter(bool resetLevel) {
    // Without resetLevel the fighter keeps its current health, and the player also keeps level and
    // experience.
    if (resetLevel) currentHP = hp;
    // At rest: the last match's heading, walk and knock-back stay with it (rivals lead their
    // throws by the move direction, so a stale one would be aimed at).
    moveDir = frontDir = impact = Vec3(0);
    moveTargetList.clear();
    // Clears the bonuses held on the fighter itself. The values in weaponAbility are left alone
    // and go back to their defaults only in InitSkillInfo.
    HPAdd = 0;
    addSpeed = 0;
    currentDamage = damage;
    damageAdd = 0;
    currentSpeed = speed;
    currentMoveState = CharacterMoveState::stand;
    currentState = CharacterState::none;
    Stand();
    attackNow = false;

    if (playerIndex == 0) {
        if (UIPlay* hud = Hud()) hud->SetAimGuideEnable(false);
        SetLandingMarkerVisible(false);
    }
    if (NearPlayer()) {
        if (SoundManager* sound = SoundManager::instance()) sound->PlayPlayerRevive(playerIndex);
    }
    SetCollidersEnabled(true);

    if (resetLevel && playerIndex == 0) {
        level = 1;
        exp = 0;
        if (UIPlay* hud = Hud()) {
            hud->SetPlayLv(1);
            hud->SetPlayExpGauge(0);
        }
    }
}

void PlayCharacter::Ready(bool resetHP) {
    BorrowHPUI();
    // Opens the fighter to commands: OnStand, OnMove, OnMoveTarget and Attack return early until
    // this is set, and Stop clears it again.
    isReady = true;
    if (CharacterIns) CharacterIns->SetActive(true);
    if (AICharacterIns) {
        // The brain is given its fighter before it is switched on.
        AICharacterIns->InitInfo(*this);
        AICharacterIns->SetEnable(true);
    }
    if (resetHP) currentHP = hp;

    attackNow = false;
    HPAdd = 0;
    currentDamage = damage;
    damageAdd = 0;
    addSpeed = 0;
    currentSpeed = speed;
    currentMoveState = CharacterMoveState::stand;
    currentState = CharacterState::none;
    Stand();
    SetCollidersEnabled(true);

    // Forgets the skills taken so far, so UseSkill counts each one from level 1 again.
    skillList.Clear();
    RestartBattleAreaCheck();
    // Ends any spawn protection already running. Show followed by Ready therefore leaves the
    // fighter open to hits, while Ready followed by Show keeps the player's fighter protected.
    StopImmortal();
}

void PlayCharacter::Show() {
    PlayEffectAt(FxType::SpawnCloud, node().position());
    if (CharacterIns) CharacterIns->SetActive(true);
    if (playerIndex == 0) {
        StartImmortal();
        if (UIPlay* hud = Hud()) hud->SetKillCount(killCount);
    }
}

void PlayCharacter::Stop() {
    currentMoveState = CharacterMoveState::stand;
    currentState = CharacterState::none;
    Stand();
    // From here on UpdatePlay is skipped, so walking, knock-back and the reload timer stand still
    // until the next Ready.
    isReady = false;
}

void PlayCharacter::Clear() {
    // The status effects sit under the fighter's node and the HP widgets belong to the HUD, so
    // this should run before the node is destroyed.
    StopSlow();
    StopPoison();
    ReturnEffect(EffectHeal);
    ReturnThrowWeapons();
    skillList.Clear();
    StopBattleAreaCheck();
    ReleaseHPUI();
}

void PlayCharacter::SetAIPause(bool flag) {
    if (!AICharacterIns) return;
    currentMoveState = CharacterMoveState::stand;
    currentState = CharacterState::none;
    Stand();
    AICharacterIns->SetPause(flag);
}

void PlayCharacter::SetHeightLock(bool flag) {
    characterInfo.heightLock = flag;
}

void PlayCharacter::SetCamera() {
    if (PlayCameraController* cam = PlayCameraController::instance()) cam->SetCharacter(&node());
}

void PlayCharacter::RefillHPFull() {
    currentHP = hp + HPAdd;
    // SetHPUI takes a percentage from 0 to 100, not the 0 to 1 ratio that GetHP takes.
    SetHPUI(100);
}

// --- Movement

void PlayCharacter::OnStand() {
    if (!isReady) return;
    moveDir = Vec3(0);
    moveTargetList.clear();
    if (currentMoveState == CharacterMoveState::move) {
        currentMoveState = CharacterMoveState::stand;
        // Standing still ends only the walk. A running attack keeps its animation, and OnAnimEnd
        // chooses between stand and move afterwards.
        if (!attackNow) Stand();
    }
}

void PlayCharacter::OnMove(const Vec3& dir) {
    if (!isReady || !node().activeInHierarchy() || !CharacterIns || !CharacterIns->activeInHierarchy())
        return;
    // Normalized, so the stick's length has no influence on the walking speed.
    moveDir = frontDir = Normalized(dir);
    moveTarget = nullptr;  // the stick steers now, not a marker
    if (!attackNow) FaceDir(dir);
    StartMoveState();
}

void PlayCharacter::OnMoveTarget(const Vec3& targetPos, bool isAttackTarget) {
    if (!isReady) return;
    if (moveTarget) moveTarget->SetPosition(targetPos);
    moveTargetUpdateTime = moveTargetUpdateTimeTerm;

    Vec3 dir = Normalized(targetPos - node().position());
    // Looks for walls 5 units ahead when closing in on an attack target and 2 units ahead
    // otherwise.
    dir = CheckFloor(dir, isAttackTarget ? 5.0f : 2.0f);
    // Comes after the wall check and may replace its result, so near the border the way back to
    // the centre wins over the clear heading just found.
    dir = CheckBattleArea(dir);
    moveDir = frontDir = dir;
    if (!attackNow) FaceDir(dir);
    StartMoveState();
}

void PlayCharacter::StartMoveState() {
    // Only the change from standing to moving starts the animation; further move commands just
    // update the heading.
    if (currentMoveState == CharacterMoveState::move) return;
    currentMoveState = CharacterMoveState::move;
    if (!attackNow) Move();
}

void PlayCharacter::FaceDir(const Vec3& dir) {
    // Only the turn about the vertical axis follows the direction. The other two angles come from
    // frontRotate.
    node().SetEulerAngles(Vec3(frontRotate.x, CommonFunc::GetDegree(dir), frontRotate.z));
}

Vec3 PlayCharacter::CheckFloor(const Vec3& dir, float distance) {
    const int wallMask = engine::Layers::GetMask("Wall");
    const Vec3 origin = node().position();
    auto clear = [&](const Vec3& d) {
        return !engine::Physics::Raycast(origin, Normalized(d), distance, wallMask,
                                         engine::QueryTriggerInteraction::Ignore);
    };
    if (clear(dir)) return dir;
    const float heading = CommonFunc::GetDegree(dir);
    // Tries 60 degrees to each side, then 120, and takes the first clear heading. A blocked
    // heading of 90 is followed by 150, 30, 210 and -30, in that order.
    for (int i = 1; i <= 2; ++i) {
        const Vec3 right = CommonFunc::GetVectorFromDegree(heading + 60.0f * static_cast<float>(i));
        if (clear(right)) return right;
        const Vec3 left = CommonFunc::GetVectorFromDegree(heading - 60.0f * static_cast<float>(i));
        if (clear(left)) return left;
    }
    // Boxed in on every trial heading: back the way it came.
    return Vec3(-dir.x, dir.y, -dir.z);
}

Vec3 PlayCharacter::CheckBattleArea(const Vec3& dir) {
    IArenaRules* arena = Arena();
    // The margin of 4 turns the fighter round before it reaches the border, while the damage check
    // uses a margin of 0. Without an arena the heading passes unchanged.
    if (!arena || arena->CheckBattleAreaIn(node().position(), 4)) return dir;
    Vec3 toCenter = arena->GetBattleAreaCenterPos() - node().position();
    toCenter.y = 0;
    return Normalized(toCenter);
}

Vec3 PlayCharacter::GetMoveDir(float time) {
    const Vec3 position = node().position();
    // A roll below 3 answers with the present position, so a shot that leads the fighter by this
    // value sometimes aims where it stands now. Otherwise the guess is a straight walk: speed 5
    // for 0.5 seconds gives a point 2.5 ahead.
    if (engine::Random::Range(0, 10) < 3) return position;
    return position + Normalized(moveDir) * time * currentSpeed;
}

void PlayCharacter::AddImpact(const Vec3& dir) {
    // The push works as a velocity that UpdatePlay applies and fades out. Pushes add up, and a
    // larger mass weakens them; mass must not be zero.
    impact += dir / mass;
}

// --- Attacks

void PlayCharacter::OnAim(const Vec3& dir) {
    if (playerIndex != 0) return;
    PlayCharacterAttribute* attr = Attribute();
    UIPlay* hud = Hud();
    // The colours follow the reload timer alone: ready means that OnAttack would not turn the
    // attack away for reloading.
    const bool ready = attackStartTime <= 0;
    if (hud) hud->SetAimGuideColor(ready);
    if (WeaponBoundaryGuide && attr)
        SetMarkerColor(*WeaponBoundaryGuide,
                       ready ? attr->WeaponBoundaryEnableColor : attr->WeaponBoundaryDisableColor);

    const float length = glm::length(dir);
    // A vector shorter than 0.05 hides the guide and one longer than 0.3 shows and moves it.
    // Between the two nothing changes, so the guide stays as it was near either limit.
    if (length < kAimDeadZone) {
        if (hud) hud->SetAimGuideEnable(false);
        SetLandingMarkerVisible(false);
    } else if (length > kTapLength) {
        const Vec3 position = node().position();
        if (hud) {
            hud->SetAimGuideEnable(true);
            hud->SetAimGuidePos(position, -CommonFunc::GetDegree(dir));
        }
        if (!attackNow && WeaponBoundaryGuide) {
            const float distance = attr ? attr->WeaponThrowDistance : 0;
            // The stick's length is a share of the range, so a length of 0.4 with a range of 10
            // puts the marker 4 away. While an attack is playing the marker is not moved.
            WeaponBoundaryGuide->SetPosition(position + dir * distance);
            SetLandingMarkerVisible(true);
        }
    }
}

void PlayCharacter::OnAttack(const Vec3& dir) {
    attackTry = true;
    if (attackStartTime > 0) return;
    PlayCharacterAttribute* attr = Attribute();
    if (!attr) return;  // no model, nothing to throw with

    const float range = attr->WeaponThrowDistance;
    const Vec3 position = node().position();
    Vec3 facing;
    // A brain aims by the direction it gives (the player's own fighter too, under autoplay).
    if (playerIndex > 0 || AICharacterIns) {
        // The target point takes two forms. For throw_rigidbody it is a place in the world, held
        // within range: with a range of 10, a target 14 away gives a point 10 out. For the other
        // throws it is a direction times the range, with the fighter's position left out.
        if (ProjectileType() == WeaponThrowType::throw_rigidbody) {
            attackTargetPoint =
                glm::length(dir) > range ? position + Normalized(dir) * range : position + dir;
            facing = dir;
        } else {
            facing = Normalized(dir);
            attackTargetPoint = facing * range;
        }
    } else if (glm::length(dir) < kTapLength) {
        IMatchRules* match = IMatchRules::Current();
        PlayCharacter* target = match ? match->GetNearestCharacter(*this, kAutoAimRange) : nullptr;
        // Returns before the reload is set, so a tap with nobody near can be repeated at once.
        if (!target) return;  // nobody near: no throw, no reload
        const Vec3 toTarget = target->node().position() - position;
        facing = Normalized(toTarget);
        if (WeaponBoundaryGuide)
            attackTargetPoint =
                glm::length(toTarget) > range ? position + facing * range : target->node().position();
        else
            attackTargetPoint = facing * range;
    } else if (WeaponBoundaryGuide) {
        // Uses the marker where OnAim last left it, so the aim has to be given before the attack.
        attackTargetPoint = WeaponBoundaryGuide->position();
        facing = dir;
    } else {
        attackTargetPoint = dir * range;
        facing = dir;
    }

    // A throw already under way takes the newest aim when it is released; no second attack.
    if (attackNow) return;
    // Attack wants a place to look at, so the facing is added to the position. Only its direction
    // matters, since FaceDir turns it into an angle.
    Attack(position + facing);
    // The skill value is a percentage of the normal rate: a term of 1.5 seconds at 150 becomes 1
    // second. The reload starts with the swing, not with the release. attackWaitTime keeps the
    // full length, so UpdatePlay can show the share that is left.
    const float reloadPer = weaponAbility->reloadSpeedPer;
    attackWaitTime = attackStartTime =
        reloadPer > 0 ? attr->WeaponThrowTerm * 100 / reloadPer : attr->WeaponThrowTerm;
    if (playerIndex == 0) {
        if (UIPlay* hud = Hud()) hud->SetAimGuideEnable(false);
        SetLandingMarkerVisible(false);
    }
}

void PlayCharacter::OnAttackStop() {
    attackTry = false;
}

void PlayCharacter::Attack(const Vec3& target) {
    if (!isReady) return;
    attackTry = true;
    if (attackNow) return;
    attackNow = true;
    RoateToAttackTarget(target);
    currentState = CharacterState::attack;
    // Nothing is thrown yet: OnAnimThrow releases the weapon, and OnAnimEnd clears attackNow,
    // which until then bars a second attack.
    PlayAnim(static_cast<int>(CharacterAnimType::attack));
}

void PlayCharacter::RoateToAttackTarget(const Vec3& target) {
    FaceDir(target - node().position());
}

const std::string& PlayCharacter::WeaponTemplateName() const {
    // The method returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    PlayCharacterAttribute* attr = Attribute();
    return attr && attr->WeaponProjectile ? attr->WeaponProjectile.name : none;
}

// throwDir is a set of bits: 1 adds the pair to the sides and 2 the one behind, so 3 gives 1 + 2 +
// 1 = 4 weapons. Any new direction in OnAnimThrow has to be counted here too.
int PlayCharacter::WeaponsPerThrow() const {
    // As OnAnimThrow throws: straight ahead, two to the sides, one behind.
    return 1 + ((weaponAbility->throwDir & 1) ? 2 : 0) + ((weaponAbility->throwDir & 2) ? 1 : 0);
}

void PlayCharacter::OnAnimThrow() {
    PlayCharacterAttribute* attr = Attribute();
    if (!attr || !attr->WeaponProjectile) return;
    ThrowWeapon(0);
    if (weaponAbility->throwDir & 1) {
        ThrowWeapon(1);
        ThrowWeapon(-1);
    }
    if (weaponAbility->throwDir & 2) ThrowWeapon(2);
}

void PlayCharacter::OnAnimEnd() {
    // Does nothing unless an attack is still the current state, so an animation that ends after a
    // death or a reset cannot bring the fighter back to standing.
    if (moveType != CharacterMoveType::characterController || currentState != CharacterState::attack) return;
    attackNow = false;
    currentState = CharacterState::none;
    if (currentMoveState == CharacterMoveState::move)
        Move();
    else
        Stand();
    // Told last, once attackNow is clear, so a brain that gives its next order from this call is
    // not turned away by the old attack.
    if (AICharacterIns) AICharacterIns->OnAttackEnd();
}

WeaponThrowType PlayCharacter::ProjectileType() {
    // The answer is remembered until CreateCharacter changes the model. When no weapon can be
    // fetched, throw_forward is returned without being remembered, so the next call tries again.
    if (projectileTypeKnown) return projectileType;
    PlayCharacterAttribute* attr = Attribute();
    SceneObjectPool* pool = attr && attr->WeaponProjectile ? SceneObjectPool::GetOrCreate() : nullptr;
    if (!pool) return WeaponThrowType::throw_forward;
    // One idle copy tells the mode; it goes straight back for the first throw to reuse.
    engine::Node* weapon = pool->GetItem(attr->WeaponProjectile);
    if (!weapon) return WeaponThrowType::throw_forward;
    if (WeaponThrow* w = weapon->GetComponent<WeaponThrow>()) projectileType = w->GetThrowType();
    pool->ReturnItem(weapon);
    projectileTypeKnown = true;
    return projectileType;
}

// Here throwDir names a single direction, unlike the bit set in weaponAbility: 0 is ahead, 1 and
// -1 are the sides, 2 is behind.
void PlayCharacter::ThrowWeapon(int throwDir) {
    PlayCharacterAttribute* attr = Attribute();
    SceneObjectPool* pool = attr && attr->WeaponProjectile ? SceneObjectPool::GetOrCreate() : nullptr;
    if (!pool) return;
    engine::Node* weapon = pool->GetItem(attr->WeaponProjectile);
    if (!weapon) return;
    WeaponThrow* thrown = weapon->GetComponent<WeaponThrow>();
    if (!thrown) {
        engine::Log::Error("Weapon template " + attr->WeaponProjectile.name + " carries no WeaponThrow");
        pool->ReturnItem(weapon);
        return;
    }

    // Set on every throw, since a pooled copy may still have the size of an earlier one.
    // weaponSize is a percentage that only enlarges: 150 on a template scale of 2 gives 3, and 100
    // or less leaves 2.
    Vec3 scale = TemplateScale(attr->WeaponProjectile.name);
    if (weaponAbility->weaponSize > 100) scale *= weaponAbility->weaponSize * 0.01f;
    weapon->SetLocalScale(scale);

    Vec3 release = node().position();
    // The weapon leaves from WeaponIns if there is one, else from the model's capsule or the model
    // itself raised by WeaponThrowHeight. Without a model it leaves from the fighter's own
    // position.
    if (WeaponIns) {
        release = WeaponIns->position();
    } else if (CharacterIns) {
        auto* capsule = CharacterIns->GetComponentInChildren<engine::CapsuleCollider>(true);
        release = (capsule ? capsule->node().position() : CharacterIns->position()) +
                  Vec3(0, attr->WeaponThrowHeight, 0);
    }
    weapon->SetPosition(release);

    // Side and back weapons deal a percentage of this: a base of 40 with sideDamage 50 gives 20.
    // The damage and critical skills are not worked in here; they travel with the weapon in
    // weaponAbility.
    const float base = damage + damageAdd;
    float turn = 0, hit = base;
    switch (throwDir) {
        case 1:
            turn = 90, hit = base * weaponAbility->sideDamage * 0.01f;
            break;
        case -1:
            turn = -90, hit = base * weaponAbility->sideDamage * 0.01f;
            break;
        case 2:
            turn = 180, hit = base * weaponAbility->backDamage * 0.01f;
            break;
        default:
            break;
    }
    // Turns the aim about the vertical axis. A forward throw aimed at (0, 0, 10) becomes (10, 0,
    // 0) at 90 degrees and (0, 0, -10) at 180.
    const Vec3 aim = glm::angleAxis(glm::radians(turn), Vec3(0, 1, 0)) * attackTargetPoint;
    thrown->Throw(playerIndex, aim, weaponAbility, hit);
    // Only lobbed weapons are listed, so ReturnThrowWeapons takes back those and leaves the other
    // throws alone.
    if (thrown->GetThrowType() == WeaponThrowType::throw_rigidbody) throwWeaponList.emplace_back(weapon);
}

void PlayCharacter::RemoveThrowWeapon(engine::Node* weapon) {
    // Also drops entries whose node no longer exists.
    std::erase_if(throwWeaponList,
                  [weapon](const engine::Ref<engine::Node>& w) { return !w || w.get() == weapon; });
}

void PlayCharacter::ReturnThrowWeapons() {
    // Asks for the existing pool only, so tidying up does not create one. Without a pool the list
    // is simply emptied.
    SceneObjectPool* pool = SceneObjectPool::instance();
    for (auto& weapon : throwWeaponList)
        if (weapon && pool) pool->ReturnItem(weapon.get());
    throwWeaponList.clear();
}

// --- Damage and death

int PlayCharacter::Attacked(int enemyIndex, float damageAmount, bool damageMotion) {
    (void)damageMotion;  // hit reactions are not played
    // The result is 0 for a hit that does not count, 1 for one that lands and 2 for one that
    // kills. Testing for death first means a fighter dies, and is credited to a killer, only once
    // per life.
    if (currentState == CharacterState::die) return 0;
    // Comes before the immortality test, so the brain hears of the hit even when it takes no
    // health.
    if (currentState == CharacterState::attack && AICharacterIns) AICharacterIns->OnAttackCancel();
    if (immortal) return 0;

    IMatchRules* match = IMatchRules::Current();
    UIPlay* hud = Hud();
    int result = 1;
    currentHP -= damageAmount;
    if (currentHP <= 0) {
        currentHP = 0;
        Die(enemyIndex);
        // Damage from the battle area comes with -1, which is no fighter's number, so nobody is
        // credited with that kill.
        if (PlayCharacter* attacker = match ? match->GetPlayCharacter(enemyIndex) : nullptr)
            attacker->Killed(this);
        result = 2;
    } else if (enemyIndex == 0 && hud) {
        hud->SetHit();
    }

    // Damage numbers appear only for hits the player's fighter gives or takes, red when it is the
    // one hurt and blue otherwise. They float 3 to 3.5 above the victim and up to half a unit to
    // either side, so quick hits do not cover one another exactly.
    if (playerIndex == 0 || enemyIndex == 0) {
        PlayerID side = PlayerID::blue;
        if (playerIndex == 0) {
            if (hud) hud->SetHPAlert();
            side = PlayerID::red;
        }
        const float u = engine::Random::Range(-0.5f, 0.5f);
        const float v = engine::Random::Range(0.0f, 0.5f);
        if (hud)
            hud->SetDamageUI(side, static_cast<int>(damageAmount), node().position() + Vec3(u, 3 + v, 0));
    }
    return result;
}

int PlayCharacter::OnHitWeapon(int enmeyPlayIndex, float damageAmount) {
    const int result = Attacked(enmeyPlayIndex, damageAmount, true);
    // A hit on a dead or immortal fighter returns 0 and shows no effect.
    if (result > 0) PlayEffectAt(FxType::PlayerHit01, node().position());
    return result;
}

void PlayCharacter::AttackEnemy(PlayCharacter* enemy) {
    if (!enemy) return;
    PlayEffectAt(FxType::PlayerHit01, enemy->node().position());
    PlayCharacterAttribute* attr = Attribute();
    enemy->Attacked(playerIndex, currentDamage + damageAdd, attr ? attr->UseDamageMotion : true);
}

void PlayCharacter::Killed(PlayCharacter* enemy) {
    (void)enemy;
    ++killCount;
    // Rivals only count their kills; experience and the HUD count are for the player.
    if (playerIndex != 0) return;
    if (UIPlay* hud = Hud()) hud->SetKillCount(killCount);
    if (GamePlayConfig* config = GamePlayConfig::instance()) exp += config->GetEnemyExpInPlay();
    SetPlayLvExp();
}

void PlayCharacter::Die(int enemyIndex) {
    // Set before anything else, so a hit, slow or poison that arrives while the rest of this
    // method runs finds a dead fighter and does nothing.
    currentState = CharacterState::die;
    if (AICharacterIns) AICharacterIns->SetEnable(false);
    currentHP = 0;
    HPAdd = 0;
    addSpeed = 0;

    PlayEffectAt(FxType::PlayerDieCloud, node().position());
    if (CharacterIns) CharacterIns->SetActive(false);
    // What the fighter has borrowed and the routines it has running are given up before the match
    // is told, since a rival's node may be gone after that.
    ReleaseHPUI();
    if (NearPlayer()) {
        if (SoundManager* sound = SoundManager::instance()) sound->PlayPlayerDie(playerIndex);
    }
    SetCollidersEnabled(false);
    ReturnThrowWeapons();
    StopSlow();
    StopPoison();
    StopBattleAreaCheck();
    StopImmortal();

    // The match may destroy a rival's node here; only the player's fighter carries on below.
    const bool isPlayer = playerIndex == 0;
    if (IMatchRules* match = IMatchRules::Current()) match->Die(*this, enemyIndex);
    if (!isPlayer) return;
    if (PlayController* controls = PlayController::instance()) controls->Stop();
    if (UIPlay* hud = Hud()) hud->SetAimGuideEnable(false);
    SetLandingMarkerVisible(false);
}

void PlayCharacter::SetPlayLvExp() {
    if (playerIndex != 0) return;
    TableManager* tables = TableManager::instance();
    if (!tables) return;
    // exp is a running total, and each level's need is compared with it directly. If level 2 needs
    // 100 and level 3 needs 250, an exp of 160 fills (160 - 100) / (250 - 100) = 0.4 of the gauge.
    // With no next level, or two equal needs, the gauge is full, which also avoids dividing by
    // zero.
    auto gaugeAt = [&](int lv) {
        const int a = tables->GetPlayNeedExp(lv), b = tables->GetPlayNeedExp(lv + 1);
        if (b == -1 || b == a) return 1.0f;
        return static_cast<float>(exp - a) / static_cast<float>(b - a);
    };
    UIPlay* hud = Hud();
    const int next = tables->GetPlayNeedExp(level + 1);
    float gauge = 1;
    // A need of -1 means there is no further level, so only the full gauge is shown.
    if (next == -1) {
        gauge = 1;
    } else if (exp < next) {
        gauge = gaugeAt(level);
    } else {
        // However many levels this event spans, it brings one offer and one bonus.
        level = tables->GetPlayLevel(exp);
        gauge = gaugeAt(level);
        if (hud) hud->SetPlayLv(level);
        std::vector<SkillType> offer;
        if (SkillManager* skills = SkillManager::instance()) offer = skills->GetSkillType(3);
        // While the player is still choosing, a new offer waits in selectSkillList, and UseSkill
        // shows it after the choice.
        if (hud && hud->IsShowSelectSkill())
            selectSkillList.push_back(std::move(offer));
        else if (hud)
            hud->ShowSelectSkills(offer);
        if (hud) hud->SetLvupMessage();
        // Has to follow the change of level, because it finds its row by the new value.
        SetAbility();
    }
    if (hud) hud->SetPlayExpGauge(gauge);
}

void PlayCharacter::Respawn(bool forceNow) {
    // Only the match's accepted respawn offer brings the player back; nothing respawns by itself.
    if (!forceNow) return;
    StartRoutine(RespawnRoutine());
}

engine::Routine PlayCharacter::RespawnRoutine() {
    IMatchRules* match = IMatchRules::Current();
    // Outside the play state the respawn is dropped with nothing changed.
    if (!match || match->GetCurrentState() != GamePlayState::play) co_return;

    if (CharacterIns) CharacterIns->SetActive(true);
    BorrowHPUI();
    if (IArenaRules* arena = match->GetCurrentStage()) node().SetPosition(arena->GetPlayerSpawnPostion());

    // Die has already cleared HPAdd and addSpeed, so the plain base values are the right ones to
    // return with.
    currentHP = hp;
    currentSpeed = speed;
    currentDamage = damage;
    damageAdd = 0;
    currentMoveState = CharacterMoveState::stand;
    currentState = CharacterState::none;
    Stand();
    if (AICharacterIns) AICharacterIns->SetEnable(true);
    attackNow = false;

    match->Respawned(*this);
    if (NearPlayer()) {
        if (SoundManager* sound = SoundManager::instance()) sound->PlayPlayerRevive(playerIndex);
    }
    SetCollidersEnabled(true);
    RefreshHPUI();
    StartImmortal();
    // Die stopped this check, so it has to be started anew or the returned fighter would take no
    // damage outside the area.
    RestartBattleAreaCheck();
}

// --- Timed states

void PlayCharacter::StartImmortal() {
    // Ending a running protection first gives a fresh three seconds instead of two routines
    // blinking against each other.
    StopImmortal();
    immortalCo = StartRoutine(ImmortalRoutine());
}

void PlayCharacter::StopImmortal() {
    if (!immortalCo) return;
    StopRoutine(immortalCo);
    immortalCo = {};
    immortal = false;
    // The blink may have been stopped while the look was switched on, so it is switched off here.
    if (CharacterRenderer* look = CharacterIns ? CharacterIns->GetComponent<CharacterRenderer>() : nullptr)
        look->SetImmortal(false);
}

engine::Routine PlayCharacter::ImmortalRoutine() {
    immortal = true;
    float remaining = kImmortalTime, blink = 0;
    int count = 0;
    float last = GameClock();
    CharacterRenderer* look = nullptr;
    while (true) {
        co_await engine::Wait(kTick);
        // Time is read from the game clock instead of counting waits, so the protection lasts
        // three seconds of game time however often the routine wakes.
        const float now = GameClock(), elapsed = now - last;
        last = now;
        remaining -= elapsed;
        blink += elapsed;
        // Looked up on every tick, because CreateCharacter may have replaced the model in the
        // meantime.
        look = CharacterIns ? CharacterIns->GetComponent<CharacterRenderer>() : nullptr;
        if (blink > kBlinkTime) {
            if (look) look->SetImmortal(count % 2 == 0);
            // Keeps the overshoot, so 0.117 leaves 0.017 and the look still changes every 0.1
            // seconds on average. The first change switches it on, because count starts at 0.
            blink -= kBlinkTime;
            ++count;
        }
        if (remaining <= kTimerSlack) break;
    }
    if (look) look->SetImmortal(false);
    immortal = false;
    // A set handle is taken as a running routine by StopImmortal and OnDisable, so the routine
    // clears its own when it ends.
    immortalCo = {};
}

void PlayCharacter::RestartBattleAreaCheck() {
    StopBattleAreaCheck();
    checkBattleAreaCo = StartRoutine(CheckBattleAreaRoutine());
}

void PlayCharacter::StopBattleAreaCheck() {
    if (checkBattleAreaCo) StopRoutine(checkBattleAreaCo);
    checkBattleAreaCo = {};
}

engine::Routine PlayCharacter::CheckBattleAreaRoutine() {
    while (true) {
        co_await engine::Wait(kBattleAreaTick);
        if (currentState == CharacterState::die) co_return;
        IArenaRules* arena = Arena();
        // Goes through Attacked, so a fighter under spawn protection loses nothing here.
        if (arena && !arena->CheckBattleAreaIn(node().position(), 0)) Attacked(-1, kBattleAreaDamage, true);
    }
}

void PlayCharacter::SetSlow(float time, float slow) {
    if (currentState == CharacterState::die) return;
    // Ends the earlier slow and returns its effect, so a new slow replaces the old one instead of
    // adding to it.
    StopSlow();
    // The slow argument is the percentage of speed that remains: 60 turns a speed of 5 into 3.
    IsSlow = true;
    // Based on the base speed alone: a move-speed bonus does not survive a slow.
    currentSpeed = speed * slow * 0.01f;
    currentForce = force * slow * 0.01f;
    EffectSlow = AttachEffect(FxType::IceSlow, node(), true);
    slowCo = StartRoutine(SlowRoutine(time));
}

void PlayCharacter::StopSlow() {
    if (slowCo) StopRoutine(slowCo);
    slowCo = {};
    // Leaves currentSpeed as it is: SetSlow overwrites it right after, and a dead fighter gets its
    // speed back in RespawnRoutine. Only SlowRoutine restores the speed when a slow runs out.
    IsSlow = false;
    ReturnEffect(EffectSlow);
}

engine::Routine PlayCharacter::SlowRoutine(float time) {
    float elapsed = 0, last = GameClock();
    while (elapsed + kTimerSlack < time) {
        co_await engine::Wait(kTick);
        const float now = GameClock();
        elapsed += now - last;
        last = now;
    }
    ReturnEffect(EffectSlow);
    IsSlow = false;
    currentSpeed = speed;
    currentForce = force;
    slowCo = {};
}

void PlayCharacter::OnPoison(int enmeyPlayIndex, float duration, float damageAmount) {
    if (currentState == CharacterState::die) return;
    // New poison replaces the old, with its own duration, damage and poisoner. Two never run at
    // once.
    StopPoison();
    EffectPoison = AttachEffect(FxType::Poison, node(), true);
    poisonCo = StartRoutine(PoisonRoutine(enmeyPlayIndex, duration, damageAmount));
}

void PlayCharacter::StopPoison() {
    if (poisonCo) StopRoutine(poisonCo);
    poisonCo = {};
    ReturnEffect(EffectPoison);
}

engine::Routine PlayCharacter::PoisonRoutine(int enmeyPlayIndex, float duration, float damageAmount) {
    float total = 0, tick = 0, last = GameClock();
    while (true) {
        co_await engine::Wait(kTick);
        const float now = GameClock(), elapsed = now - last;
        last = now;
        total += elapsed;
        tick += elapsed;
        // Damage falls once per second, the first time after a full second: 4.5 seconds at 15 hits
        // four times for 60. This test stands before the end test, so poison of exactly 3 seconds
        // still lands its third hit.
        if (tick + kTimerSlack >= 1) {
            tick = 0;
            // A kill by poison is the poisoner's; the death also ends this routine.
            Attacked(enmeyPlayIndex, damageAmount, false);
            // Die has already returned the effect and cleared the handle through StopPoison, so
            // there is nothing left to do here.
            if (currentState == CharacterState::die) co_return;
        }
        if (total + kTimerSlack >= duration) break;
    }
    ReturnEffect(EffectPoison);
    poisonCo = {};
}

// --- Skills
// InitSkillInfo, ApplySkill, UseSkill and ShowSelectSkill stay together here.

void PlayCharacter::InitSkillInfo() {
    // In place: weapons still in flight share this object and read it at every hit.
    *weaponAbility = WeaponAbility{};
}

void PlayCharacter::ApplySkill(SkillType skill, int skillLevel) {
    TableManager* tables = TableManager::instance();
    const TableSkillAbilityInfo* row = tables ? tables->GetSkillAbilityInfo(skill, skillLevel) : nullptr;
    if (!row) return;
    // These are the full values for this level. They are assigned to the skill's field, not added,
    // so level 2 replaces what level 1 gave.
    const float A = row->AbilityValue01, B = row->AbilityValue02;

    std::string title;
    if (const TableSkillInfo* info = tables->GetSkillInfo(skill)) {
        const UserDataManager* profile = UserDataManager::instance();
        const LanguageType language = profile ? profile->GetLanguageType() : LanguageType::ENG;
        const LanguageInfo* word = tables->GetLanguageWord(info->SelectDesc, language);
        title = (word && !word->Text.empty() ? word->Text : std::string("NoName")) + "\n";
    }

    WeaponAbility& a = *weaponAbility;
    // The value the player is shown before and after, for the skills that change a number.
    bool shown = true;
    float before = 0, after = 0;
    // Remembers the value on both sides of the change, which the text at the end shows as, for
    // example, 100% -> 120%.
    auto set = [&](float& field, float value) {
        before = field;
        field = value;
        after = field;
    };
    switch (skill) {
        case SkillType::weaponDistance:
            set(a.distancePer, A);
            break;
        case SkillType::weaponSpeed:
            set(a.weaponSpeedPer, A);
            break;
        case SkillType::moveSpeed: {
            const float oldSpeed = currentSpeed, oldAdd = addSpeed;
            set(a.moveSpeedPer, A);
            // The skill value is a percentage of the base speed: a speed of 5 at 120 gives a bonus
            // of 1.
            addSpeed = speed * (a.moveSpeedPer - 100) * 0.01f;
            // A slowed fighter keeps its slow share of the new, faster speed.
            const float oldFull = speed + oldAdd;
            // A speed of 5 slowed to 60 percent runs at 3. When the bonus goes from 0 to 1, (5 +
            // 1) * 3 / 5 = 3.6, which is again 60 percent of 6.
            if (IsSlow && oldFull > 0)
                currentSpeed = (speed + addSpeed) * oldSpeed / oldFull;
            else
                currentSpeed = speed + addSpeed;
            break;
        }
        case SkillType::weaponSize:
            set(a.weaponSize, A);
            break;
        case SkillType::weaponThrowSide:
            // Or-ing the bit in keeps a backward throw taken earlier, and the other way round
            // below.
            a.throwDir |= 1;
            set(a.sideDamage, A);
            break;
        case SkillType::weaponThrowBack:
            a.throwDir |= 2;
            set(a.backDamage, A);
            break;
        case SkillType::weaponReboundWall:
            a.reboundWall = true;
            shown = false;
            break;
        case SkillType::increaseDamage:
            set(a.damagePer, A);
            break;
        case SkillType::increaseMaxHP: {
            set(a.hpPer, A);
            const float oldAdd = HPAdd;
            // Divided rather than scaled by 0.01, so that 200 HP at 115 % gives exactly 30.
            HPAdd = std::floor(static_cast<double>(hp) * (a.hpPer - 100) / 100.0);
            // Health rises by the gain in the maximum, not to full: 150 of 200, with the bonus
            // going from 0 to 30, becomes 180 of 230.
            currentHP = std::min(currentHP + HPAdd - oldAdd, hp + HPAdd);
            RefreshHPUI();
            break;
        }
        // Only the critical damage goes through set, so that is the number shown to the player,
        // not the chance.
        case SkillType::criticalChance:
            a.criticalChancePer = A;
            set(a.criticalDamage, B);
            break;
        case SkillType::penetrationWall:
            a.penetrationWall = true;
            shown = false;
            break;
        case SkillType::penetrationEnemy:
            a.penetrationEnemy = true;
            shown = false;
            break;
        case SkillType::reloadSpeed:
            set(a.reloadSpeedPer, A);
            break;
        case SkillType::poison:
            a.poisonTime = A;
            set(a.poisonDamage, B);
            break;
        default:  // explosion and weaponCount change nothing
            shown = false;
            break;
    }

    // Rivals get their skills without a word on the HUD.
    if (playerIndex != 0) return;
    const std::string desc =
        shown ? title + engine::FormatGeneral(before) + "% -> " + engine::FormatGeneral(after) + "%" : title;
    if (UIPlay* hud = Hud()) hud->ShowSelectSkillInfo(static_cast<int>(skill), desc);
}

void PlayCharacter::UseSkill(SkillType skill) {
    int skillLevel = 1;
    // Taking a skill again raises its stored level in place, so the first choice applies level 1
    // and the second level 2.
    if (UserSkillInfo* taken = skillList.Find(skill))
        skillLevel = ++taken->level;
    else
        skillList.Set(skill, UserSkillInfo{skill, 1});
    ApplySkill(skill, skillLevel);

    if (selectSkillList.empty()) return;
    // The oldest waiting offer comes next. It is moved out before the erase, which would destroy
    // it.
    std::vector<SkillType> next = std::move(selectSkillList.front());
    selectSkillList.erase(selectSkillList.begin());
    if (UIPlay* hud = Hud()) hud->ShowSelectSkills(next);
}

void PlayCharacter::ShowSelectSkill() {
    std::vector<SkillType> offer;
    // Makes an offer without a level-up, with the same waiting rule as SetPlayLvExp.
    if (SkillManager* skills = SkillManager::instance()) offer = skills->GetSkillType(3);
    UIPlay* hud = Hud();
    if (hud && hud->IsShowSelectSkill())
        selectSkillList.push_back(std::move(offer));
    else if (hud)
        hud->ShowSelectSkills(offer);
}

// --- Pickups

void PlayCharacter::GetItem(DropItem* item, std::function<void(int)> callback) {
    auto answer = [&callback](int result) {
        if (callback) callback(result);
    };
    // The callback runs before this method returns, with 0 for a refusal and 1 for a gem taken. On
    // 0 the gem lifts its own reservation, so another fighter can have it.
    if (!item || !item->IsAlive() || team == PlayerID::npc || currentState == CharacterState::die) {
        answer(0);
        return;
    }
    if (IArenaRules* arena = Arena()) arena->RemoveDropItem(*item);
    getGemList.emplace_back(&item->node());
    // The gem is counted only when it arrives, in TakeItem. The routine holds a Ref, so it can
    // tell if the gem is destroyed on the way.
    StartRoutine(GetItemRoutine(engine::Ref<DropItem>(item)));
    answer(1);
}

engine::Routine PlayCharacter::GetItemRoutine(engine::Ref<DropItem> item) {
    float t = 0, last = GameClock();
    while (true) {
        co_await engine::Wait(kTick);
        // A gem destroyed on the way brings nothing; only its dead entry in getGemList has to go.
        if (!item) {
            std::erase_if(getGemList, [](const engine::Ref<engine::Node>& g) { return !g; });
            co_return;
        }
        const float now = GameClock();
        t += now - last;
        last = now;
        engine::Node& gem = item->node();
        const Vec3 target = node().position();
        const Vec3 from = gem.position();
        // Each tick closes the share t of the gap that is left, and t grows with time: a quarter
        // of it at 0.25 seconds, all of it at 1. The gem speeds up as it comes and follows a
        // fighter who keeps moving.
        gem.SetPosition(from + (target - from) * std::min(t, 1.0f));
        if (HorizontalDistance(gem.position(), target) < 0.3f || t >= 1) break;
    }
    TakeItem(*item);
}

void PlayCharacter::TakeItem(DropItem& item) {
    if (item.GetItemType() == PlayItemType::gem) {
        ++currentGemItemCount;
        // Rivals add up experience too, but only the player's is turned into levels.
        if (GamePlayConfig* config = GamePlayConfig::instance()) exp += config->GetGemExpInPlay();
        if (playerIndex == 0) SetPlayLvExp();
    }

    IArenaRules* arena = Arena();
    GamePlayConfig* config = GamePlayConfig::instance();
    if (arena && config && arena->GetUseCharacterScale() &&
        static_cast<float>(currentGemItemCount) >= config->GetCharacterScaleGemMin()) {
        const GamePlayConfig::CharacterGemScaleInfo& g = config->GetCharacterScale(currentGemItemCount);
        // Scale, damage and health are each worked out anew from the base for the present gem
        // count, so picking up more gems does not compound the growth. A damage of 40 with a share
        // of 0.5 gives a bonus of 20.
        if (CharacterIns) CharacterIns->SetLocalScale(initScale * g.scale);
        damageAdd = damage * g.damage;
        // The fighter keeps its share of health as its maximum grows.
        const float oldMax = hp + HPAdd;
        // With 100 of 200 health the share is one half, so a bonus of 40 gives 120 of 240.
        const float ratio = oldMax > 0 ? currentHP / oldMax : 1;
        HPAdd = hp * g.hp;
        currentHP = (hp + HPAdd) * ratio;
        RefreshHPUI();
    }

    if (NearPlayer()) {
        if (SoundManager* sound = SoundManager::instance())
            sound->PlayEffectSound(sound->SoundGetGem, playerIndex);
    }
    engine::Node* gem = &item.node();
    // Taken off the list before the node goes back to the pool, or ReturnGemsInFlight could return
    // the same gem again.
    std::erase_if(getGemList, [gem](const engine::Ref<engine::Node>& g) { return !g || g.get() == gem; });
    if (SceneObjectPool* pool = SceneObjectPool::GetOrCreate()) pool->ReturnItem(gem);
}

void PlayCharacter::ReturnGemsInFlight() {
    SceneObjectPool* pool = SceneObjectPool::instance();
    if (!pool) return;
    // Called when the node is disabled, which ends the routines drawing these gems in. Without
    // this they would hang halfway, already off the arena's field.
    for (auto& gem : getGemList)
        if (gem) pool->ReturnItem(gem.get());
    getGemList.clear();
}

void PlayCharacter::OnCollisionEvent(engine::Collider& collision) {
    // A pickup volume under the fighter forwards what it meets; only the town's volumes matter.
    OnTriggerEnter(collision);
}

void PlayCharacter::OnTriggerEnter(engine::Collider& other) {
    // The town's volumes react to the player's fighter alone.
    if (playerIndex != 0) return;
    IMatchRules* match = IMatchRules::Current();
    if (!match) return;
    const engine::Node& touched = other.node();
    if (touched.CompareTag("TownHealer"))
        match->CheckHealer();
    else if (touched.CompareTag("TownAbility"))
        match->CheckAbility();
    else if (touched.CompareTag("TownGate"))
        match->EnterNextStep();
}

// --- HP bar and label

void PlayCharacter::BorrowHPUI() {
    UIPlay* hud = Hud();
    if (!hud) return;
    // Any pair still held goes back first, so calling this twice does not lose widgets.
    ReleaseHPUI();
    hpUI = hud->AllocHP();
    hpUIText = hud->AllocHPText();
    if (hpUI) hpUI->SetTeam(team);
    if (hpUIText) hpUIText->SetNickName(characterInfo.nickName);
}

void PlayCharacter::ReleaseHPUI() {
    UIPlay* hud = Hud();
    if (hud && hpUI) hud->ReleaseHP(hpUI.get());
    if (hud && hpUIText) hud->ReleaseHPText(hpUIText.get());
    // Cleared even without a HUD; SetHPUI then does nothing until the next borrow.
    hpUI = nullptr;
    hpUIText = nullptr;
}

void PlayCharacter::RefreshHPUI() {
    const float max = hp + HPAdd;
    // Reports 0 for a maximum of zero or less instead of dividing by it.
    SetHPUI(max > 0 ? currentHP / max * 100 : 0);
}

void PlayCharacter::SetHPUI(float percent) {
    if (!hpUI || !hpUIText) return;
    hpPos = node().position() + Vec3(0, 2, 0);
    hpUI->node().SetActive(true);
    hpUIText->node().SetActive(true);
    hpUI->SetHPInfo(percent);

    engine::Camera* world = engine::Camera::main();
    UIManager* ui = UIManager::instance();
    engine::Camera* uiCamera = ui ? ui->GetCamera() : nullptr;
    // Without both cameras the widgets still show the right value but stay where they were.
    if (!world || !uiCamera) return;
    // Goes from the world to the screen with the main camera and from there into the UI camera's
    // space. Local z is then set to 0, so the widgets lie flat in their parent's plane.
    const Vec3 onUI = uiCamera->ScreenToWorldPoint(world->WorldToScreenPoint(hpPos));
    for (engine::Node* n : {&hpUI->node(), &hpUIText->node()}) {
        n->SetPosition(onUI);
        Vec3 local = n->localPosition();
        local.z = 0;
        n->SetLocalPosition(local);
    }
}

// --- Frame

void PlayCharacter::Start() {
    // The height stored here is the ceiling that LateUpdate applies when heightLock is set.
    initPos = node().position();
}

void PlayCharacter::Update() {
    if (isReady) UpdatePlay();
}

void PlayCharacter::UpdatePlay() {
    const float dt = engine::Time::deltaTime();
    if (playerIndex == 0) {
        hpPos = node().position();
        if (UIPlay* hud = Hud()) hud->SetJoystickGuide(node().position());
    }

    engine::CharacterController* mover = controller.get();
    const bool canMove = mover && mover->isActiveAndEnabled();
    // Keeps going while an attack plays; commands only stop turning the fighter then.
    if (currentMoveState == CharacterMoveState::move && canMove) mover->Move(moveDir * dt * currentSpeed);

    // A push below 0.2 no longer moves the fighter, though it keeps fading.
    if (glm::length(impact) > 0.2f && canMove) mover->Move(impact * dt);
    // Loses five times the frame time as a share: at 0.02 seconds a push of 10 drops to 9. The
    // clamp stops a frame longer than 0.2 seconds from turning the push round.
    impact = impact * (1 - engine::Clamp01(dt * 5));

    if (AICharacterIns && ICharacterBrain::debugTextShown) debugPrint = AICharacterIns->GetDebugInfo();

    if (attackStartTime > 0) {
        attackStartTime -= dt;
        // The pad gets the share of the reload still to go, from 1 down to 0. The max keeps the
        // last step, which can fall below zero, from showing as negative.
        if (playerIndex == 0 && attackWaitTime > 0) {
            if (PlayController* controls = PlayController::instance())
                controls->RightPadState(std::max(0.0f, attackStartTime) / attackWaitTime);
        }
    }
    RefreshHPUI();
}

void PlayCharacter::LateUpdate() {
    if (!characterInfo.heightLock) return;
    Vec3 position = node().position();
    // Only a fighter above its starting height is moved, so one that is lower stays where it is.
    if (position.y <= initPos.y) return;
    position.y = initPos.y;
    node().SetPosition(position);
}

void PlayCharacter::OnDisable() {
    // The routines end with the node: a blink cut short must not leave the fighter untouchable.
    if (immortalCo) {
        immortalCo = {};
        immortal = false;
        if (CharacterRenderer* look =
                CharacterIns ? CharacterIns->GetComponent<CharacterRenderer>() : nullptr)
            look->SetImmortal(false);
    }
    ReturnGemsInFlight();
}

// --- Helpers

PlayCharacterAttribute* PlayCharacter::Attribute() const {
    return CharacterIns ? CharacterIns->GetComponent<PlayCharacterAttribute>() : nullptr;
}

CharacterAnimation* PlayCharacter::Anim() const {
    return CharacterIns ? CharacterIns->GetComponent<CharacterAnimation>() : nullptr;
}

void PlayCharacter::PlayAnim(int animIndex) {
    if (CharacterAnimation* anim = Anim()) anim->Play(animIndex, 1);
}

void PlayCharacter::Stand() {
    PlayAnim(static_cast<int>(CharacterAnimType::stand));
    frontRotate.y = node().eulerAngles().y;
}

void PlayCharacter::Move() {
    if (moveType == CharacterMoveType::characterController)
        PlayAnim(static_cast<int>(CharacterAnimType::move));
}

bool PlayCharacter::NearPlayer() const {
    IMatchRules* match = IMatchRules::Current();
    // With a match but no player's fighter nobody counts as near, and without a match only fighter
    // 0 does.
    const PlayCharacter* player = match ? match->GetMyCharacter() : (playerIndex == 0 ? this : nullptr);
    return player && glm::length(player->node().position() - node().position()) < kHearingRange;
}

void PlayCharacter::SetCollidersEnabled(bool enable) {
    if (auto* own = node().GetComponent<engine::CapsuleCollider>()) own->SetEnabled(enable);
    if (CharacterIns) {
        if (auto* body = CharacterIns->GetComponent<engine::CapsuleCollider>()) body->SetEnabled(enable);
    }
    // The controller is switched along with the capsules, and UpdatePlay tests it before moving,
    // so a fighter with its colliders off cannot walk or be pushed.
    if (controller) controller->SetEnabled(enable);
}

void PlayCharacter::SetLandingMarkerVisible(bool visible) {
    if (WeaponBoundaryGuide) WeaponBoundaryGuide->SetActive(visible);
}
