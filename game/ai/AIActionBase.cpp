/*
 * Holds the links and small helpers that the concrete actions build their commands from. Without a
 * fighter, FighterBusy answers false and Position gives the origin, so actions test the character
 * themselves before commanding it.
 */
#include "game/ai/AIActionBase.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "game/combat/PlayCharacter.h"

void AIActionBase::SetCharacter(PlayCharacter& fighter) {
    character = &fighter;
    OnStart();
}

void AIActionBase::SetTarget(engine::Node* move, PlayCharacter* attack) {
    moveTarget = move;
    attackTarget = attack;
}

bool AIActionBase::FighterBusy() const {
    return character && character->GetCurrentState() != PlayCharacter::CharacterState::none;
}

PlayCharacter* AIActionBase::MoveTargetFighter() const {
    return moveTarget ? moveTarget->GetComponent<PlayCharacter>() : nullptr;
}

engine::Vec3 AIActionBase::Position() const {
    return character ? character->node().position() : engine::Vec3(0);
}

engine::Vec3 AIActionBase::Normalized(const engine::Vec3& v) {
    // A vector too short to have a direction gives zero instead of a division by almost nothing.
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : engine::Vec3(0);
}

engine::Vec3 AIActionBase::RandomOffset() {
    const int i = engine::Random::Range(-6, 6);
    const int j = engine::Random::Range(-6, 6);
    return {static_cast<float>(i), 0, static_cast<float>(j)};
}
