#pragma once
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class MeshRenderer;

// Draws the scene: every enabled camera in depth order, each clearing by its flags, then opaque
// meshes (instanced, one draw call per mesh, shader and texture), then transparent renderers
// (meshes, sprites, particles, trails) by sortingOrder and back to front, then the camera's pass
// hooks. A shadow map from the main light is rendered once per frame, around the view of the first
// camera that draws a shadow caster.
class Renderer {
public:
    using CameraPassHook = std::function<void(Camera& camera, const Mat4& viewProjection)>;

    // Renders one frame into the window's back buffer (the window presents it). Does nothing
    // without a window.
    static void RenderFrame();

    // Draws one mesh renderer now with the main light and no shadow, e.g. a fighter model placed
    // between UI widgets. Flushes the shared quad batch first so draw order is call order.
    static void DrawMeshRenderer(MeshRenderer& renderer, const Mat4& viewProjection);

    // HOOK runs after each camera's 3D pass with that camera and its view-projection, inside its
    // viewport (the UI draws its canvas from here when the camera draws layer "UI"). Returns an id
    // for RemoveCameraPassHook.
    static int AddCameraPassHook(CameraPassHook hook);
    static void RemoveCameraPassHook(int id);
};

}  // namespace engine
