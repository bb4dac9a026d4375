/*
 * Builds sprites from textures and resolves the sprite and texture names found in templates.
 * Loading a sprite field goes through Find, which looks the texture up by name and wraps all of it
 * with FromTexture. Sprites found by name are shared through a cache, so a change to one shows
 * wherever it is used.
 */
#include "engine/render/Sprite.h"

#include <unordered_map>

namespace engine {

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    return FromTexture(texture, 0, 0, texture->width(), texture->height());
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, int x, int y, int w, int h) {
    if (!texture || w <= 0 || h <= 0) return nullptr;
    auto s = std::make_shared<Sprite>();
    // Floats keep the divisions below from truncating. A 64x64 rect at (64, 0) in a 256x128
    // texture gives uv (0.25, 0.5, 0.5, 0).
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // v = 0 is the texture's top row, so the bottom of the rect has the larger v.
    s->uv = Vec4(x / tw, (y + h) / th, (x + w) / tw, y / th);
    s->pixelSize = Vec2(w, h);
    // Read before the move below, which leaves the parameter null.
    s->name = texture->name();
    s->texture = std::move(texture);
    return s;
}

std::shared_ptr<Sprite> Sprite::Find(const std::string& name) {
    static std::unordered_map<std::string, std::shared_ptr<Sprite>> cache;
    // A cached sprite counts only while its name still leads to the same texture; otherwise a new
    // sprite replaces the entry and earlier holders keep the old one.
    if (auto it = cache.find(name); it != cache.end() && it->second->texture == Texture2D::Find(name))
        return it->second;
    auto s = FromTexture(Texture2D::Find(name));
    if (!s) return nullptr;
    s->name = name;
    cache[name] = s;
    return s;
}

bool FieldTraits<std::shared_ptr<Sprite>>::Load(const Json& j, std::shared_ptr<Sprite>& out, LoadContext& ctx,
                                                const std::string& m) {
    // Cleared first, so a failed load leaves null rather than the previous sprite.
    out.reset();
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
    if (!j.is_string()) return ctx.Fail(m, "expected a sprite name"), false;
    std::string name = j.get<std::string>();
    out = Sprite::Find(name);
    if (!out) return ctx.Fail(m, "no sprite '" + name + "'"), false;
    return true;
}

bool FieldTraits<std::shared_ptr<Texture2D>>::Load(const Json& j, std::shared_ptr<Texture2D>& out,
                                                   LoadContext& ctx, const std::string& m) {
    out.reset();
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
    if (!j.is_string()) return ctx.Fail(m, "expected a texture name"), false;
    std::string name = j.get<std::string>();
    out = Texture2D::Find(name);
    if (!out) return ctx.Fail(m, "no texture '" + name + "'"), false;
    return true;
}

}  // namespace engine
