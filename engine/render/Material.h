#pragma once
#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/render/Gfx.h"

namespace engine {

// How a surface looks. Renderers share materials by default: changing a shared material changes
// every renderer that uses it (MeshRenderer::material() makes a private copy first).
//
// content/materials/NAME.json:
//   {"color": "#44CC66", "texture": "builtin:checker", "shader": "lit", "tiling": [4, 4]}
// shader: "lit" (diffuse under the scene's light, with shadows), "unlit" (flat colour x texture),
// "transparent" (unlit, alpha-blended), "additive" (unlit, added: glows, sparks).
class Material {
public:
    enum class Shader { Lit, Unlit, Transparent, Additive };

    Color color;
    std::shared_ptr<Texture2D> texture;  // nullptr: plain white
    Shader shader = Shader::Lit;
    Vec2 tiling{1, 1};       // UV scale
    bool grayscale = false;  // draws luminance only
    std::string name;

    bool transparent() const { return shader == Shader::Transparent || shader == Shader::Additive; }
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    // A material by resource name, cached: "default" (white, lit), "default-unlit", "sprite",
    // "particle" (additive soft blob), "blob-shadow" (a soft dark disc under a figure), or
    // content/materials/NAME.json. nullptr with an error line naming the file when missing or
    // malformed.
    static std::shared_ptr<Material> Find(const std::string& name);
    // Parses a material object; false with ERROR naming the member when malformed.
    static bool Parse(const Json& json, Material& out, std::string& error);
    static void ClearCache();
};

using MaterialRef = std::shared_ptr<Material>;

// "material": "gem_green" in templates; null or "" for none.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static bool Load(const Json& j, std::shared_ptr<Material>& out, LoadContext& ctx, const std::string& m);
};

}  // namespace engine
