/*
 * Spins a node by adding to the angles read once in Start, so rotations set elsewhere later are
 * overwritten.
 */
#include "game/ui/Rotate.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace {
const engine::Registration<Rotate> reg("Rotate");
}

void Rotate::Start() {
    angle = node().eulerAngles();
}

void Rotate::Update() {
    angle.y += engine::Time::deltaTime() * 100.0f;
    node().SetEulerAngles(angle);
}
