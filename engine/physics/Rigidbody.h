#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Moves its node (and the colliders under it) by velocity each physics step, sliding along solid
// colliders without bouncing. No rotation dynamics. A kinematic body is moved by its node only.
class Rigidbody : public Component {
public:
    Vec3 velocity{0, 0, 0};
    float mass = 1;
    float drag = 0;  // velocity lost per second, as a fraction
    bool useGravity = false;
    bool isKinematic = false;

    // Force and Acceleration act over the next step; Impulse and VelocityChange at once.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Puts the body at POSITION; the next step sweeps it there from where it was.
    void MovePosition(const Vec3& position);
    Vec3 position() const;
    float speed() const { return glm::length(velocity); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Vec3 pendingAcceleration{0, 0, 0};
    int slot = -1;
};

}  // namespace engine
