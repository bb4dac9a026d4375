#include "game/input/PlayController.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<PlayController> registration("PlayController");
}  // namespace
