#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/combat/IArenaRules.h"

class PlayCharacter;

// The root of every arena and of the town: where fighters appear, the gems on the field and their
// refill, match time and the shrinking battle area.
class StageInfo : public engine::Component, public IArenaRules {
public:
    // One gem point.
    struct StageSpawnzoneGemInfo {
        engine::Ref<engine::Node> position;
        int index = 0;  // among the children of spawnZoneGem
        engine::Ref<engine::Node> gem;
        float emptyTime = 0;  // real seconds since start at which its gem was taken
    };

    const std::vector<engine::Ref<PlayCharacter>>& GetNPCList() const { return npcList; }
    // COUNT start positions, each at its own spawn point (with a random offset for players).
    std::vector<engine::Vec3> GetPlayerSpawnZoneList(int count);
    std::vector<engine::Vec3> GetNPCSpawnZoneList(int count);
    engine::Vec3 GetPlayerSpawnPostion() override;
    void StartPlay();
    void EndPlay();
    void SetPause(bool flag);
    // A gem on every gem point, and the refill routine (re)started.
    void CreateGem();
    void AddDropItem(engine::Node* item);
    void RemoveDropItem(DropItem& item) override;
    DropItem* GetNearestGem(const engine::Vec3& pos, float maxDistance);
    bool CheckBattleAreaIn(const engine::Vec3& position, float distance) const override;
    engine::Vec3 GetBattleAreaCenterPos() const override;
    // Takes the gems off the field.
    void ClearStage();
    int GetPlayerCount() const { return PlayerCount; }
    int GetPlayTime() const { return PlayTime; }
    int GetRespawnWaitTime() const { return respawnWaitTime; }
    bool GetUseCharacterScale() const override { return useCharacterScale; }

    // --- Scene settings
    std::string stageName;
    engine::Ref<engine::Node> spawnZonePlayer;
    engine::Ref<engine::Node> spawnZoneNPC;
    int spawnZoneWidth = 0;  // half-width of a spawn point
    engine::Ref<engine::Node> npcPlayer;
    engine::Ref<engine::Node> spawnZoneGem;
    engine::Ref<engine::Node> battleArea;  // horizontal scale = radius
    float startBattleAreaSize = 30;
    float finishBattleAreaSize = 5;
    float battleAreaStartTime = 60;
    float battleAreaSpeed = 3;  // radius units per second
    float gemRespawnTime = 10;
    int PlayerCount = 8;
    int PlayTime = 120;
    int respawnWaitTime = 3;
    bool useCharacterScale = true;

    // --- State
    std::vector<engine::Ref<engine::Node>> spawnzonePlayerList, spawnzoneNPCList;
    std::vector<StageSpawnzoneGemInfo> spawnzoneGemList;
    std::vector<engine::Ref<PlayCharacter>> npcList;
    std::vector<engine::Ref<engine::Node>> playerSpawnList;  // points reserved for two seconds
    std::vector<engine::Ref<engine::Node>> dropItemList;
    engine::RoutineHandle respawnGemCo;
    bool startPlay = false;
    float playTime = 0;
    float battleAreaScale = 0;
    bool startBattleAreaScale = false;

protected:
    void Awake() override;
    void Update() override;

private:
    // A gem from the pool on gem point POINTINDEX; false when none could be made.
    bool PutGem(size_t pointIndex);
    engine::Routine RespawnGem();
    engine::Routine ReleaseSpawnPoint(engine::Ref<engine::Node> point);

    bool gemTemplateMissingLogged = false;
};
