/*
 * Runs one arena: hands out spawn positions, shrinks the battle area as play goes on and keeps the
 * gem points filled. Awake turns the children of the zone nodes into the lists the other methods
 * draw from, so it has to run first. StartPlay places gems and starts the clock that Update
 * advances; once it reaches battleAreaStartTime the area shrinks, and CheckBattleAreaIn begins to
 * refuse respawn points outside it. Gems come from a pool: RemoveDropItem marks a point empty, the
 * RespawnGem routine refills it, and ClearStage gives the remaining ones back.
 */
#include "game/match/StageInfo.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/combat/DropItem.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacter.h"
#include "game/core/SceneObjectPool.h"
#include "game/match/GamePlayManager.h"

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

// A point given to a respawning fighter is not offered again for this long.
constexpr float kSpawnReserveSeconds = 2;
constexpr float kGemCheckSeconds = 3;

float HorizontalDistance(const engine::Vec3& a, const engine::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Keeps child order and takes inactive children too; a missing parent gives an empty list.
std::vector<engine::Ref<engine::Node>> ChildrenOf(const engine::Ref<engine::Node>& parent) {
    std::vector<engine::Ref<engine::Node>> out;
    if (!parent) return out;
    for (int i = 0; i < parent->childCount(); ++i) out.emplace_back(parent->child(i));
    return out;
}

// COUNT points drawn without repeats from POINTS, each moved by OFFSET(); fewer (with an error
// line) when the arena has fewer points than asked for.
template <class Offset>
std::vector<engine::Vec3> DrawPoints(std::vector<engine::Ref<engine::Node>> points, int count,
                                     const std::string& what, const std::string& stage, Offset offset) {
    // POINTS is a copy, so erasing here and below leaves the caller's list whole. Missing nodes go
    // first so that the check counts usable points.
    std::erase_if(points, [](const engine::Ref<engine::Node>& p) { return !p; });
    std::vector<engine::Vec3> out;
    if (count > static_cast<int>(points.size()))
        engine::Log::Error("stage '" + stage + "': " + std::to_string(count) + " " + what + " asked for, " +
                           std::to_string(points.size()) + " spawn points");
    // Each drawn point is erased, which rules out repeats; five asked from three points gives
    // three positions.
    for (int i = 0; i < count && !points.empty(); ++i) {
        const int at = engine::Random::Range(0, static_cast<int>(points.size()));
        out.push_back(points[static_cast<size_t>(at)]->position() + offset());
        points.erase(points.begin() + at);
    }
    return out;
}
}  // namespace

void StageInfo::Awake() {
    spawnzonePlayerList = ChildrenOf(spawnZonePlayer);
    spawnzoneNPCList = ChildrenOf(spawnZoneNPC);
    npcList.clear();
    if (npcPlayer)
        for (int i = 0; i < npcPlayer->childCount(); ++i) {
            engine::Node* child = npcPlayer->child(i);
            if (!child->activeSelf()) continue;
            if (auto* fighter = child->GetComponent<PlayCharacter>()) npcList.emplace_back(fighter);
        }
    spawnzoneGemList.clear();
    const auto gems = ChildrenOf(spawnZoneGem);
    for (size_t i = 0; i < gems.size(); ++i)
        spawnzoneGemList.push_back({gems[i], static_cast<int>(i), nullptr, 0});
}

std::vector<engine::Vec3> StageInfo::GetPlayerSpawnZoneList(int count) {
    // Range leaves out its upper bound, so width 3 shifts a point by -3 to 2 whole units on each
    // axis. Width 0 or less keeps the exact point and draws no offsets.
    const int width = std::max(0, spawnZoneWidth);
    return DrawPoints(spawnzonePlayerList, count, "fighters", stageName, [width] {
        if (width == 0) return engine::Vec3(0, 0, 0);
        const int dx = engine::Random::Range(-width, width);
        const int dz = engine::Random::Range(-width, width);
        return engine::Vec3(static_cast<float>(dx), 0, static_cast<float>(dz));
    });
}

std::vector<engine::Vec3> StageInfo::GetNPCSpawnZoneList(int count) {
    return DrawPoints(spawnzoneNPCList, count, "NPC fighters", stageName,
                      [] { return engine::Vec3(0, 0, 0); });
}

