#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/ai/AICharacter.h"
#include "game/ai/AIRecords.h"

// The brain of an NPC fighter: it goes for the nearest fighter that is not an NPC, scoring the
// four behaviours by whether that enemy is within its attack range and its target range (which
// widens once an enemy is engaged) and by its own HP.
class AICharacterNPC : public AICharacter {
public:
    void InitInfo(PlayCharacter& my) override;
    void SetEnable(bool flag) override;
    void OnAttackEnd() override;
    void OnAttackCancel() override;
    std::string GetDebugInfo() override;

    std::string GetDebugState() const override { return lastState; }
    engine::Node* GetDebugMoveTarget() const override;
    PlayCharacter* GetDebugAttackTarget() const override { return enemy.get(); }

    // --- Designer settings
    std::vector<AIAction> actionList;  // per behaviour
    float AttackRange = 3;
    float TargetRange = 8;
    float RunAwayHP = 0.2f;  // share of the maximum HP
    float DecisionTimeMin = 0.5f, DecisionTimeMax = 1.0f;
    float TargetRangeWarning = 4;  // how much TargetRange grows once an enemy is engaged

    // --- State
    std::string lastState;
    int standScore = 0, moveScore = 0, attackScore = 0, runawayScore = 0;
    std::array<int, kAIActionTypeCount> actionScore{};
    std::vector<SelectActionInfo> selectActionScore;
    float actionWaitTime = 0;  // the current decision interval; 0 decides at the next tick
    bool changeRangeWarning = false;
    bool attackNow = false;
    engine::Ref<PlayCharacter> enemy;

protected:
    void Awake() override;
    void Decide() override;
    float DecisionTimeLow() const override { return DecisionTimeMin; }
    float DecisionTimeHigh() const override { return DecisionTimeMax; }
    float& DecisionInterval() override { return actionWaitTime; }
};
