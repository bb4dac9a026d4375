/*
 * Eases the camera toward a clamped place near its player once the frame's updates are done.
 * LateUpdate works out the x and z targets and sends each through SmoothDamp with a velocity of
 * its own, leaving y alone. SmoothDamp is static and stores nothing, so a caller must keep one
 * velocity for each value it smooths.
 */
#include "game/input/PlayCameraController.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"

namespace {
const engine::Registration<PlayCameraController> reg("PlayCameraController", [](auto& f) {
    f.Field("boundary", &PlayCameraController::boundary)
        .Field("DistanceZ", &PlayCameraController::DistanceZ)
        .Field("SmoothTime", &PlayCameraController::SmoothTime)
        .Field("Player", &PlayCameraController::Player);
});

// Lower bound first, then the upper one: with a misordered pair the upper bound wins.
float ClampLowThenHigh(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
}  // namespace

void PlayCameraController::Init() {
    initPos = node().position();
    camera = node().GetComponent<engine::Camera>();
}

void PlayCameraController::ResetPosition() {
    node().SetPosition(initPos);
}

float PlayCameraController::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                                       float deltaTime) {
    if (deltaTime <= 0) return current;  // a frozen frame moves nothing
    if (smoothTime <= 0) {
        velocity = 0;
        return target;
    }
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x): a smoothTime of 0.2 and a step of 0.02 give x = 0.2 and a decay of
    // about 0.819. It stays between 0 and 1 for positive x, so a long frame cannot make the result
    // blow up.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot: arriving past the target stops on it.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = 0;
    }
    return output;
}

void PlayCameraController::LateUpdate() {
    engine::Node* player = Player.get();
    if (!player) return;
    engine::Vec3 p = player->position();
    float tx = ClampLowThenHigh(p.x, boundary.x, boundary.y);
    // The offset is added before clamping, so the bounds hold for the camera's z, not the
    // player's.
    float tz = ClampLowThenHigh(p.z + DistanceZ, boundary.z, boundary.w);
    engine::Vec3 pos = node().position();
    float dt = engine::Time::deltaTime();
    pos.x = SmoothDamp(pos.x, tx, xVelocity, SmoothTime, dt);
    pos.z = SmoothDamp(pos.z, tz, zVelocity, SmoothTime, dt);
    node().SetPosition(pos);
}
