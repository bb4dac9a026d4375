/*
 * Turns what a rival sees into one running action. CheckAIAction drives it all: CollectEnemyInfo
 * fills the three ring lists, GetFindTarget reads them into targetInfo, and the scores then choose
 * among stand, move and run away. That order matters, since each step reads what the one before
 * left in the members. Without a move target the scoring is skipped and the fighter rests,
 * collects a gem or wanders. The chosen nodes are also kept in setMoveTarget and setAttackTarget,
 * where the debug getters find them.
 */
#include "game/ai/AICharacterPlayer.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "game/ai/AIActionPlayerMove.h"
#include "game/ai/AIActionPlayerRunaway.h"
#include "game/ai/AIActionPlayerStand.h"
#include "game/ai/AIConfig.h"
#include "game/ai/AISort.h"
#include "game/combat/DropItem.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacter.h"

namespace {
// The quoted names are the keys of the designer settings, so renaming one needs the data changed
// with it.
const engine::Registration<AICharacterPlayer> registration("AICharacterPlayer", [](auto& f) {
    f.Field("actionList", &AICharacterPlayer::actionList)
        .Field("targetState", &AICharacterPlayer::targetState)
        .Field("TargetJudgeMin", &AICharacterPlayer::TargetJudgeMin)
        .Field("TargetJudgeMax", &AICharacterPlayer::TargetJudgeMax)
        .Field("RunAwayHP", &AICharacterPlayer::RunAwayHP)
        .Field("DecisionTimeMin", &AICharacterPlayer::DecisionTimeMin)
        .Field("DecisionTimeMax", &AICharacterPlayer::DecisionTimeMax);
});

// How far the end phase looks for a gem: the whole stage.
constexpr float kAnywhere = 100000;
constexpr float kAttackSearchShare = 1.5f;  // of the throw distance
}  // namespace

void AICharacterPlayer::Awake() {
    AICharacter::Awake();
    // The records are read by position; a short list scores its missing entries as 0.
    if (actionList.size() < static_cast<size_t>(kAIActionTypeCount))
        engine::Log::Error("AICharacterPlayer on " + node().name() + ": actionList has " +
                           std::to_string(actionList.size()) + " of 4 behaviours");
    if (DecisionTimeMax < DecisionTimeMin)
        engine::Log::Error("AICharacterPlayer on " + node().name() +
                           ": DecisionTimeMax is below DecisionTimeMin");
}

// Clearing first lets a second call start from an empty action list. Only three run types are
// registered; CheckAIAction starts no others, because the Attack behaviour is run as a Move toward
// the target.
void AICharacterPlayer::InitInfo(PlayCharacter& my) {
    AICharacter::InitInfo(my);
    actionRunList.Clear();
    selectAction = AIActionRunType::None;
    AddAction(AIActionRunType::Stand, std::make_unique<AIActionPlayerStand>());
    AddAction(AIActionRunType::Move, std::make_unique<AIActionPlayerMove>());
    AddAction(AIActionRunType::RunAway, std::make_unique<AIActionPlayerRunaway>());
    // Room for a full arena up front, so that deciding never grows a list mid-match.
    constexpr size_t kRoom = 32;
    for (auto* list : {&enemyListStrikeArea, &enemyListAlertArea, &enemyListSurroundingArea, &emeyInfoDebug})
        list->reserve(kRoom);
    selectActionScore.reserve(kAIActionTypeCount);
}

// Switching off stops the running action as well as the decision timer; stopping the timer alone
// would leave the fighter carrying out its last order.
void AICharacterPlayer::SetEnable(bool flag) {
    enable = flag;
    if (flag) {
        attackNow = false;
        RestartDecisions();
    } else {
        StopAllActions();
        StopDecisions();
    }
}

// A pause only flips the flag: unlike SetEnable it neither stops the running action nor restarts
// the decisions. CheckAIAction returns at once while the flag is off.
void AICharacterPlayer::SetPause(bool flag) {
    enable = !flag;
}

// The fighter's attack is stopped before the new decision, so that the action chosen next does not
// start on top of it. The decision is made here at once, without waiting for the timer.
void AICharacterPlayer::OnAttackEnd() {
    if (myCharacter) myCharacter->OnAttackStop();
    CheckAIAction();
}

