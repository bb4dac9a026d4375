#include "game/combat/PlayCharacter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/DropItem.h"
#include "game/combat/ICharacterBrain.h"
#include "game/combat/PlayCharacterAttribute.h"
#include "game/ui/UIHPInfo.h"

namespace {
const engine::Registration<PlayCharacter> reg("PlayCharacter");
}  // namespace

float PlayCharacter::GetHP() const {
    // TODO(impl)
    return currentHP;
}

float PlayCharacter::GetHP(float ratio) const {
    // TODO(impl)
    (void)ratio;
    return 0;
}

float PlayCharacter::GetHPAI() const {
    // TODO(impl)
    return 0;
}

float PlayCharacter::GetDamage() const {
    // TODO(impl)
    return 0;
}

float PlayCharacter::GetDamageAI() const {
    // TODO(impl)
    return 0;
}

float PlayCharacter::GetThrowDistance() const {
    // TODO(impl)
    return 0;
}

bool PlayCharacter::IsDetectable() const {
    // TODO(impl)
    return false;
}

void PlayCharacter::SetCharacterInfo(const GamePlayCharacterInfo& info) {
    // TODO(impl)
    (void)info;
}

void PlayCharacter::CreateCharacter(bool init) {
    // TODO(impl)
    (void)init;
}

void PlayCharacter::ResetCharacter(bool resetLevel) {
    // TODO(impl)
    (void)resetLevel;
}

void PlayCharacter::Ready(bool resetHP) {
    // TODO(impl)
    (void)resetHP;
}

void PlayCharacter::Show() {
    // TODO(impl)
}

void PlayCharacter::Stop() {
    // TODO(impl)
}

void PlayCharacter::Clear() {
    // TODO(impl)
}

void PlayCharacter::SetAIPause(bool flag) {
    // TODO(impl)
    (void)flag;
}

void PlayCharacter::SetHeightLock(bool flag) {
    // TODO(impl)
    (void)flag;
}

void PlayCharacter::SetCamera() {
    // TODO(impl)
}

void PlayCharacter::RefillHPFull() {
    // TODO(impl)
}

void PlayCharacter::SetAbility() {
    // TODO(impl)
}

void PlayCharacter::OnStand() {
    // TODO(impl)
}

void PlayCharacter::OnMove(const engine::Vec3& dir) {
    // TODO(impl)
    (void)dir;
}

void PlayCharacter::OnMoveTarget(const engine::Vec3& targetPos, bool isAttackTarget) {
    // TODO(impl)
    (void)targetPos;
    (void)isAttackTarget;
}

engine::Vec3 PlayCharacter::CheckFloor(const engine::Vec3& dir, float distance) {
    // TODO(impl)
    (void)distance;
    return dir;
}

engine::Vec3 PlayCharacter::CheckBattleArea(const engine::Vec3& dir) {
    // TODO(impl)
    return dir;
}

engine::Vec3 PlayCharacter::GetMoveDir(float time) {
    // TODO(impl)
    (void)time;
    return node().position();
}

void PlayCharacter::AddImpact(const engine::Vec3& dir) {
    // TODO(impl)
    (void)dir;
}

void PlayCharacter::OnAim(const engine::Vec3& dir) {
    // TODO(impl)
    (void)dir;
}

void PlayCharacter::OnAttack(const engine::Vec3& dir) {
    // TODO(impl)
    (void)dir;
}

void PlayCharacter::OnAttackStop() {
    // TODO(impl)
}

void PlayCharacter::Attack(const engine::Vec3& target) {
    // TODO(impl)
    (void)target;
}

void PlayCharacter::RoateToAttackTarget(const engine::Vec3& target) {
    // TODO(impl)
    (void)target;
}

void PlayCharacter::OnAnimThrow() {
    // TODO(impl)
}

void PlayCharacter::OnAnimEnd() {
    // TODO(impl)
}

void PlayCharacter::ThrowWeapon(int throwDir) {
    // TODO(impl)
    (void)throwDir;
}

