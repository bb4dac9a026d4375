#include "game/ai/AIActionPlayerMove.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/combat/PlayCharacter.h"

namespace {
constexpr float kFighterStopShare = 0.8f;  // of the throw distance
constexpr float kGemStopDistance = 0.2f;
constexpr float kRepositionTime = 0.3f;
constexpr float kLeadTime = 0.5f;  // how far ahead a throw aims at the target's movement
}  // namespace

bool AIActionPlayerMove::Run() {
    // Mid-attack the fighter finishes its throw; the decision stands without a new command.
    if (!character || FighterBusy()) return true;
    attackStart = false;
    attackMoveTime = 0;
    const bool attacking = static_cast<bool>(attackTarget);
    if (!moveTarget) {
        moveDir = RandomOffset();
        character->OnMoveTarget(Position() + moveDir, attacking);
        return true;
    }
    const float stop =
        MoveTargetFighter() ? kFighterStopShare * character->GetThrowDistance() : kGemStopDistance;
    if (glm::length(moveTarget->position() - Position()) > stop)
        character->OnMoveTarget(moveTarget->position(), attacking);
    else
        character->OnStand();
    return true;
}

void AIActionPlayerMove::UpdateAction() {
    if (!character || FighterBusy() || !attackTarget) return;
    if (moveTarget.get() == &attackTarget->node()) {
        attackMoveTime += engine::Time::deltaTime();
        if (attackMoveTime > kRepositionTime) {
            attackMoveTime = 0;
            if (engine::Random::Range(0, 10) < 2) {
                character->OnStand();
            } else {
                // A point five units from the world origin toward where the target lies from
                // here, taken as it stands (not as an offset from the fighter).
                const engine::Vec3 p = Normalized(attackTarget->node().position() - Position()) * 5.0f;
                character->OnMoveTarget(p, true);
            }
        }
    }
    character->OnAttack(attackTarget->GetMoveDir(kLeadTime) - Position());
    attackStart = true;
}

void AIActionPlayerMove::Stop() {
    attackStart = false;
}
