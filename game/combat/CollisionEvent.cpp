#include "game/combat/CollisionEvent.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collision.h"

namespace {
const engine::Registration<CollisionEvent> reg("CollisionEvent");
}  // namespace

void CollisionEvent::SetBase(ICollider* owner) {
    // TODO(impl)
    (void)owner;
}

void CollisionEvent::OnTriggerEnter(engine::Collider& other) {
    // TODO(impl)
    (void)other;
}

void CollisionEvent::OnCollisionEnter(const engine::Collision& collision) {
    // TODO(impl)
    (void)collision;
}
