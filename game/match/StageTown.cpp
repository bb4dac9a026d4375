#include "game/match/StageTown.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<StageTown> reg("StageTown", [](auto& f) {
    f.Field("healer", &StageTown::healer).Field("abilityHelper", &StageTown::abilityHelper);
});
}  // namespace

void StageTown::Update() {
    // TODO(impl)
}
