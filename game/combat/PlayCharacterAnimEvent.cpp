/*
 * Makes the component known by name; the link itself is plain data.
 */
#include "game/combat/PlayCharacterAnimEvent.h"

#include "engine/core/ComponentRegistry.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<PlayCharacterAnimEvent> reg("PlayCharacterAnimEvent");
}  // namespace
