#pragma once
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "game/core/SceneSingleton.h"

// The play camera: it follows one fighter over the ground plane at its own fixed height, offset
// along z, easing toward it with critically damped smoothing and never leaving the boundary
// rectangle. Its orientation is set in the scene and never changes. It moves after every
// per-frame update, so it sees where the fighter ended up this frame.
class PlayCameraController : public SceneSingleton<PlayCameraController> {
public:
    engine::Camera* GetCamera() const { return camera.get(); }
    void SetCharacter(engine::Node* character) { Player = character; }
    // Moves the camera back to where it was created.
    void ResetPosition();
    // Shake mode is never turned on; kept so callers have something to call.
    void Shake() {}

    // Critically damped approach of CURRENT toward TARGET; VELOCITY carries the state between
    // frames. A smoothing time of 0 lands on the target.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

    // Designer settings.
    engine::Vec4 boundary{0, 0, 0, 0};  // smallest x, largest x, smallest z, largest z
    float DistanceZ = 0;                // added to the fighter's z
    float SmoothTime = 0;               // seconds

    engine::Ref<engine::Node> Player;
    float zVelocity = 0;
    float xVelocity = 0;

    bool shakeMode = false;
    float updateTime = 0;
    engine::Vec3 originalPos{0, 0, 0};
    float shakeTime = 0.05f;
    float shakeAmount = 0.3f;

    engine::Vec3 initPos{0, 0, 0};
    engine::Ref<engine::Camera> camera;

protected:
    void Init() override;
    void LateUpdate() override;
};
