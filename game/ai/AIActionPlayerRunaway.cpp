/*
 * Does its work in Run alone: it picks a direction by the kind of move target, orders a one-unit
 * step that way and throws at the attack target, if there is one.
 */
#include "game/ai/AIActionPlayerRunaway.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "game/combat/PlayCharacter.h"

namespace {
constexpr float kFleeSpread = 45.0f;  // degrees either way
constexpr float kLeadTime = 0.5f;
}  // namespace

bool AIActionPlayerRunaway::Run() {
    if (!character || FighterBusy()) return false;
    const engine::Vec3 position = Position();
    if (moveTarget) {
        if (MoveTargetFighter()) {
            // Turning about the vertical axis spreads the flight sideways without changing its
            // height.
            const float turn = glm::radians(engine::Random::Range(-kFleeSpread, kFleeSpread));
            moveDir =
                glm::angleAxis(turn, engine::Vec3(0, 1, 0)) * Normalized(position - moveTarget->position());
        } else {
            moveDir = Normalized(moveTarget->position() - position);
        }
        character->OnMoveTarget(position + moveDir, static_cast<bool>(attackTarget));
    }
    if (attackTarget) character->OnAttack(attackTarget->GetMoveDir(kLeadTime) - position);
    return true;
}

void AIActionPlayerRunaway::Stop() {
    moveEnable = false;
}
