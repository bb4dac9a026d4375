#pragma once

// How a thrown weapon flies: straight and expiring, lobbed to a point and lying there, along the
// ground, or out and back to the thrower.
enum class WeaponThrowType : int {
    throw_forward = 0,
    throw_rigidbody = 1,
    lay_bottom = 2,
    throw_forward_return = 3
};
