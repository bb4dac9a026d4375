#pragma once

namespace engine {
class Collider;
}

// The owner of a CollisionEvent volume: told of every volume that enters it.
class ICollider {
public:
    virtual ~ICollider() = default;
    virtual void OnCollisionEvent(engine::Collider& collision) = 0;
};
