/*
 * Pushes its rigid body once, by the registered force, when the component starts; without a body
 * it logs the node's path and does nothing more.
 */
#include "game/match/InitForce.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Rigidbody.h"

namespace {
const engine::Registration<InitForce> reg("InitForce", [](auto& f) { f.Field("force", &InitForce::force); });
}  // namespace

void InitForce::Start() {
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body) {
        engine::Log::Error("InitForce on '" + node().Path() + "': no Rigidbody to push");
        return;
    }
    body->AddForce(force);
}
