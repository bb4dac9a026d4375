/*
 * Turns material names into shared Material objects. Find tries the cache, then the built-in
 * names, then a JSON file that Parse reads, so a built-in name wins over a file of the same name.
 * The field loader at the end goes through Find too, which is why components naming the same
 * material share one object until the cache is cleared.
 */
#include "engine/render/Material.h"

#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
std::unordered_map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Material>> c;
    return c;
}

std::shared_ptr<Material> Builtin(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    if (name == "default") return m;
    if (name == "default-unlit") {
        m->shader = Material::Shader::Unlit;
        return m;
    }
    if (name == "sprite") {
        m->shader = Material::Shader::Transparent;
        return m;
    }
    if (name == "particle") {
        m->shader = Material::Shader::Additive;
        m->texture = Texture2D::Find("builtin:particle");
        return m;
    }
    if (name == "blob-shadow") {
        m->shader = Material::Shader::Transparent;
        m->color = {0, 0, 0, 0.45f};
        m->texture = Texture2D::Find("builtin:soft");
        return m;
    }
    // Null is no error here: it sends Find on to the material files.
    return nullptr;
}
}  // namespace

// Members missing from J keep the values OUT came with. A failure can leave OUT half filled, since
// members read before the bad one are already stored; Find therefore parses into a new object and
// drops it on failure. The comma returns set ERROR first and then yield false.
bool Material::Parse(const Json& j, Material& out, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    LoadContext ctx;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "color") {
            // back() needs the loader to have recorded an error in ctx whenever it returns false.
            if (!FieldTraits<Color>::Load(v, out.color, ctx, key))
                return error = "color: " + ctx.errors.back(), false;
        } else if (key == "texture") {
            // Null or "" removes a texture OUT already had, while leaving the member out keeps it.
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
                out.texture.reset();
                continue;
            }
            if (!v.is_string()) return error = "texture: expected a texture name", false;
            out.texture = Texture2D::Find(v.get<std::string>());
            if (!out.texture) return error = "texture: no texture '" + v.get<std::string>() + "'", false;
        } else if (key == "shader") {
            std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "lit")
                out.shader = Shader::Lit;
            else if (s == "unlit")
                out.shader = Shader::Unlit;
            else if (s == "transparent")
                out.shader = Shader::Transparent;
            else if (s == "additive")
                out.shader = Shader::Additive;
            else
                return error = "shader: expected \"lit\", \"unlit\", \"transparent\" or \"additive\"", false;
        } else if (key == "tiling") {
            if (!FieldTraits<Vec2>::Load(v, out.tiling, ctx, key))
                return error = "tiling: expected 2 numbers", false;
        } else if (key == "grayscale") {
            if (!v.is_boolean()) return error = "grayscale: expected true or false", false;
            out.grayscale = v.get<bool>();
        } else {
            return error = key + ": unknown member of a material", false;
        }
    }
    return true;
}

std::shared_ptr<Material> Material::Find(const std::string& name) {
    auto& c = Cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    std::shared_ptr<Material> m = Builtin(name);
    if (!m) {
        // The name becomes part of a path, so a slash or ".." anywhere in it is refused before
        // reading; even "a..b" fails.
        if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
            Log::Error("material '" + name + "': not a material name");
            return nullptr;
        }
        std::string file = "materials/" + name + ".json";
        auto text = Content::ReadText(file);
        if (!text) {
            Log::Error(file + ": missing");
            return nullptr;
        }
        Json j;
        try {
            j = Json::parse(*text);
        } catch (const Json::exception& e) {
            // Syntax errors and numbers past a double's range ("1e400") alike.
            Log::Error(file + ": not JSON: " + e.what());
            return nullptr;
        }
        m = std::make_shared<Material>();
        std::string error;
        if (!Parse(j, *m, error)) {
            Log::Error(file + ": " + error);
            return nullptr;
        }
        m->name = name;
    }
    // Reached only with a material in hand, so failures are not cached: a bad name is tried and
    // logged again on the next call.
    c[name] = m;
    return m;
}

// Drops only the cache's own references. Whoever holds a material keeps the old object, while the
// next Find builds a separate one, so changes to one no longer show in the other.
void Material::ClearCache() {
    Cache().clear();
}

// OUT is reset first, so a failed load leaves no material rather than the previous one. Null and
// "" succeed with none.
bool FieldTraits<std::shared_ptr<Material>>::Load(const Json& j, std::shared_ptr<Material>& out,
                                                  LoadContext& ctx, const std::string& m) {
    out.reset();
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
    if (!j.is_string()) return ctx.Fail(m, "expected a material name"), false;
    std::string name = j.get<std::string>();
    out = Material::Find(name);
    if (!out) return ctx.Fail(m, "no material '" + name + "'"), false;
    return true;
}

}  // namespace engine
