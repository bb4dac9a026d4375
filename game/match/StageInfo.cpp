#include "game/match/StageInfo.h"

#include "engine/core/ComponentRegistry.h"
#include "game/combat/DropItem.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<StageInfo> reg("StageInfo", [](auto& f) {
    f.Field("stageName", &StageInfo::stageName)
        .Field("spawnZonePlayer", &StageInfo::spawnZonePlayer)
        .Field("spawnZoneNPC", &StageInfo::spawnZoneNPC)
        .Field("spawnZoneWidth", &StageInfo::spawnZoneWidth)
        .Field("npcPlayer", &StageInfo::npcPlayer)
        .Field("spawnZoneGem", &StageInfo::spawnZoneGem)
        .Field("battleArea", &StageInfo::battleArea)
        .Field("startBattleAreaSize", &StageInfo::startBattleAreaSize)
        .Field("finishBattleAreaSize", &StageInfo::finishBattleAreaSize)
        .Field("battleAreaStartTime", &StageInfo::battleAreaStartTime)
        .Field("battleAreaSpeed", &StageInfo::battleAreaSpeed)
        .Field("gemRespawnTime", &StageInfo::gemRespawnTime)
        .Field("PlayerCount", &StageInfo::PlayerCount)
        .Field("PlayTime", &StageInfo::PlayTime)
        .Field("respawnWaitTime", &StageInfo::respawnWaitTime)
        .Field("useCharacterScale", &StageInfo::useCharacterScale);
});
}  // namespace

std::vector<engine::Vec3> StageInfo::GetPlayerSpawnZoneList(int count) {
    // TODO(impl)
    (void)count;
    return {};
}

std::vector<engine::Vec3> StageInfo::GetNPCSpawnZoneList(int count) {
    // TODO(impl)
    (void)count;
    return {};
}

engine::Vec3 StageInfo::GetPlayerSpawnPostion() {
    // TODO(impl)
    return {0, 0, 0};
}

void StageInfo::StartPlay() {
    // TODO(impl)
}

void StageInfo::EndPlay() {
    // TODO(impl)
}

void StageInfo::SetPause(bool flag) {
    // TODO(impl)
    (void)flag;
}

void StageInfo::CreateGem() {
    // TODO(impl)
}

void StageInfo::AddDropItem(engine::Node* item) {
    // TODO(impl)
    (void)item;
}

void StageInfo::RemoveDropItem(DropItem& item) {
    // TODO(impl)
    (void)item;
}

DropItem* StageInfo::GetNearestGem(const engine::Vec3& pos, float maxDistance) {
    // TODO(impl)
    (void)pos;
    (void)maxDistance;
    return nullptr;
}

bool StageInfo::CheckBattleAreaIn(const engine::Vec3& position, float distance) const {
    // TODO(impl)
    (void)position;
    (void)distance;
    return true;
}

engine::Vec3 StageInfo::GetBattleAreaCenterPos() const {
    // TODO(impl)
    return {0, 0, 0};
}

void StageInfo::ClearStage() {
    // TODO(impl)
}

void StageInfo::Awake() {
    // TODO(impl)
}

void StageInfo::Update() {
    // TODO(impl)
}

engine::Routine StageInfo::RespawnGem() {
    // TODO(impl)
    co_return;
}

engine::Routine StageInfo::ReleaseSpawnPoint(engine::Ref<engine::Node> point) {
    // TODO(impl)
    (void)point;
    co_return;
}
