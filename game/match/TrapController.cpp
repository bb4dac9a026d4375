/*
 * Registers the component type with its two variant nodes and damage number as named fields, which
 * is all it does.
 */
#include "game/match/TrapController.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<TrapController> reg("TrapController", [](auto& f) {
    f.Field("TypeVertical", &TrapController::TypeVertical)
        .Field("TypeHorizontal", &TrapController::TypeHorizontal)
        .Field("Damage", &TrapController::Damage);
});
}  // namespace
