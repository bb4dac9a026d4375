/*
 * Scores the four behaviours by the distance to the nearest enemy and the fighter's HP, then runs
 * the one RankActions picks. InitInfo fills the action table, SetEnable(true) starts the decision
 * loop, and each Decide scores afresh. TargetRange is both a designer setting and running state:
 * the first enemy inside it widens it, and the next enable restores it. The enemy found by Decide
 * is kept for OnAttackEnd, which can bring the next decision forward.
 */
#include "game/ai/AICharacterNPC.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/ai/AIActionNPCMove.h"
#include "game/ai/AIActionNPCRunaway.h"
#include "game/ai/AIActionNPCStand.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<AICharacterNPC> registration("AICharacterNPC", [](auto& f) {
    f.Field("actionList", &AICharacterNPC::actionList)
        .Field("AttackRange", &AICharacterNPC::AttackRange)
        .Field("TargetRange", &AICharacterNPC::TargetRange)
        .Field("RunAwayHP", &AICharacterNPC::RunAwayHP)
        .Field("DecisionTimeMin", &AICharacterNPC::DecisionTimeMin)
        .Field("DecisionTimeMax", &AICharacterNPC::DecisionTimeMax)
        .Field("TargetRangeWarning", &AICharacterNPC::TargetRangeWarning);
});

constexpr float kEnemySearch = 1000;
}  // namespace

void AICharacterNPC::Awake() {
    AICharacter::Awake();
    // A short list is logged but tolerated: Decide gives the behaviours without a record a score
    // of 0.
    if (actionList.size() < static_cast<size_t>(kAIActionTypeCount))
        engine::Log::Error("AICharacterNPC on " + node().name() + ": actionList has " +
                           std::to_string(actionList.size()) + " of 4 behaviours");
}

void AICharacterNPC::InitInfo(PlayCharacter& my) {
    AICharacter::InitInfo(my);
    // Emptying the table lets a second InitInfo rebuild it for another fighter, and clearing the
    // selection leaves Update nothing to step until a decision is made.
    actionRunList.Clear();
    selectAction = AIActionRunType::None;
    // Attack is scored but played by the move action, which strikes once in range.
    AddAction(AIActionRunType::Stand, std::make_unique<AIActionNPCStand>());
    AddAction(AIActionRunType::Move, std::make_unique<AIActionNPCMove>());
    AddAction(AIActionRunType::RunAway, std::make_unique<AIActionNPCRunaway>());
}

void AICharacterNPC::SetEnable(bool flag) {
    enable = flag;
    if (flag) {
        // Each life starts with the range the designer set.
        if (changeRangeWarning) {
            // Undoes the widening done in Decide: a range of 10 with a warning of 2 had grown to
            // 12 and returns to 10. The flag ensures that each widening is taken back once.
            TargetRange -= TargetRangeWarning;
            changeRangeWarning = false;
        }
        attackNow = false;
        RestartDecisions();
    } else {
        // Needed because selectAction stays set and Update goes on stepping that action; with
        // moveEnable cleared, the move action no longer strikes.
        StopAllActions();
        StopDecisions();
    }
}

void AICharacterNPC::OnAttackEnd() {
    if (PlayCharacter* foe = enemy.get(); foe && myCharacter) {
        if (HorizontalDistance(foe->node().position(), myCharacter->node().position()) <= AttackRange)
            actionWaitTime = 0;  // still in reach: decide again at the next tick
        attackNow = false;
        myCharacter->OnAttackStop();
    }
    enemy = nullptr;
}

void AICharacterNPC::OnAttackCancel() {
    OnAttackEnd();
}

std::string AICharacterNPC::GetDebugInfo() {
    // Each number is the score from the last time that behaviour was picked, not from the latest
    // decision, since Decide stores only the winner's.
    return std::to_string(standScore) + "/" + std::to_string(moveScore) + "/" + std::to_string(attackScore) +
           "/" + std::to_string(runawayScore) + "/" + lastState;
}

engine::Node* AICharacterNPC::GetDebugMoveTarget() const {
    const AIActionBase* action = GetAction(selectAction);
    return action ? action->moveTarget.get() : nullptr;
}

void AICharacterNPC::Decide() {
    if (!myCharacter) return;
    IMatchRules* match = IMatchRules::Current();
    enemy = match ? match->GetNearestCharacterOnly(*myCharacter, kEnemySearch) : nullptr;
    PlayCharacter* foe = enemy.get();
    if (!foe) {
        // Nobody to fight: keep on, unless the area has closed in; then wander back into it.
        if (!InBattleArea()) RunAction(AIActionRunType::Move, nullptr, nullptr);
        return;
    }

    const float d = HorizontalDistance(foe->node().position(), myCharacter->node().position());
    const bool low = myCharacter->GetHP() <= myCharacter->GetHP(RunAwayHP);
    for (int i = 0; i < kAIActionTypeCount; ++i) {
        const AIAction* record =
            i < static_cast<int>(actionList.size()) ? &actionList[static_cast<size_t>(i)] : nullptr;
        // The bonuses add up. With a default of 10, decisionList entries 5 and 3 and a stateList
        // entry 1 of 2, an enemy inside both ranges gives 10 + 5 + 3 + 2 = 20; low HP adds
        // decisionList entry 2 on top.
        int score = record ? record->defalutScore : 0;
        if (d <= AttackRange && record) score += ScoreAt(record->decisionList, 0);
        if (d <= TargetRange) {
            if (record) score += ScoreAt(record->decisionList, 1) + ScoreAt(record->stateList, 1);
            // Once engaged the NPC keeps after the enemy a little farther, from this comparison on.
            if (!changeRangeWarning) {
                changeRangeWarning = true;
                TargetRange += TargetRangeWarning;
            }
        } else if (record) {
            score += ScoreAt(record->stateList, 0);
        }
        if (low && record) score += ScoreAt(record->decisionList, 2);
        actionScore[static_cast<size_t>(i)] = score;
    }

    const SelectActionInfo picked = RankActions(actionScore, selectActionScore);
    // Has to come before the new action runs: clearing moveEnable makes the runaway action take a
    // fresh direction, and would switch off a move that had just been started.
    StopAllActions();
    selectAction = AIActionRunType::None;
    switch (picked.type) {
        case AIActionType::Attack:
            // The foe is passed twice: its node is the place to walk to, and the fighter itself
            // marks the walk as an attack.
            RunAction(AIActionRunType::Move, &foe->node(), foe);
            lastState = "Move";
            attackScore = picked.score;
            break;
        case AIActionType::Stand:
            RunAction(AIActionRunType::Stand, nullptr, nullptr);
            lastState = "Stand";
            standScore = picked.score;
            break;
        case AIActionType::Move:
            // With no move target the action wanders, and its UpdateAction returns early, so this
            // choice does not strike.
            RunAction(AIActionRunType::Move, nullptr, nullptr);
            lastState = "Move";
            moveScore = picked.score;
            break;
        case AIActionType::RunAway:
            RunAction(AIActionRunType::RunAway, &foe->node(), nullptr);
            lastState = "RunAway";
            runawayScore = picked.score;
            break;
    }
}
