/*
 * Switches components on and off, names them, and forwards their routine calls to the World.
 */
#include "engine/core/Component.h"

#include <typeinfo>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool value) {
    if (enabledFlag == value) return;
    enabledFlag = value;
    // The flag alone is kept when the component cannot run yet or any more; no callback is made.
    if (!awoken || !owner || !owner->activeInHierarchy() || !IsAlive()) return;
    if (value && !live) {
        live = true;
        OnEnable();
        // OnEnable may have disabled or destroyed this component, so both are checked again before
        // it joins the frame loop.
        if (IsAlive() && live) World::Get().ScheduleLive(*this);
    } else if (!value && live) {
        live = false;
        World::Get().UnscheduleLive(*this);
        OnDisable();
    }
}

std::string Component::TypeName() const {
    if (const std::string* n = ComponentRegistry::NameOf(typeid(*this))) return *n;
    // componentType is null until the component is added to a node, which leaves only the raw type
    // name.
    return componentType ? componentType->className() : typeid(*this).name();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return World::Get().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
    World::Get().StopRoutine(handle);
}
void Component::StopAllRoutines() {
    World::Get().StopRoutinesOf(*this);
}
bool Component::IsRunning(RoutineHandle handle) {
    return World::Get().IsRunning(handle);
}

}  // namespace engine