// Picks a respawn point that is unreserved, inside the battle area and not blocked, and reserves
// it. With none left it returns the origin and reserves nothing.
engine::Vec3 StageInfo::GetPlayerSpawnPostion() {
    auto reserved = [this](const engine::Node* point) {
        return std::any_of(playerSpawnList.begin(), playerSpawnList.end(),
                           [point](const engine::Ref<engine::Node>& r) { return r.get() == point; });
    };
    std::vector<engine::Node*> candidates;
    for (const auto& point : spawnzonePlayerList)
        if (point && !reserved(point.get()) && CheckBattleAreaIn(point->position(), 0))
            candidates.push_back(point.get());

    // A fighter standing on a point blocks it, and only the first such point in child order.
    std::vector<engine::Ref<PlayCharacter>> live;
    if (IMatchRules* match = IMatchRules::Current()) live = match->GetCharacterListLive();
    const float width = static_cast<float>(spawnZoneWidth);
    std::erase_if(candidates, [&live, width](engine::Node* point) {
        const engine::Vec3 p = point->position();
        auto blocker =
            std::find_if(live.begin(), live.end(), [&p, width](const engine::Ref<PlayCharacter>& c) {
                if (!c) return false;
                const engine::Vec3 q = c->node().position();
                // The blocked zone is a square, not a circle: with width 2, a fighter 1.5 and 1.9
                // away on the two axes blocks the point, while one exactly 2 away on either does
                // not. Width 0 blocks nothing.
                return std::abs(q.x - p.x) < width && std::abs(q.z - p.z) < width;
            });
        if (blocker == live.end()) return false;
        live.erase(blocker);
        return true;
    });

    if (candidates.empty()) return {0, 0, 0};
    engine::Node* point =
        candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    playerSpawnList.emplace_back(point);
    StartRoutine(ReleaseSpawnPoint(engine::Ref<engine::Node>(point)));
    return point->position();
}

// POINT is taken by value because the routine outlives the call that starts it; a reference could
// dangle after the wait.
engine::Routine StageInfo::ReleaseSpawnPoint(engine::Ref<engine::Node> point) {
    co_await engine::Wait(kSpawnReserveSeconds);
    // Releases one reservation of POINT (a point left by its node releases nothing else).
    auto it = std::find_if(playerSpawnList.begin(), playerSpawnList.end(),
                           [&point](const engine::Ref<engine::Node>& r) { return r == point; });
    if (it != playerSpawnList.end()) playerSpawnList.erase(it);
}

void StageInfo::StartPlay() {
    CreateGem();
    if (battleArea) battleArea->SetActive(false);
    playTime = 0;
    startPlay = true;
    // Until Update starts the area again, CheckBattleAreaIn accepts every position.
    startBattleAreaScale = false;
}

void StageInfo::EndPlay() {
    startPlay = false;
}

// Holds the play clock and the shrinking through the same flag that EndPlay clears; gem respawning
// runs on.
void StageInfo::SetPause(bool flag) {
    startPlay = !flag;
}

void StageInfo::Update() {
    if (!startPlay) return;
    playTime += engine::Time::deltaTime();
    // Without a battle area the shrinking never begins and the whole arena stays open.
    if (!battleArea) return;
    const engine::Vec3 scale = battleArea->localScale();
    if (startBattleAreaScale) {
        // Shrinks by speed times frame time and stops at the finish size: at speed 0.5, a 0.02
        // second frame takes off 0.01.
        battleAreaScale =
            std::max(finishBattleAreaSize, battleAreaScale - engine::Time::deltaTime() * battleAreaSpeed);
        battleArea->SetLocalScale({battleAreaScale, scale.y, battleAreaScale});
    } else if (playTime >= battleAreaStartTime) {
        // The area appears at its start size and begins to shrink on the next Update.
        battleArea->SetActive(true);
        battleAreaScale = startBattleAreaSize;
        battleArea->SetLocalScale({battleAreaScale, scale.y, battleAreaScale});
        startBattleAreaScale = true;
    }
}

// The area's scale serves as its radius, and DISTANCE as a margin to keep from the edge: with
// scale 10 and DISTANCE 2, a position 8 from the centre passes and one at 8.5 fails. Height does
// not count.
bool StageInfo::CheckBattleAreaIn(const engine::Vec3& position, float distance) const {
    if (!startBattleAreaScale) return true;
    return HorizontalDistance(GetBattleAreaCenterPos(), position) <= battleAreaScale - distance;
}

engine::Vec3 StageInfo::GetBattleAreaCenterPos() const {
    return battleArea ? battleArea->position() : node().position();
}

// --- Gems

