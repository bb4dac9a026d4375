#include "game/match/StageManager.h"

#include "engine/core/ComponentRegistry.h"
#include "game/match/StageItem.h"

namespace {
const engine::Registration<StageManager> reg("StageManager");
}  // namespace

void StageManager::Update() {
    // TODO(impl)
}
