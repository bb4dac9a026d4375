#include "game/combat/WeaponThrow.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/WeaponDamage.h"
#include "game/combat/WeaponEffect.h"
#include "game/combat/WeaponEffectIce.h"
#include "game/combat/WeaponSound.h"
#include "game/core/CommonFunc.h"
#include "game/core/SceneObjectPool.h"
#include "game/core/TimeManager.h"
#include "game/presentation/Effect.h"
#include "game/presentation/EffectManager.h"
#include "game/presentation/SoundManager.h"

namespace {
const engine::Registration<WeaponThrow> reg("WeaponThrow", [](auto& f) {
    f.Field("throwType", &WeaponThrow::throwType)
        .Field("speed", &WeaponThrow::speed)
        .Field("distance", &WeaponThrow::distance)
        .Field("dropSpeed", &WeaponThrow::dropSpeed)
        .Field("destroyEffect", &WeaponThrow::destroyEffect)
        .Field("weaponDamage", &WeaponThrow::weaponDamage)
        .Field("weaponEffect", &WeaponThrow::weaponEffect)
        .Field("child", &WeaponThrow::child)
        .Field("shadow", &WeaponThrow::shadow);
});

using engine::Vec3;

constexpr float kTick = 1.0f / 60;      // the return flight steps at this rate
constexpr float kHearingRange = 20;     // weapons farther from the player's fighter are silent
constexpr float kCatchDistance = 0.3f;  // a returning weapon this close is caught

float GameClock() {
    if (TimeManager* clock = TimeManager::instance()) return clock->GetScaledGameTime();
    return static_cast<float>(engine::Time::time());
}

Vec3 Normalized(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3(0);
}

PlayCharacter* FighterOf(int index) {
    IMatchRules* match = IMatchRules::Current();
    return match ? match->GetPlayCharacter(index) : nullptr;
}

bool NearPlayer(const Vec3& position) {
    IMatchRules* match = IMatchRules::Current();
    PlayCharacter* player = match ? match->GetMyCharacter() : nullptr;
    return player && glm::length(player->node().position() - position) < kHearingRange;
}

void PlaySound(const std::shared_ptr<const engine::AudioClip>& clip, int playerIndex) {
    if (!clip) return;
    if (SoundManager* sound = SoundManager::instance()) sound->PlayEffectSound(clip, playerIndex);
}
}  // namespace

void WeaponThrow::Throw(int thrower, const Vec3& target, std::shared_ptr<WeaponAbility> throwerAbility,
                        float baseDamage) {
    playerIndex = thrower;
    ability = throwerAbility ? std::move(throwerAbility) : std::make_shared<WeaponAbility>();
    damage = baseDamage;
    throwStart = true;

    moveSpeed = speed * ability->weaponSpeedPer * 0.01f;
    destroyTime = moveSpeed > 0 ? distance * ability->distancePer * 0.01f / moveSpeed : 0;

    FaceHeading(CommonFunc::GetDegree(target));
    throwDir = Normalized(target);
    throwFinish = false;
    attackedList.Clear();
    if (weaponDamage) weaponDamage->SetInfo(this, playerIndex);

    // A pooled copy may still run the routine of its last flight.
    if (destroyRoutine) StopRoutine(destroyRoutine);
    destroyRoutine = {};
    prevPosition = node().position();

    switch (throwType) {
        case WeaponThrowType::throw_rigidbody: {
            const Vec3 v = target - node().position();
            const Vec3 h(v.x, 0, v.z);
            // Flight time from the base speed: the lob lands where it was aimed whatever the skills.
            const float flight = speed > 0 ? glm::length(h) / speed : 0;
            currentSpeed = Normalized(h) * speed;
            currentSpeed.y = flight > 0 ? v.y / flight + flight * dropSpeed * 0.5f : 0;
            if (child) child->SetActive(false);
            break;
        }
        case WeaponThrowType::lay_bottom: {
            Vec3 p = node().position();
            p.y = 0;
            node().SetPosition(p);
            prevPosition = p;
            if (destroyTime > 0) destroyRoutine = StartRoutine(DestroyRoutine(destroyTime));
            break;
        }
        case WeaponThrowType::throw_forward:
            if (destroyTime > 0) destroyRoutine = StartRoutine(DestroyRoutine(destroyTime));
            break;
        case WeaponThrowType::throw_forward_return:
            if (destroyTime > 0) destroyRoutine = StartRoutine(ReturnRoutine(destroyTime));
            break;
    }

    if (WeaponSound* sound = node().GetComponent<WeaponSound>(); sound && NearPlayer(node().position()))
        PlaySound(sound->ActiveSND, playerIndex);

    RestartAnimations();
    if (!trailsFound) FindTrails();
    for (auto& trail : trailList)
        if (trail) trail->Clear();
}

