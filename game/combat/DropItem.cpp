#include "game/combat/DropItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/CollisionEvent.h"
#include "game/combat/PlayCharacter.h"

namespace {
const engine::Registration<DropItem> reg("DropItem", [](auto& f) {
    f.Field("type", &DropItem::type)
        .Field("enableWake", &DropItem::enableWake)
        .Field("collider", &DropItem::collider);
});

constexpr float kActivateDelay = 1;
// A gem rolling slower than this stops dead instead of creeping over the floor.
constexpr float kStopSpeed = 5;
}  // namespace

void DropItem::Start() {
    if (CollisionEvent* volume = collider.get()) volume->SetBase(this);
    if (enableWake) isActive = true;
    CollectTrails();
}

void DropItem::CollectTrails() {
    trailList.clear();
    for (engine::TrailRenderer* trail : node().GetComponentsInChildren<engine::TrailRenderer>(true))
        trailList.emplace_back(trail);
}

void DropItem::CreateItem() {
    // The trails are looked up again here: a gem fresh from its template has not started yet.
    if (trailList.empty()) CollectTrails();
    for (const auto& trail : trailList)
        if (trail) trail->Clear();
    isActive = false;
    accuireReserve = false;
    isGetComplete = false;
    if (CollisionEvent* volume = collider.get()) volume->SetBase(this);
    SetTriggerEnabled(false);
    if (activateCo) StopRoutine(activateCo);
    activateCo = StartRoutine(ActivateAfterDelay());
}

engine::Routine DropItem::ActivateAfterDelay() {
    co_await engine::Wait(kActivateDelay);
    isActive = true;
    SetTriggerEnabled(true);
}

void DropItem::SetTriggerEnabled(bool enable) {
    CollisionEvent* volume = collider.get();
    if (!volume) return;
    volume->node().ForEachComponent<engine::Collider>(
        [enable](engine::Collider& c) { c.SetEnabled(enable); });
}

void DropItem::Update() {
    if (auto* body = GetComponent<engine::Rigidbody>(); body && body->speed() < kStopSpeed)
        body->velocity = {0, 0, 0};
}

void DropItem::OnCollisionEvent(engine::Collider& collision) {
    if (!isActive || accuireReserve) return;
    PlayCharacter* fighter = collision.node().GetComponentInParent<PlayCharacter>();
    if (!fighter) return;
    accuireReserve = true;
    // The fighter answers before GetItem returns, within this frame, while this gem's memory is
    // still there even if it was destroyed meanwhile (which IsAlive tells); a bare pointer keeps
    // the callback small enough not to allocate.
    fighter->GetItem(this, [self = this](int result) {
        // A refusal (an NPC, a dead fighter) leaves the gem for the next one.
        if (result == 0 && self->IsAlive()) self->accuireReserve = false;
    });
}