void AICharacterPlayer::OnAttackCancel() {
    OnAttackEnd();
}

std::string AICharacterPlayer::GetDebugInfo() {
    return std::to_string(lastTargetNo) + "/" + lastState;
}

// The target is stored as a node, so the fighter is looked up on it again; the result is null when
// there is no target.
PlayCharacter* AICharacterPlayer::GetDebugAttackTarget() const {
    return setAttackTarget ? setAttackTarget->GetComponent<PlayCharacter>() : nullptr;
}

bool AICharacterPlayer::CompareScore(const SelectActionInfo& a, const SelectActionInfo& b) {
    return a.score > b.score;
}

bool AICharacterPlayer::CompareDistance(const EnemyCollectInfo& a, const EnemyCollectInfo& b) {
    return a.distance > b.distance;
}

// Both bounds belong to Warning. With the default bounds of 0 and 0, a point of -1 gives RunAway,
// exactly 0 gives Warning and 1 gives Attack.
AITargetStateType AICharacterPlayer::Rate(float point) const {
    if (point < TargetJudgeMin) return AITargetStateType::RunAway;
    if (point <= TargetJudgeMax) return AITargetStateType::Warning;
    return AITargetStateType::Attack;
}

// The lists are emptied before the early return, so a brain without a fighter or a match sees
// empty rings instead of those of its last decision. Without a config the radii are 0, which
// leaves out every fighter that is not on the same spot.
void AICharacterPlayer::CollectEnemyInfo() {
    enemyListStrikeArea.clear();
    enemyListAlertArea.clear();
    enemyListSurroundingArea.clear();
    PlayCharacter* my = myCharacter.get();
    IMatchRules* match = IMatchRules::Current();
    if (!my || !match) return;
    const AIConfig* config = AIConfig::instance();
    const float strike = config ? config->GetStrikeArea() : 0;
    const float alert = config ? config->GetAlertArea() : 0;
    const float surrounding = config ? config->GetSurroundingArea() : 0;

    const float myDamage = my->GetDamageAI();
    // A brain deciding at zero HP (a hit is being handled) still rates: nobody looks tougher than it.
    const float myToughness = std::max(my->GetHPAI(), 1e-6f);
    const engine::Vec3 from = my->node().position();
    for (const auto& ref : match->GetCharacterListLive()) {
        PlayCharacter* other = ref.get();
        if (!other || other == my) continue;
        EnemyCollectInfo info;
        info.target = other;
        info.distance = HorizontalDistance(from, other->node().position());
        // The other's damage counts in proportion to its HP against one's own. With damage 10 and
        // HP 100 against damage 20 and HP 50, the point is 10 - 20 * 0.5 = 0. The lower limit on
        // myToughness keeps the division finite.
        info.point = myDamage - other->GetDamageAI() * (other->GetHPAI() / myToughness);
        info.targetState = Rate(info.point);
        // Each fighter lands in one ring at most, the innermost that holds it. With radii 6, 12
        // and 20, a distance of 6 is strike, 7 is alert and 25 is dropped. The tests rely on the
        // radii growing outward.
        if (info.distance <= strike)
            enemyListStrikeArea.push_back(info);
        else if (info.distance <= alert)
            enemyListAlertArea.push_back(info);
        else if (info.distance <= surrounding)
            enemyListSurroundingArea.push_back(info);
    }
    // GetFindTarget and Choose depend on this order: the front of a list is its farthest fighter.
    for (auto* list : {&enemyListStrikeArea, &enemyListAlertArea, &enemyListSurroundingArea})
        StableSortSmall(list->begin(), list->end(), CompareDistance);
    emeyInfoDebug = enemyListSurroundingArea;
}

// The search reaches past the throw distance: a throw distance of 4 looks 6 far. A target may
// therefore still be out of reach when it is picked.
PlayCharacter* AICharacterPlayer::GetAttackTarget() {
    IMatchRules* match = IMatchRules::Current();
    if (!match || !myCharacter) return nullptr;
    return match->GetNearestCharacter(*myCharacter, myCharacter->GetThrowDistance() * kAttackSearchShare);
}