void WeaponThrow::OnHitPlayer(PlayCharacter* hitCharacter) {
    if (!throwStart || !hitCharacter || attackedList.Contains(hitCharacter)) return;
    attackedList.Set(hitCharacter, 0);
    engine::Ref<PlayCharacter> victim(hitCharacter);
    const WeaponAbility& a = *ability;

    float dmg = damage * a.damagePer * 0.01f;
    const int roll = engine::Random::Range(0, 100);
    if (a.criticalChancePer > static_cast<float>(roll)) dmg = dmg * a.criticalDamage * 0.01f;

    // A hit that kills may take the victim's node with it (the match removes rivals), so every
    // later step checks it is still there.
    victim->OnHitWeapon(playerIndex, dmg);
    if (victim && a.poisonTime > 0) victim->OnPoison(playerIndex, a.poisonTime, dmg * a.poisonDamage * 0.01f);
    if (victim && weaponEffect && weaponEffect->effectType == WeaponEffectType::ice) {
        if (auto* ice = dynamic_cast<WeaponEffectIce*>(weaponEffect.get()))
            victim->SetSlow(ice->time, ice->slow);
    }
    if (WeaponSound* sound = node().GetComponent<WeaponSound>();
        sound && victim && NearPlayer(node().position()))
        PlaySound(sound->HitSND, victim->GetPlayerIndex());
    CheckDestroy();
}

void WeaponThrow::OnHitWall(const engine::Collision& collision) {
    if (!ability) return;
    if (ability->reboundWall) {
        if (collision.contactCount() == 0) return;
        const float a = CommonFunc::GetDegree(collision.GetContact(0).normal);
        const float b = CommonFunc::GetDegree(throwDir);
        const float diff = CommonFunc::GetDegreeAbs(b - a);
        if (diff > -90 && diff < 90) return;  // already moving away from the wall
        const float heading = a + (a - (b + 180));
        throwDir = CommonFunc::GetVectorFromDegree(heading);
        throwDir.y = 0;
        FaceHeading(heading);
        attackedList.Clear();
        StepBackFromWall();
    } else if (ability->penetrationWall) {
        attackedList.Clear();
    } else {
        // Stuck in the wall: it neither moves nor hits until its routine ends.
        throwStart = false;
        StopLoopingAnimations();
    }
}

void WeaponThrow::CheckDestroy() {
    if (ability && ability->penetrationEnemy) return;
    ReturnToPool();
}

void WeaponThrow::Start() {
    if (!trailsFound) FindTrails();
}

void WeaponThrow::Update() {
    if (!throwStart) return;
    const float dt = engine::Time::deltaTime();
    prevPosition = node().position();
    if (throwType == WeaponThrowType::throw_rigidbody) {
        if (!throwFinish) {
            const float height = child ? child->position().y : node().position().y;
            if (height > 0) {
                node().SetPosition(node().position() + currentSpeed * dt);
                currentSpeed.y -= dt * dropSpeed;
            } else {
                Land(height);
            }
        }
    } else {
        node().SetPosition(node().position() + throwDir * dt * moveSpeed);
    }
    if (shadow) {
        const Vec3 p = node().position();
        shadow->SetPosition(Vec3(p.x, 0.1f, p.z));
    }
}

void WeaponThrow::Land(float height) {
    throwFinish = true;
    // The last step of the fall may end a little below the floor; it lies on it.
    if (height < 0) node().SetPosition(node().position() - Vec3(0, height, 0));
    if (child) child->SetActive(true);
    StopLoopingAnimations();
    if (destroyTime > 0) destroyRoutine = StartRoutine(DestroyRoutine(destroyTime));
}

void WeaponThrow::ReturnToPool() {
    if (PlayCharacter* thrower = FighterOf(playerIndex)) thrower->RemoveThrowWeapon(&node());
    if (destroyRoutine) StopRoutine(destroyRoutine);
    destroyRoutine = {};
    throwStart = false;
    if (SceneObjectPool* pool = SceneObjectPool::GetOrCreate()) pool->ReturnItem(&node());
}

