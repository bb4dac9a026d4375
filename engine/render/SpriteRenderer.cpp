/*
 * Registers the sprite component's template fields and computes the world-space quad it is drawn
 * on. The quad takes its size and pivot from the sprite, and its position and scale from the node.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/RenderRegistration.h"

namespace engine {
namespace {
const RenderRegistration<SpriteRenderer> reg("SpriteRenderer", [](auto& f) {
    f.Field("sprite", &SpriteRenderer::sprite);
    f.Field("color", &SpriteRenderer::color);
    f.Field("flipX", &SpriteRenderer::flipX);
    f.Field("flipY", &SpriteRenderer::flipY);
    f.Field("billboard", &SpriteRenderer::billboard);
});
}  // namespace

void SpriteRenderer::Corners(const Vec3& cameraRight, const Vec3& cameraUp, Vec3 out[4]) const {
    Vec2 size = sprite ? sprite->worldSize() : Vec2(1, 1);
    Vec2 pivot = sprite ? sprite->pivot : Vec2(0.5f, 0.5f);
    const Node& n = node();
    Vec3 scale = n.lossyScale();
    Vec3 right, up, origin = n.position();
    if (billboard) {
        right = cameraRight * (size.x * scale.x);
        up = cameraUp * (size.y * scale.y);
    } else {
        right = n.right() * (size.x * scale.x);
        up = n.up() * (size.y * scale.y);
    }
    // Stepping back by the pivot puts that point on the node: a 2x1 sprite, centred and unscaled
    // at the origin, starts at (-1, -0.5).
    Vec3 bottomLeft = origin - right * pivot.x - up * pivot.y;
    out[0] = bottomLeft;
    out[1] = bottomLeft + right;
    out[2] = bottomLeft + right + up;
    out[3] = bottomLeft + up;
}

}  // namespace engine
