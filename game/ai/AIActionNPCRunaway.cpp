/*
 * Keeps a marker node 3 units from the fighter, on the side away from its move target.
 */
#include "game/ai/AIActionNPCRunaway.h"

#include "engine/core/Node.h"
#include "game/combat/PlayCharacter.h"

namespace {
constexpr float kMarkDistance = 3.0f;
}

bool AIActionNPCRunaway::Run() {
    if (!character || FighterBusy() || !moveTarget) return false;
    // The direction holds until Stop clears the flag; repeated runs only move the marker along.
    if (!moveEnable) {
        moveEnable = true;
        moveDir = Normalized(Position() - moveTarget->position());
    }
    if (!moveTargetEmpty) moveTargetEmpty = character->node().CreateChild("RunAwayTarget");
    moveTargetEmpty->SetPosition(Position() + moveDir * kMarkDistance);
    return true;
}

void AIActionNPCRunaway::Stop() {
    moveEnable = false;
}
