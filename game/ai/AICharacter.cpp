/*
 * Runs the decision loop and holds the table of actions for the concrete brains. RestartDecisions
 * starts RunAI, which counts game time and calls Decide when the interval is used up; the brain
 * ranks its scores with RankActions and passes the choice to RunAction. That sets selectAction,
 * and Update steps this action each frame until the selection changes. InitInfo must come before
 * AddAction, which otherwise leaves the action without a fighter.
 */
#include "game/ai/AICharacter.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/ai/AISort.h"
#include "game/combat/IArenaRules.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacter.h"
#include "game/core/TimeManager.h"

namespace {
constexpr float kTick = 1.0f / 60;
// Scores closer than this make the two best behaviours a coin flip.
constexpr int kCloseScore = 6;
constexpr float kBattleAreaMargin = 4;
}  // namespace

void AICharacter::InitInfo(PlayCharacter& my) {
    myCharacter = &my;
}

void AICharacter::SetEnable(bool) {}

void AICharacter::SetPause(bool) {}

void AICharacter::OnAttackEnd() {}

void AICharacter::OnAttackCancel() {}

std::string AICharacter::GetDebugInfo() {
    return {};
}

AIActionBase* AICharacter::GetAction(AIActionRunType key) const {
    const auto* action = actionRunList.Find(key);
    return action ? action->get() : nullptr;
}

namespace {
std::vector<engine::Ref<AICharacter>>& Registry() {
    static std::vector<engine::Ref<AICharacter>> brains;
    return brains;
}
}  // namespace

// References to destroyed brains turn empty and are swept here and in Awake, so no brain has to
// sign off. The result is a copy, which a caller can walk while new brains register.
std::vector<engine::Ref<AICharacter>> AICharacter::Brains() {
    auto& brains = Registry();
    std::erase_if(brains, [](const engine::Ref<AICharacter>& b) { return !b; });
    return brains;
}

void AICharacter::Awake() {
    auto& brains = Registry();
    std::erase_if(brains, [](const engine::Ref<AICharacter>& b) { return !b; });
    brains.emplace_back(this);
}

void AICharacter::Update() {
    if (selectAction == AIActionRunType::None) return;
    if (AIActionBase* action = GetAction(selectAction)) action->UpdateAction();
}

void AICharacter::AddAction(AIActionRunType key, std::unique_ptr<AIActionBase> action) {
    if (myCharacter) action->SetCharacter(*myCharacter);
    actionRunList.Set(key, std::move(action));
}

void AICharacter::StopAllActions() {
    for (auto& [key, action] : actionRunList)
        if (action) action->Stop();
}

bool AICharacter::RunAction(AIActionRunType key, engine::Node* moveTarget, PlayCharacter* attackTarget) {
    AIActionBase* action = GetAction(key);
    if (!action) return false;
    action->SetTarget(moveTarget, attackTarget);
    const bool ran = action->Run();
    // Selected even when Run returned false, so Update steps it all the same. A missing action
    // returns earlier and leaves the former selection in place.
    selectAction = key;
    return ran;
}

AICharacter::SelectActionInfo AICharacter::RankActions(const std::array<int, kAIActionTypeCount>& scores,
                                                       std::vector<SelectActionInfo>& list) const {
    list.clear();
    for (int i = 0; i < kAIActionTypeCount; ++i)
        list.push_back({static_cast<AIActionType>(i), scores[static_cast<size_t>(i)]});
    StableSortSmall(list.begin(), list.end(),
                    [](const SelectActionInfo& a, const SelectActionInfo& b) { return a.score > b.score; });
    size_t pick = 0;
    // Scores of 20 and 15 differ by 5 and are drawn between entries 0 and 1; with 20 and 14 the
    // best one stands.
    if (list[0].score - list[1].score < kCloseScore) pick = static_cast<size_t>(engine::Random::Range(0, 2));
    // Standing still outside the shrinking area would only cost HP.
    if (list[pick].type == AIActionType::Stand && !InBattleArea()) pick = 1;
    return list[pick];
}

bool AICharacter::InBattleArea() const {
    IMatchRules* match = IMatchRules::Current();
    IArenaRules* arena = match ? match->GetCurrentStage() : nullptr;
    if (!arena || !myCharacter) return true;
    return arena->CheckBattleAreaIn(myCharacter->node().position(), kBattleAreaMargin);
}

float AICharacter::GameClock() {
    if (TimeManager* clock = TimeManager::instance()) return clock->GetScaledGameTime();
    return static_cast<float>(engine::Time::time());
}

float AICharacter::HorizontalDistance(const engine::Vec3& a, const engine::Vec3& b) {
    return glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
}

void AICharacter::RestartDecisions() {
    // Ending the old loop first keeps two of them from deciding for the same fighter.
    StopDecisions();
    if (node().activeInHierarchy()) runAI = StartRoutine(RunAI());
}

void AICharacter::StopDecisions() {
    if (runAI) StopRoutine(runAI);
    runAI = {};
}

engine::Routine AICharacter::RunAI() {
    float accumulated = 0;
    DecisionInterval() = engine::Random::Range(DecisionTimeLow(), DecisionTimeHigh());
    float last = GameClock();
    for (;;) {
        co_await engine::Wait(kTick);
        const float now = GameClock();
        const float elapsed = now - last;
        last = now;
        // A paused brain's time is lost, not saved up for a burst of decisions later.
        if (!enable) continue;
        accumulated += elapsed;
        if (accumulated >= DecisionInterval()) {
            // The remainder carries over: 0.51 s counted against an interval of 0.5 leaves 0.01
            // for the next one. The new interval is drawn before Decide, so a value that Decide
            // sets itself is not overwritten.
            accumulated -= DecisionInterval();
            DecisionInterval() = engine::Random::Range(DecisionTimeLow(), DecisionTimeHigh());
            Decide();
        }
    }
}
