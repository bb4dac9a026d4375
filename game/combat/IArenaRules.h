#pragma once
#include "engine/core/Math.h"

class DropItem;

// What fighters ask of the loaded arena: the battle area, a free spawn point and the gems on the
// field. The arena's root component implements it.
class IArenaRules {
public:
    virtual ~IArenaRules() = default;

    // True before the battle area shows; afterwards when POSITION lies within the radius less
    // DISTANCE (horizontal distance only).
    virtual bool CheckBattleAreaIn(const engine::Vec3& position, float distance) const = 0;
    virtual engine::Vec3 GetBattleAreaCenterPos() const = 0;
    // A free spawn point for a fighter entering or respawning mid-match.
    virtual engine::Vec3 GetPlayerSpawnPostion() = 0;
    // A fighter took ITEM off the field.
    virtual void RemoveDropItem(DropItem& item) = 0;
    // Gems make fighters grow in this arena.
    virtual bool GetUseCharacterScale() const = 0;
};
