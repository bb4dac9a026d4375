/*
 * Lets the left mouse button drag a StageItem across the ground plane. A press casts a ray into
 * the scene and stores the StageItem found on the hit collider's node or its parents, in
 * selectItem; later frames move that item to the pointer's ground cell until the button is
 * released.
 */
#include "game/match/StageManager.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/match/StageItem.h"

namespace {
const engine::Registration<StageManager> reg("StageManager");

// Where the ray through the pointer meets the ground plane y = 0, if it does.
bool PointerOnGround(const engine::Camera& camera, engine::Vec3& out) {
    const engine::Vec2 pointer = engine::Input::mousePosition();
    const engine::Ray ray = camera.ScreenPointToRay({pointer.x, pointer.y, 0});
    // A ray almost parallel to the ground would make the division below blow up.
    if (std::abs(ray.direction.y) < 1e-6f) return false;
    // Solves origin.y + t * direction.y = 0; a camera at height 10 with direction.y -0.5 gives t =
    // 20.
    const float t = -ray.origin.y / ray.direction.y;
    // A negative t puts the meeting point behind the ray's origin, as when the pointer is above
    // the horizon.
    if (t < 0) return false;
    out = ray.origin + ray.direction * t;
    return true;
}
}  // namespace

void StageManager::Update() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    if (engine::Input::GetMouseButtonDown(0)) {
        // Cleared before the cast, so a press that hits nothing leaves no earlier item selected.
        selectItem = nullptr;
        const engine::Vec2 pointer = engine::Input::mousePosition();
        const engine::Ray ray = camera->ScreenPointToRay({pointer.x, pointer.y, 0});
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(ray.origin, ray.direction, engine::Physics::Infinity,
                                     engine::Physics::DefaultRaycastLayers, hit) &&
            hit.collider)
            selectItem = hit.collider->node().GetComponentInParent<StageItem>();
    } else if (engine::Input::GetMouseButtonUp(0)) {
        selectItem = nullptr;  // dropped where it is
    }

    StageItem* item = selectItem.get();
    engine::Vec3 ground;
    if (!item || !PointerOnGround(*camera, ground)) return;
    // Floor rounds towards negative infinity, so cells stay even across zero: 2.7 becomes 2 and
    // -0.5 becomes -1.
    item->node().SetPosition({std::floor(ground.x), 0, std::floor(ground.z)});
}
