#pragma once
#include <memory>

#include "engine/render/RenderComponent.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite as a quad in its node's xy plane (facing -z, towards a camera behind it), or
// turned towards the camera when `billboard` is set. Sprites are transparent: drawn after opaque
// geometry, by sortingOrder and then back to front.
//   {"SpriteRenderer": {"sprite": "builtin:particle", "color": "#FFFFFFC0", "billboard": true}}
class SpriteRenderer : public RenderComponent {
public:
    std::shared_ptr<Sprite> sprite;
    Color color;
    bool flipX = false;
    bool flipY = false;
    bool billboard = false;

    // The corners of the drawn quad in world space (bottom-left, bottom-right, top-right, top-left)
    // for a camera whose right and up axes are CAMERARIGHT and CAMERAUP (used by billboards).
    void Corners(const Vec3& cameraRight, const Vec3& cameraUp, Vec3 out[4]) const;
};

}  // namespace engine
