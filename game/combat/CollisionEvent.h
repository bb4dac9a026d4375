#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/combat/ICollider.h"

// Sits on a child trigger volume and forwards what enters it to its owner, so a gem or a fighter
// can keep its pickup volume apart from its body.
class CollisionEvent : public engine::Component {
public:
    void SetBase(ICollider* owner);

    engine::Ref<ICollider> colliderBase;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};
