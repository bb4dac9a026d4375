#pragma once
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/ai/AITypes.h"

// The designer records that carry a brain's scores. The brains index every array by position, so
// each array is ordered by its enumeration; the type fields are labels for the designer.

struct AIDecisionAction {
    AIDecisionType type = AIDecisionType::AttackRange;
    int score = 0;
};

struct AIStateAction {
    AIStateType type = AIStateType::normal;
    int score = 0;
};

// The NPC brain's record for one behaviour.
struct AIAction {
    AIActionType type = AIActionType::Stand;
    int defalutScore = 0;
    std::vector<AIDecisionAction> decisionList;  // [0] attack range, [1] target range, [2] low HP
    std::vector<AIStateAction> stateList;        // [0] normal, [1] warning (enemy engaged)
};

// The rival brain's record for one behaviour.
struct AIActionPlayer {
    AIActionType type = AIActionType::Stand;
    int defalutScore = 0;
    std::vector<AIStateAction> stateList;  // [0] above the run-away HP, [1] at or below it
};

// The rival brain's extra scores for an enemy rating, one per behaviour.
struct AITargetAction {
    AITargetStateType type = AITargetStateType::Attack;
    std::vector<int> scoreList;
};

// Part of the designers' vocabulary; no brain reads it.
struct AITargetDecision {
    AIActionType type = AIActionType::Stand;
    int score = 0;
};

// The score of LIST[AT], 0 when the designer left that entry out.
template <class Record>
int ScoreAt(const std::vector<Record>& list, int at) {
    return at >= 0 && at < static_cast<int>(list.size()) ? list[static_cast<size_t>(at)].score : 0;
}

// Records in templates are objects of their fields: {"type": 1, "score": 5}; unknown members are errors.
template <>
struct engine::FieldTraits<AIDecisionAction> {
    static bool Load(const Json& j, AIDecisionAction& out, LoadContext& ctx, const std::string& m);
};
template <>
struct engine::FieldTraits<AIStateAction> {
    static bool Load(const Json& j, AIStateAction& out, LoadContext& ctx, const std::string& m);
};
template <>
struct engine::FieldTraits<AIAction> {
    static bool Load(const Json& j, AIAction& out, LoadContext& ctx, const std::string& m);
};
template <>
struct engine::FieldTraits<AIActionPlayer> {
    static bool Load(const Json& j, AIActionPlayer& out, LoadContext& ctx, const std::string& m);
};
template <>
struct engine::FieldTraits<AITargetAction> {
    static bool Load(const Json& j, AITargetAction& out, LoadContext& ctx, const std::string& m);
};
template <>
struct engine::FieldTraits<AITargetDecision> {
    static bool Load(const Json& j, AITargetDecision& out, LoadContext& ctx, const std::string& m);
};
