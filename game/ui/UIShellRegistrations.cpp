/*
 * Registers UIPlay under its name, with no field list.
 */
#include "engine/core/ComponentRegistry.h"
#include "game/ui/UIPlay.h"

namespace {
const engine::Registration<UIPlay> uiPlay("UIPlay");
}  // namespace
