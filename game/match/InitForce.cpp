#include "game/match/InitForce.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Rigidbody.h"

namespace {
const engine::Registration<InitForce> reg("InitForce", [](auto& f) { f.Field("force", &InitForce::force); });
}  // namespace

void InitForce::Start() {
    // TODO(impl)
}
