#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/combat/IArenaRules.h"
#include "game/combat/IMatchRules.h"

class PlayCharacter;

// A review stage for the fighting itself: puts a few fighters on a plain floor and has them throw
// at one another on a beat, with no match, arena or HUD around them. It stands in for the match
// and the arena while its scene runs, so hits, slows, poison and lobbed weapons behave as in play.
class CombatReviewDirector : public engine::Component, public IMatchRules, public IArenaRules {
public:
    // One fighter of the review: its model number and where it stands. The first one is the
    // player's fighter, which aims with the landing marker when its weapon is lobbed.
    struct Entry {
        int characterNo = 1;
        engine::Vec3 position{0, 0, 0};
        bool poison = false;  // its weapons poison (as the poison skill does)
    };

    // Designer settings.
    std::vector<Entry> fighters;
    float attackInterval = 1.2f;  // seconds between a fighter's attacks
    float hp = 100000;            // nobody falls during a review

    // IMatchRules
    PlayCharacter* GetMyCharacter() override;
    GamePlayState GetCurrentState() const override { return GamePlayState::play; }
    const std::vector<engine::Ref<PlayCharacter>>& GetCharacterListLive() const override { return live; }
    PlayCharacter* GetPlayCharacter(int index) override;
    PlayCharacter* GetNearestCharacter(PlayCharacter& me, float maxDistance) override;
    PlayCharacter* GetNearestCharacterOnly(PlayCharacter& me, float maxDistance) override {
        return GetNearestCharacter(me, maxDistance);
    }
    PlayCharacter* GetMaxGemCharacter(PlayCharacter&) override { return nullptr; }
    DropItem* GetNearestGem(const engine::Vec3&, float) override { return nullptr; }
    void Die(PlayCharacter&, int) override {}
    void Respawned(PlayCharacter&) override {}
    void CheckHealer() override {}
    void CheckAbility() override {}
    void EnterNextStep() override {}
    IArenaRules* GetCurrentStage() override { return this; }

    // IArenaRules: the whole floor is inside the battle area.
    bool CheckBattleAreaIn(const engine::Vec3&, float) const override { return true; }
    engine::Vec3 GetBattleAreaCenterPos() const override { return engine::Vec3(0); }
    engine::Vec3 GetPlayerSpawnPostion() override { return engine::Vec3(0); }
    void RemoveDropItem(DropItem&) override {}
    bool GetUseCharacterScale() const override { return false; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<engine::Ref<PlayCharacter>> live;
    std::vector<float> nextAttack;
};