void WeaponThrow::FaceHeading(float heading) {
    const Vec3 e = node().eulerAngles();
    node().SetEulerAngles(Vec3(e.x, heading, e.z));
}

void WeaponThrow::FindTrails() {
    trailsFound = true;
    trailList.clear();
    for (engine::TrailRenderer* trail : node().GetComponentsInChildren<engine::TrailRenderer>(true))
        trailList.emplace_back(trail);
    // The animations are looked up once as well: every throw restarts them and every landing
    // stops them, and the copy's tree never changes.
    animationList.clear();
    for (engine::Animation* anim : node().GetComponentsInChildren<engine::Animation>(true))
        animationList.emplace_back(anim);
}

void WeaponThrow::StopLoopingAnimations() {
    if (!trailsFound) FindTrails();
    for (const auto& ref : animationList) {
        engine::Animation* anim = ref.get();
        if (!anim) continue;
        const engine::AnimationClip* clip = anim->currentClip();
        if (clip && clip->loop) anim->Stop();
    }
}

void WeaponThrow::RestartAnimations() {
    // A copy that landed or stuck last time had its spin stopped.
    if (!trailsFound) FindTrails();
    for (const auto& ref : animationList)
        if (engine::Animation* anim = ref.get(); anim && !anim->IsPlaying() && !anim->clip.empty())
            anim->Play(anim->clip);
}

void WeaponThrow::StepBackFromWall() {
    // The step that met the wall may have carried the weapon into it or past a thin one. Back
    // where the step began, and with its collider entered afresh, the next step starts outside
    // the wall instead of being swept back through it.
    node().SetPosition(prevPosition);
    if (!weaponDamage) return;
    for (engine::Collider* c : weaponDamage->node().GetComponents<engine::Collider>()) {
        if (!c->enabled()) continue;
        c->SetEnabled(false);
        c->SetEnabled(true);
    }
}

EffectManager::EffectType WeaponThrow::DestroyEffectType() {
    if (destroyEffectTypeKnown) return destroyEffectType;
    destroyEffectTypeKnown = true;
    destroyEffectType = EffectManager::EffectType::None;
    if (!destroyEffect) return destroyEffectType;
    // The template names its effect's type. The effect manager knows the types of the templates
    // it pools; any other is read from one throw-away copy.
    if (EffectManager* fx = EffectManager::instance())
        if (auto type = fx->TypeOfTemplate(destroyEffect.name)) return destroyEffectType = *type;
    if (engine::Node* copy = engine::Instantiate(destroyEffect.name, nullptr)) {
        if (Effect* e = copy->GetComponent<Effect>()) destroyEffectType = e->GetEffectType();
        engine::DestroyImmediate(copy);
    }
    return destroyEffectType;
}

engine::Routine WeaponThrow::DestroyRoutine(float time) {
    co_await engine::Wait(time);
    const Vec3 where = node().position();
    const EffectManager::EffectType type = DestroyEffectType();
    destroyRoutine = {};
    ReturnToPool();
    if (type == EffectManager::EffectType::None) co_return;
    EffectManager* fx = EffectManager::instance();
    if (engine::Node* effect = fx ? fx->GetEffect(type) : nullptr) {
        effect->SetPosition(where);
        if (Effect* e = effect->GetComponent<Effect>()) e->StartPlay(true);
    }
}

engine::Routine WeaponThrow::ReturnRoutine(float time) {
    co_await engine::Wait(time);
    throwStart = false;
    engine::Ref<PlayCharacter> thrower(FighterOf(playerIndex));
    if (!thrower) co_return;  // nobody to come back to: it stays where it is
    float last = GameClock();
    while (true) {
        co_await engine::Wait(kTick);
        if (!thrower) co_return;
        const float now = GameClock(), elapsed = now - last;
        last = now;
        const Vec3 to = thrower->node().position() - node().position();
        const float gap = glm::length(to);
        if (gap < kCatchDistance) {
            destroyRoutine = {};
            ReturnToPool();
            co_return;
        }
        // Never past the thrower: a fast weapon would otherwise swing to and fro around it.
        node().SetPosition(node().position() + Normalized(to) * std::min(elapsed * speed, gap));
        if (shadow) {
            const Vec3 p = node().position();
            shadow->SetPosition(Vec3(p.x, 0.1f, p.z));
        }
    }
}
