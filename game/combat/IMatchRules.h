#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/matchinfo/GameMode.h"

class PlayCharacter;
class DropItem;
class IArenaRules;

// What fighters, thrown weapons and computer brains ask of the running match. The match manager
// implements it and installs itself when it is created, so this folder never includes the match;
// tests install a small fake instead.
class IMatchRules {
public:
    virtual ~IMatchRules() = default;

    // The installed match, or none (fighters then act without a match: no kill credit, no deaths
    // reported, no arena rules).
    static IMatchRules* Current();
    static void Install(IMatchRules* match);
    // Removes MATCH if it is the one installed.
    static void Uninstall(IMatchRules* match);

    virtual PlayCharacter* GetMyCharacter() = 0;
    virtual GamePlayState GetCurrentState() const = 0;
    virtual const std::vector<engine::Ref<PlayCharacter>>& GetCharacterListLive() const = 0;
    // The fighter of the match with number INDEX, or none.
    virtual PlayCharacter* GetPlayCharacter(int index) = 0;
    // Nearest live, detectable fighter other than ME within MAXDISTANCE; none before play starts.
    virtual PlayCharacter* GetNearestCharacter(PlayCharacter& me, float maxDistance) = 0;
    // The same, skipping NPC fighters.
    virtual PlayCharacter* GetNearestCharacterOnly(PlayCharacter& me, float maxDistance) = 0;
    // Nearest detectable fighter other than ME carrying more than four gems.
    virtual PlayCharacter* GetMaxGemCharacter(PlayCharacter& me) = 0;
    virtual DropItem* GetNearestGem(const engine::Vec3& pos, float maxDistance) = 0;
    // The end-phase flags of the step, which turn the rivals to gems and to the richest fighter.
    virtual bool IsGameEndReady() const { return false; }
    virtual bool IsGameEndAlmost() const { return false; }

    // A fighter died; ENEMY is the killer's number, -1 for none.
    virtual void Die(PlayCharacter& character, int enemy) = 0;
    // The player's fighter is back after a respawn.
    virtual void Respawned(PlayCharacter& character) = 0;
    // The player's fighter touched the town's healer, trainer or gate.
    virtual void CheckHealer() = 0;
    virtual void CheckAbility() = 0;
    virtual void EnterNextStep() = 0;

    // The loaded arena (or town), or none.
    virtual IArenaRules* GetCurrentStage() = 0;
};