void StageInfo::CreateGem() {
    // Fills the points at once, then restarts the respawn routine; the old one is stopped first so
    // that two never refill the same points.
    for (size_t i = 0; i < spawnzoneGemList.size(); ++i) PutGem(i);
    if (respawnGemCo) StopRoutine(respawnGemCo);
    respawnGemCo = StartRoutine(RespawnGem());
}

// Places a pooled gem on the point and records it both there and in dropItemList. On false the
// point is left as it was, so RespawnGem can try again at a later check.
bool StageInfo::PutGem(size_t pointIndex) {
    StageSpawnzoneGemInfo& point = spawnzoneGemList[pointIndex];
    if (!point.position) return false;
    GamePlayManager* match = GamePlayManager::instance();
    if (!match || !match->DropItem) {
        // Logged once, as RespawnGem would otherwise repeat it every few seconds.
        if (!gemTemplateMissingLogged)
            engine::Log::Error("stage '" + stageName + "': no gem template (GamePlayManager.DropItem)");
        gemTemplateMissingLogged = true;
        return false;
    }
    SceneObjectPool* pool = SceneObjectPool::GetOrCreate();
    engine::Node* gem = pool ? pool->GetItem(match->DropItem) : nullptr;
    if (!gem) return false;
    auto* item = gem->GetComponent<::DropItem>();
    if (!item) {
        engine::Log::Error("gem template '" + match->DropItem.name + "' has no DropItem");
        pool->ReturnItem(gem);
        return false;
    }
    // Under the arena, so whatever is left of it goes when the arena does.
    gem->SetParent(&node(), true);
    gem->SetPosition(point.position->position());
    item->CreateItem();
    point.gem = gem;
    AddDropItem(gem);
    return true;
}

// The loop has no exit of its own: CreateGem and ClearStage stop it through respawnGemCo, EndPlay
// does not.
engine::Routine StageInfo::RespawnGem() {
    while (true) {
        // Real time, so a paused game does not hold gems back.
        co_await engine::WaitRealtime(kGemCheckSeconds);
        const double now = engine::Time::realtimeSinceStartup();
        for (size_t i = 0; i < spawnzoneGemList.size(); ++i) {
            const StageSpawnzoneGemInfo& point = spawnzoneGemList[i];
            // The wait runs on to the next check: with gemRespawnTime 10 and a gem taken at 100,
            // checks at 108 and 111 refill the point at 111.
            if (!point.gem && now - point.emptyTime > gemRespawnTime) PutGem(i);
        }
    }
}

void StageInfo::AddDropItem(engine::Node* item) {
    if (item) dropItemList.emplace_back(item);
}

void StageInfo::RemoveDropItem(::DropItem& item) {
    engine::Node* gem = &item.node();
    std::erase_if(dropItemList, [gem](const engine::Ref<engine::Node>& g) { return !g || g.get() == gem; });
    // An item that did not come from a gem point matches none here and just leaves the list.
    for (StageSpawnzoneGemInfo& point : spawnzoneGemList)
        if (point.gem.get() == gem) {
            point.gem = nullptr;
            // Has to be the same real-time clock that RespawnGem compares with.
            point.emptyTime = static_cast<float>(engine::Time::realtimeSinceStartup());
        }
}

::DropItem* StageInfo::GetNearestGem(const engine::Vec3& pos, float maxDistance) {
    ::DropItem* best = nullptr;
    // Distance here includes height. The limit is exclusive and at most 1000, and a node without a
    // DropItem is passed over without narrowing the search; the result is null when nothing is
    // near enough.
    float bestDistance = std::min(maxDistance, 1000.0f);
    for (const auto& gem : dropItemList) {
        if (!gem) continue;
        const float d = glm::length(gem->position() - pos);
        if (d < bestDistance) {
            if (auto* item = gem->GetComponent<::DropItem>()) {
                best = item;
                bestDistance = d;
            }
        }
    }
    return best;
}

void StageInfo::ClearStage() {
    SceneObjectPool* pool = SceneObjectPool::GetOrCreate();
    for (const auto& gem : dropItemList)
        if (gem && pool) pool->ReturnItem(gem.get());
    dropItemList.clear();
    for (StageSpawnzoneGemInfo& point : spawnzoneGemList) point.gem = nullptr;
    // Left running, the routine could refill the points just emptied at a later check.
    if (respawnGemCo) StopRoutine(respawnGemCo);
    respawnGemCo = {};
}
