/*
 * Registers the component type and exposes its moveStart flag as a named field.
 */
#include "game/match/StageItem.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<StageItem> reg("StageItem",
                                          [](auto& f) { f.Field("moveStart", &StageItem::moveStart); });
}  // namespace
