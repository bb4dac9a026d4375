#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/ai/AICharacter.h"
#include "game/ai/AIRecords.h"

// The brain of a rival. At each decision (on its timer and after each attack of its fighter) it
// surveys the live fighters in three rings around itself, rates each as weaker, even or stronger,
// picks a fighter or a gem to go for and a fighter to shoot at, scores the four behaviours from
// the designer's records and runs stand, move or run away. Near the end of a match it turns to
// gems and to the richest fighter.
class AICharacterPlayer : public AICharacter {
public:
    struct EnemyCollectInfo {
        engine::Ref<PlayCharacter> target;
        float distance = 0;  // horizontal
        float point = 0;     // own damage against the other's damage weighted by toughness
        AITargetStateType targetState = AITargetStateType::Attack;
    };
    struct SelectTargetInfo {
        engine::Ref<engine::Node> moveTarget;  // a fighter or a gem
        engine::Ref<PlayCharacter> attackTarget;
        AITargetStateType targetState = AITargetStateType::Attack;
    };

    void InitInfo(PlayCharacter& my) override;
    void SetEnable(bool flag) override;
    void SetPause(bool flag) override;
    void OnAttackEnd() override;
    void OnAttackCancel() override;
    std::string GetDebugInfo() override;

    std::string GetDebugState() const override { return lastState; }
    engine::Node* GetDebugMoveTarget() const override { return setMoveTarget.get(); }
    PlayCharacter* GetDebugAttackTarget() const override;

    // --- One decision and its parts
    void CheckAIAction();
    void CollectEnemyInfo();
    SelectTargetInfo& GetFindTarget();
    PlayCharacter* GetAttackTarget();
    engine::Node* FindGem(float distance);
    // Orders by score, highest first.
    static bool CompareScore(const SelectActionInfo& a, const SelectActionInfo& b);
    // Puts the farthest fighter first.
    static bool CompareDistance(const EnemyCollectInfo& a, const EnemyCollectInfo& b);
    AITargetStateType Rate(float point) const;

    // --- Designer settings
    std::vector<AIActionPlayer> actionList;   // per behaviour
    std::vector<AITargetAction> targetState;  // per enemy rating
    float TargetJudgeMin = 0;
    float TargetJudgeMax = 0;
    float RunAwayHP = 0.3f;  // share of the maximum HP
    float DecisionTimeMin = 0.5f, DecisionTimeMax = 1.5f;

    // --- State
    std::array<int, kAIActionTypeCount> actionScore{};
    std::vector<SelectActionInfo> selectActionScore;
    bool attackNow = false;
    std::vector<EnemyCollectInfo> enemyListStrikeArea, enemyListAlertArea, enemyListSurroundingArea;
    SelectTargetInfo targetInfo;
    int lastTargetNo = 0;  // never set; the debug text shows it
    std::string lastState;
    int standScore = 0, moveScore = 0, attackScore = 0, runawayScore = 0;
    std::vector<EnemyCollectInfo> emeyInfoDebug;
    engine::Ref<engine::Node> setMoveTarget, setAttackTarget;

protected:
    void Awake() override;
    void Decide() override { CheckAIAction(); }
    float DecisionTimeLow() const override { return DecisionTimeMin; }
    float DecisionTimeHigh() const override { return DecisionTimeMax; }

private:
    // The first entry of LIST rated Attack, else the first rated Warning, else the first.
    static const EnemyCollectInfo& Choose(const std::vector<EnemyCollectInfo>& list);
    // A gem within DISTANCE, else FIGHTER's node.
    engine::Node* GemOr(float distance, PlayCharacter* fighter);
    bool LowOnHP() const;
};