void PlayCharacter::RemoveThrowWeapon(engine::Node* weapon) {
    // TODO(impl)
    (void)weapon;
}

int PlayCharacter::Attacked(int enemyIndex, float damageAmount, bool damageMotion) {
    // TODO(impl)
    (void)enemyIndex;
    (void)damageAmount;
    (void)damageMotion;
    return 0;
}

int PlayCharacter::OnHitWeapon(int enmeyPlayIndex, float damageAmount) {
    // TODO(impl)
    (void)enmeyPlayIndex;
    (void)damageAmount;
    return 0;
}

void PlayCharacter::AttackEnemy(PlayCharacter* enemy) {
    // TODO(impl)
    (void)enemy;
}

void PlayCharacter::Killed(PlayCharacter* enemy) {
    // TODO(impl)
    (void)enemy;
}

void PlayCharacter::Die(int enemyIndex) {
    // TODO(impl)
    (void)enemyIndex;
}

void PlayCharacter::SetPlayLvExp() {
    // TODO(impl)
}

void PlayCharacter::Respawn(bool forceNow) {
    // TODO(impl)
    (void)forceNow;
}

void PlayCharacter::SetSlow(float time, float slow) {
    // TODO(impl)
    (void)time;
    (void)slow;
}

void PlayCharacter::OnPoison(int enmeyPlayIndex, float duration, float damageAmount) {
    // TODO(impl)
    (void)enmeyPlayIndex;
    (void)duration;
    (void)damageAmount;
}

void PlayCharacter::InitSkillInfo() {
    // TODO(impl)
}

void PlayCharacter::ApplySkill(SkillType skill, int skillLevel) {
    // TODO(impl)
    (void)skill;
    (void)skillLevel;
}

void PlayCharacter::UseSkill(SkillType skill) {
    // TODO(impl)
    (void)skill;
}

void PlayCharacter::ShowSelectSkill() {
    // TODO(impl)
}

void PlayCharacter::GetItem(DropItem* item, std::function<void(int)> callback) {
    // TODO(impl)
    (void)item;
    if (callback) callback(0);
}

void PlayCharacter::OnCollisionEvent(engine::Collider& collision) {
    // TODO(impl)
    (void)collision;
}

void PlayCharacter::SetHPUI(float percent) {
    // TODO(impl)
    (void)percent;
}

void PlayCharacter::Start() {
    // TODO(impl)
}

void PlayCharacter::Update() {
    // TODO(impl)
}

void PlayCharacter::LateUpdate() {
    // TODO(impl)
}

void PlayCharacter::OnDisable() {
    // TODO(impl)
}

void PlayCharacter::OnTriggerEnter(engine::Collider& other) {
    // TODO(impl)
    (void)other;
}

PlayCharacterAttribute* PlayCharacter::Attribute() const {
    // TODO(impl)
    return nullptr;
}

void PlayCharacter::Stand() {
    // TODO(impl)
}

void PlayCharacter::Move() {
    // TODO(impl)
}

void PlayCharacter::UpdatePlay() {
    // TODO(impl)
}

engine::Routine PlayCharacter::GetItemRoutine(engine::Ref<DropItem> item) {
    // TODO(impl)
    (void)item;
    co_return;
}

engine::Routine PlayCharacter::CheckBattleAreaRoutine() {
    // TODO(impl)
    co_return;
}

engine::Routine PlayCharacter::ImmortalRoutine() {
    // TODO(impl)
    co_return;
}

engine::Routine PlayCharacter::SlowRoutine(float time) {
    // TODO(impl)
    (void)time;
    co_return;
}

engine::Routine PlayCharacter::PoisonRoutine(int enmeyPlayIndex, float duration, float damageAmount) {
    // TODO(impl)
    (void)enmeyPlayIndex;
    (void)duration;
    (void)damageAmount;
    co_return;
}

engine::Routine PlayCharacter::RespawnRoutine() {
    // TODO(impl)
    co_return;
}
