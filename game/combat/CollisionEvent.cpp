/*
 * Passes what a child volume touches, by trigger or by solid collision, to the owner given to
 * SetBase, and drops it while there is no owner.
 */
#include "game/combat/CollisionEvent.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace {
const engine::Registration<CollisionEvent> reg("CollisionEvent");
}  // namespace

void CollisionEvent::SetBase(ICollider* owner) {
    colliderBase.Reset(owner);
}

void CollisionEvent::OnTriggerEnter(engine::Collider& other) {
    if (ICollider* owner = colliderBase.get()) owner->OnCollisionEvent(other);
}

void CollisionEvent::OnCollisionEnter(const engine::Collision& collision) {
    // The collision's collider is checked too, because OnCollisionEvent takes a reference.
    ICollider* owner = colliderBase.get();
    engine::Collider* other = collision.collider.get();
    if (owner && other) owner->OnCollisionEvent(*other);
}