engine::Node* AICharacterPlayer::FindGem(float distance) {
    IMatchRules* match = IMatchRules::Current();
    if (!match || !myCharacter) return nullptr;
    DropItem* gem = match->GetNearestGem(myCharacter->node().position(), distance);
    return gem ? &gem->node() : nullptr;
}

// Callers pass the distance to the fighter, so a gem wins only if it lies no farther away than
// that fighter.
engine::Node* AICharacterPlayer::GemOr(float distance, PlayCharacter* fighter) {
    if (engine::Node* gem = FindGem(distance)) return gem;
    return fighter ? &fighter->node() : nullptr;
}

// The list must not be empty, since the last line takes its front; both callers test that first.
// As the lists run from far to near, the result is the farthest fighter of the best rating found.
// For RunAway, Warning, Attack it is the third entry.
const AICharacterPlayer::EnemyCollectInfo& AICharacterPlayer::Choose(
    const std::vector<EnemyCollectInfo>& list) {
    for (AITargetStateType wanted : {AITargetStateType::Attack, AITargetStateType::Warning})
        for (const EnemyCollectInfo& e : list)
            if (e.targetState == wanted) return e;
    return list.front();
}

// The innermost ring that holds anyone decides alone. Both targets are reset on entry, but
// targetState keeps its old value when all rings are empty; that does no harm because
// CheckAIAction returns on a null moveTarget before reading it.
AICharacterPlayer::SelectTargetInfo& AICharacterPlayer::GetFindTarget() {
    targetInfo.moveTarget = nullptr;
    targetInfo.attackTarget = nullptr;
    if (!enemyListStrikeArea.empty()) {
        // The farthest fighter within the strike radius decides.
        const EnemyCollectInfo& e = enemyListStrikeArea.front();
        PlayCharacter* fighter = e.target.get();
        switch (e.targetState) {
            // A stronger fighter is still the move target, as the point that the RunAway action is
            // given; the shot goes to whoever is nearest.
            case AITargetStateType::RunAway:
                targetInfo.attackTarget = GetAttackTarget();
                targetInfo.moveTarget = fighter ? &fighter->node() : nullptr;
                break;
            case AITargetStateType::Attack:
                targetInfo.attackTarget = fighter;
                targetInfo.moveTarget = fighter ? &fighter->node() : nullptr;
                break;
            case AITargetStateType::Warning:
                targetInfo.attackTarget = GetAttackTarget();
                targetInfo.moveTarget = GemOr(e.distance, fighter);
                break;
        }
        targetInfo.targetState = e.targetState;
    } else if (!enemyListAlertArea.empty()) {
        const EnemyCollectInfo& e = Choose(enemyListAlertArea);
        targetInfo.attackTarget =
            e.targetState == AITargetStateType::Attack ? e.target.get() : GetAttackTarget();
        targetInfo.moveTarget = GemOr(e.distance, e.target.get());
        targetInfo.targetState = e.targetState;
    } else if (!enemyListSurroundingArea.empty()) {
        const EnemyCollectInfo& e = Choose(enemyListSurroundingArea);
        const EnemyCollectInfo& first = enemyListSurroundingArea.front();
        targetInfo.attackTarget = GetAttackTarget();
        targetInfo.moveTarget = GemOr(first.distance, first.target.get());
        targetInfo.targetState = e.targetState;
    }
    return targetInfo;
}

// Standing exactly at the threshold already counts as low.
bool AICharacterPlayer::LowOnHP() const {
    return myCharacter && myCharacter->GetHP() <= myCharacter->GetHP(RunAwayHP);
}

