#include "game/combat/DropItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/CollisionEvent.h"

namespace {
const engine::Registration<DropItem> reg("DropItem", [](auto& f) {
    f.Field("type", &DropItem::type)
        .Field("enableWake", &DropItem::enableWake)
        .Field("collider", &DropItem::collider);
});
}  // namespace

void DropItem::CreateItem() {
    // TODO(impl)
}

void DropItem::OnCollisionEvent(engine::Collider& collision) {
    // TODO(impl)
    (void)collision;
}

void DropItem::Start() {
    // TODO(impl)
}

void DropItem::Update() {
    // TODO(impl)
}

engine::Routine DropItem::ActivateAfterDelay() {
    // TODO(impl)
    co_return;
}
