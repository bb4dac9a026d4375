#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/Routine.h"
#include "game/ai/AIActionBase.h"
#include "game/ai/AITypes.h"
#include "game/combat/ICharacterBrain.h"

namespace engine {
class Node;
}
class PlayCharacter;

// The brain of a computer fighter, a component on the AI object under the fighter. At each
// decision a concrete brain scores the four behaviours, ranks them and runs the matching action,
// whose per-frame step this base drives. The base also owns the decision clock, which counts
// scaled game time in 1/60 s ticks, only while the brain is enabled.
class AICharacter : public engine::Component, public ICharacterBrain {
public:
    // A behaviour and its score, as the ranking lists them.
    struct SelectActionInfo {
        AIActionType type = AIActionType::Stand;
        int score = 0;
    };

    // --- The brain's operations, in this order
    // Binds to the fighter (the concrete brains also build their action tables).
    void InitInfo(PlayCharacter& my) override;
    void SetEnable(bool flag) override;
    void SetPause(bool flag) override;
    void OnAttackEnd() override;
    void OnAttackCancel() override;
    std::string GetDebugInfo() override;

    // --- What the debug view shows beside GetDebugInfo
    virtual std::string GetDebugState() const { return {}; }
    virtual engine::Node* GetDebugMoveTarget() const { return nullptr; }
    virtual PlayCharacter* GetDebugAttackTarget() const { return nullptr; }

    PlayCharacter* GetCharacter() const { return myCharacter.get(); }
    AIActionRunType GetSelectAction() const { return selectAction; }
    AIActionBase* GetAction(AIActionRunType key) const;
    bool IsEnabled() const { return enable; }
    // Every brain alive, in creation order (the debug view reads it).
    static std::vector<engine::Ref<AICharacter>> Brains();

    // Ranks SCORES (one per behaviour) into LIST, highest first, and picks: a coin flip between
    // the two best when they differ by less than 6, and the second entry instead of Stand while
    // the fighter is outside the battle area.
    SelectActionInfo RankActions(const std::array<int, kAIActionTypeCount>& scores,
                                 std::vector<SelectActionInfo>& list) const;

    // --- Fields
    engine::Ref<PlayCharacter> myCharacter;
    engine::OrderedMap<AIActionRunType, std::unique_ptr<AIActionBase>> actionRunList;
    AIActionRunType selectAction = AIActionRunType::None;

protected:
    void Awake() override;
    void Update() override;

    // One decision, when the interval has run out.
    virtual void Decide() {}
    // The decision range of the concrete brain, in seconds.
    virtual float DecisionTimeLow() const { return 1; }
    virtual float DecisionTimeHigh() const { return 1; }
    // The current decision interval; a brain sets it to 0 to decide at the next tick.
    virtual float& DecisionInterval() { return decisionInterval; }

    // Adds ACTION under KEY, bound to the fighter.
    void AddAction(AIActionRunType key, std::unique_ptr<AIActionBase> action);
    void StopAllActions();
    // Sets the targets of the action under KEY, runs it and selects it; the Run result.
    bool RunAction(AIActionRunType key, engine::Node* moveTarget, PlayCharacter* attackTarget);
    void RestartDecisions();
    void StopDecisions();
    // Inside the battle area less 4 units (always, without an arena).
    bool InBattleArea() const;
    // The scaled game time the decision clock counts.
    static float GameClock();
    static float HorizontalDistance(const engine::Vec3& a, const engine::Vec3& b);

    engine::RoutineHandle runAI;
    bool enable = false;

private:
    engine::Routine RunAI();
    float decisionInterval = 0;
};
