/*
 * Gives one stand order per Run and returns true regardless.
 */
#include "game/ai/AIActionPlayerStand.h"

#include "game/combat/PlayCharacter.h"

bool AIActionPlayerStand::Run() {
    if (character) character->OnStand();
    return true;
}
