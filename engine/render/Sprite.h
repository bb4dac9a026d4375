#pragma once
#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Gfx.h"

namespace engine {

// A picture: a texture and the part of it to show, with its size in world units.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    Vec4 uv{0, 1, 1, 0};     // u0, v0 (bottom), u1, v1 (top); see QuadVertex
    Vec2 pixelSize{0, 0};    // size of the shown part in texels
    Vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left
    float pixelsPerUnit = 100.0f;
    std::string name;

    Vec2 worldSize() const { return pixelSize / pixelsPerUnit; }
    // The whole texture as a sprite; a rectangle (X, Y from the top-left, W, H in texels) of it.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture);
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, int x, int y, int w,
                                               int h);
    // A sprite by resource name: a texture name (see Texture2D::Find); cached.
    static std::shared_ptr<Sprite> Find(const std::string& name);
};

using SpriteRef = std::shared_ptr<Sprite>;

// "sprite": "name" in templates; null or "" for none.
template <>
struct FieldTraits<std::shared_ptr<Sprite>> {
    static bool Load(const Json& j, std::shared_ptr<Sprite>& out, LoadContext& ctx, const std::string& m);
};
// "texture": "name" in templates; null or "" for none.
template <>
struct FieldTraits<std::shared_ptr<Texture2D>> {
    static bool Load(const Json& j, std::shared_ptr<Texture2D>& out, LoadContext& ctx, const std::string& m);
};

}  // namespace engine
