/*
 * Run sends a single movement order, and UpdateAction adds only the strikes, so the course is
 * renewed by the next Run and not every frame. Stop clears moveEnable, which ends the strikes even
 * while the action stays selected.
 */
#include "game/ai/AIActionNPCMove.h"

#include "engine/core/Node.h"
#include "game/combat/IMatchRules.h"
#include "game/combat/PlayCharacter.h"

namespace {
// Above this many live fighters a wandering NPC takes a short random step.
constexpr size_t kCrowdedMatch = 9;
}  // namespace

bool AIActionNPCMove::Run() {
    moveEnable = true;
    if (!character) return true;
    const bool attacking = static_cast<bool>(attackTarget);
    if (moveTarget) {
        character->OnMoveTarget(moveTarget->position(), attacking);
        return true;
    }
    const IMatchRules* match = IMatchRules::Current();
    const size_t live = match ? match->GetCharacterListLive().size() : 0;
    const engine::Vec3 position = Position();
    moveDir = live > kCrowdedMatch ? RandomOffset() : position;
    character->OnMoveTarget(position + moveDir, attacking);
    return true;
}

void AIActionNPCMove::UpdateAction() {
    if (!moveEnable || !moveTarget || !character || FighterBusy()) return;
    engine::Vec3 v = moveTarget->position() - Position();
    // Range is measured on the ground: a target 3 units away and 4 units up counts as 3, not 5.
    v.y = 0;
    if (glm::length(v) < character->GetThrowDistance()) character->OnAttack(v);
}

void AIActionNPCMove::Stop() {
    moveEnable = false;
}
