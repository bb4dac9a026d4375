#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

// A view of the scene. Cameras draw in depth order (lowest first) into their viewport rect.
// Coordinates, as the game's code uses them:
//   screen:   pixels of Screen::width() x Screen::height(), origin bottom-left; z = distance
//             in world units in front of the camera.
//   viewport: 0..1 over the camera's rect, origin bottom-left; z as for screen.
// The conversions use the configured screen size, so they work headless too.
//   {"Camera": {"fieldOfView": 50, "clearFlags": "skybox", "cullingMask": ["Default", "Floor"]}}
class Camera : public Component {
public:
    ~Camera() override;
    enum class ClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int cullingMask = Layers::All;  // layer bits drawn by this camera
    float depth = 0;                // draw order among cameras, lowest first
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};  // solid colour, and the skybox's horizon
    Color skyColor{0.36f, 0.55f, 0.82f, 1};         // the skybox's zenith
    Vec4 rect{0, 0, 1, 1};                          // viewport x, y, width, height in 0..1 of the screen

    // Size of the camera's viewport in screen pixels.
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    Mat4 worldToCameraMatrix() const;  // view matrix (left-handed: +z looks forward)
    Mat4 projectionMatrix() const;     // OpenGL clip space
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    // A ray from the near plane through the screen point (z ignored); for orthographic cameras it
    // runs along the camera's forward axis.
    Ray ScreenPointToRay(const Vec3& screen) const;
    Ray ViewportPointToRay(const Vec3& viewport) const;

    // True when LAYER is drawn by this camera.
    bool Draws(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer & 1); }

    // The camera tagged "MainCamera" (else the enabled camera of lowest depth); nullptr when none.
    static Camera* main();
    // Enabled cameras of active nodes, sorted by depth (ties keep enabling order).
    static std::vector<Camera*> allCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
