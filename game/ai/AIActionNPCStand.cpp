/*
 * Orders the fighter to stand, reporting success even without one.
 */
#include "game/ai/AIActionNPCStand.h"

#include "game/combat/PlayCharacter.h"

bool AIActionNPCStand::Run() {
    if (character) character->OnStand();
    return true;
}
