#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/combat/ICollider.h"

namespace engine {
class TrailRenderer;
}
class CollisionEvent;

// gem counts toward the fighter's gems and experience; big does not.
enum class PlayItemType : int { gem = 0, big = 1 };

// A gem on the arena: collectable one second after it is put down; the first fighter to touch it
// takes it and draws it in.
class DropItem : public engine::Component, public ICollider {
public:
    // (Re)starts the gem each time the arena takes it from the pool.
    void CreateItem();
    PlayItemType GetItemType() const { return type; }
    bool IsActive() const { return isActive; }
    bool IsReserved() const { return accuireReserve; }
    void OnCollisionEvent(engine::Collider& collision) override;

    PlayItemType type = PlayItemType::gem;
    bool enableWake = false;  // active from its first update on
    engine::Ref<CollisionEvent> collider;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine ActivateAfterDelay();
    void CollectTrails();
    // Turns the pickup volume's colliders on or off.
    void SetTriggerEnabled(bool enable);

    bool isActive = false;
    bool accuireReserve = false;  // a fighter is taking it
    bool isGetComplete = false;
    std::vector<engine::Ref<engine::TrailRenderer>> trailList;
    engine::RoutineHandle activateCo;
};