// Runs on the timer through Decide and directly from OnAttackEnd. The reference t points to the
// targetInfo member, so the changes made to it below outlast the call.
void AICharacterPlayer::CheckAIAction() {
    if (!enable || !myCharacter) return;
    CollectEnemyInfo();
    SelectTargetInfo& t = GetFindTarget();
    IMatchRules* match = IMatchRules::Current();

    if (!t.moveTarget) {
        // Nobody around: rest when hurt, else look for a gem or wander; outside the area the
        // fighter's own steering turns a wander back toward it.
        setMoveTarget = nullptr;
        setAttackTarget = nullptr;
        const bool low = LowOnHP();
        const bool inside = InBattleArea();
        // A hurt fighter rests only inside the battle area; outside it falls through to a Move
        // without targets.
        if (low && inside) {
            RunAction(AIActionRunType::Stand, nullptr, nullptr);
            return;
        }
        engine::Node* gem = nullptr;
        PlayCharacter* shootAt = nullptr;
        if (inside) {
            const AIConfig* config = AIConfig::instance();
            gem = FindGem(config ? config->GetAlertArea() : 0);
            setMoveTarget = gem;
            if (!gem) {
                // Drawn only when no gem is near: the fighter either rests or wanders, and when it
                // wanders it may shoot at someone in range.
                if (engine::Random::Range(0, 2) == 0) {
                    RunAction(AIActionRunType::Stand, nullptr, nullptr);
                    return;
                }
                shootAt = GetAttackTarget();
                if (shootAt) setAttackTarget = &shootAt->node();
            }
        }
        RunAction(AIActionRunType::Move, gem, shootAt);
        return;
    }

    // The end phase: every gem on the stage, then the richest fighter.
    if (match && match->IsGameEndAlmost()) {
        if (engine::Node* gem = FindGem(kAnywhere))
            t.moveTarget = gem;
        else if (PlayCharacter* rich = match->GetMaxGemCharacter(*myCharacter))
            t.moveTarget = &rich->node();
    } else if (match && match->IsGameEndReady()) {
        if (PlayCharacter* rich = match->GetMaxGemCharacter(*myCharacter)) t.moveTarget = &rich->node();
    }

    setMoveTarget = t.moveTarget;
    setAttackTarget = t.attackTarget ? &t.attackTarget->node() : nullptr;

    const bool low = LowOnHP();
    const int rating = static_cast<int>(t.targetState);
    // The loop index is the behaviour's position in actionList, in scoreList and in actionScore,
    // so the designer's records must keep the order of AIActionType. A default of 10, a state
    // score of 5 and a rating score of 20 add up to 35.
    for (int i = 0; i < kAIActionTypeCount; ++i) {
        int score = 0;
        if (i < static_cast<int>(actionList.size())) {
            const AIActionPlayer& record = actionList[static_cast<size_t>(i)];
            // Entry 0 of stateList is for a healthy fighter, entry 1 for one low on HP.
            score = record.defalutScore + ScoreAt(record.stateList, low ? 1 : 0);
        }
        // The rating's numeric value selects the record, so targetState must follow the order of
        // AITargetStateType. A missing record or entry adds nothing.
        if (rating < static_cast<int>(targetState.size())) {
            const std::vector<int>& extra = targetState[static_cast<size_t>(rating)].scoreList;
            if (i < static_cast<int>(extra.size())) score += extra[static_cast<size_t>(i)];
        }
        actionScore[static_cast<size_t>(i)] = score;
    }

    const SelectActionInfo picked = RankActions(actionScore, selectActionScore);
    // The old action is stopped before the switch starts the new one; the other way round would
    // stop the new one too.
    StopAllActions();
    selectAction = AIActionRunType::None;
    // Only the chosen behaviour's score member is written; the other three keep the values of
    // earlier decisions. The full set of this decision is in actionScore.
    switch (picked.type) {
        case AIActionType::Attack: {
            // Chase the move target; shoot only when it is a fighter (a gem is just collected).
            PlayCharacter* fighter = t.moveTarget ? t.moveTarget->GetComponent<PlayCharacter>() : nullptr;
            attackNow = RunAction(AIActionRunType::Move, t.moveTarget.get(), fighter);
            lastState = "Attack";
            attackScore = picked.score;
            break;
        }
        case AIActionType::Stand:
            RunAction(AIActionRunType::Stand, nullptr, nullptr);
            lastState = "Stand";
            standScore = picked.score;
            break;
        case AIActionType::Move:
            RunAction(AIActionRunType::Move, t.moveTarget.get(), t.attackTarget.get());
            lastState = "Move";
            moveScore = picked.score;
            break;
        case AIActionType::RunAway:
            RunAction(AIActionRunType::RunAway, t.moveTarget.get(), t.attackTarget.get());
            lastState = "RunAway";
            runawayScore = picked.score;
            break;
    }
}
