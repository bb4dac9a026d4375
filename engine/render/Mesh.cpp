/*
 * Holds triangle geometry with its bounds and hands out shared meshes by name. Find looks in one
 * cache first, then parses a model file or builds a primitive, and stores only what succeeded.
 * Register puts a mesh straight into the same cache. Template fields load through Find, so fields
 * with the same name normally share one object, and a SetGeometry on it shows for every holder.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/GLDevice.h"
#include "engine/render/ObjLoader.h"

namespace engine {
namespace {
// Being a function-local static, the map exists from its first use, even when that comes from
// another file's static initialisation. Its shared_ptrs keep a mesh alive while its entry stands.
std::unordered_map<std::string, std::shared_ptr<Mesh>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Mesh>> c;
    return c;
}

std::shared_ptr<Mesh> MakePrimitive(const std::string& kind, const std::string& param, std::string& error) {
    if (kind == "ring") {
        float inner = 0.9f;
        if (!param.empty()) {
            auto [end, ec] = std::from_chars(param.data(), param.data() + param.size(), inner);
            // The whole parameter has to be a number: "0.8" passes, "0.8x" stops early and fails,
            // and "1" is out of range.
            if (ec != std::errc() || end != param.data() + param.size() || inner < 0 || inner >= 1) {
                error = "the inner radius of a ring is a fraction from 0 to below 1";
                return nullptr;
            }
        }
        return Primitives::Ring(inner);
    }
    if (!param.empty()) {
        error = "primitive '" + kind + "' takes no parameter";
        return nullptr;
    }
    if (kind == "box" || kind == "cube") return Primitives::Box();
    if (kind == "sphere") return Primitives::Sphere();
    if (kind == "capsule") return Primitives::Capsule();
    if (kind == "cylinder") return Primitives::Cylinder();
    if (kind == "cone") return Primitives::Cone();
    if (kind == "quad") return Primitives::Quad();
    if (kind == "disc") return Primitives::Disc();
    error = "no primitive '" + kind + "' (box, sphere, capsule, cylinder, cone, quad, disc, ring)";
    return nullptr;
}
}  // namespace

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices, std::string name)
    : meshName(std::move(name)), verts(std::move(vertices)), idx(std::move(indices)) {
    ComputeBounds();
}

// The static cache can hold meshes until the program exits, when the GL context may be gone. Ids
// from another generation could name someone else's objects in the present context, so they are
// dropped without a delete.
Mesh::~Mesh() {
    auto& d = gl::Get();
    if (gpuState.vao && d.available && gpuState.generation == d.generation) {
        glDeleteVertexArrays(1, &gpuState.vao);
        glDeleteBuffers(1, &gpuState.vbo);
        glDeleteBuffers(1, &gpuState.ibo);
    }
}

void Mesh::SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
    verts = std::move(vertices);
    idx = std::move(indices);
    ComputeBounds();
    gpuState.dirty = true;
}

// Starts from the first vertex, not from zero, so a mesh far from the origin does not stretch its
// box to reach it. The radius is measured from the box centre: points at x = 0 and x = 2 give
// centre 1 and radius 1.
void Mesh::ComputeBounds() {
    if (verts.empty()) {
        lo = hi = Vec3(0);
        radius = 0;
        return;
    }
    lo = hi = verts[0].position;
    for (const auto& v : verts) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    Vec3 c = boundsCenter();
    radius = 0;
    for (const auto& v : verts) radius = std::max(radius, glm::length(v.position - c));
}

std::shared_ptr<Mesh> Mesh::Find(const std::string& name) {
    auto& c = Cache();
    // The cache comes before any check of the name, so a registered mesh may have any name, even
    // that of a primitive.
    if (auto it = c.find(name); it != c.end()) return it->second;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0) {
        if (name.find("..") != std::string::npos || name[0] == '/') {
            Log::Error("mesh '" + name + "': not a model name");
            return nullptr;
        }
        std::string file = "models/" + name;
        auto text = Content::ReadText(file);
        if (!text) {
            Log::Error("mesh '" + name + "': " + file + " is missing");
            return nullptr;
        }
        std::string error;
        auto mesh = ParseObj(*text, file, error);
        if (!mesh) {
            Log::Error("mesh '" + name + "': " + error);
            return nullptr;
        }
        c[name] = mesh;
        return mesh;
    }
    const std::string prefix = "primitive:";
    if (name.rfind(prefix, 0) != 0) {
        Log::Error("mesh '" + name +
                   "': unknown (primitives are named primitive:box, primitive:sphere, ...)");
        return nullptr;
    }
    std::string rest = name.substr(prefix.size());
    std::string kind = rest, param;
    // "primitive:ring:0.8" leaves "ring:0.8", which splits into kind "ring" and parameter "0.8".
    if (auto colon = rest.find(':'); colon != std::string::npos) {
        kind = rest.substr(0, colon);
        param = rest.substr(colon + 1);
    }
    std::string error;
    auto mesh = MakePrimitive(kind, param, error);
    if (!mesh) {
        Log::Error("mesh '" + name + "': " + error);
        return nullptr;
    }
    c[name] = mesh;
    return mesh;
}

void Mesh::Register(const std::string& name, std::shared_ptr<Mesh> mesh) {
    Cache()[name] = std::move(mesh);
}

bool FieldTraits<std::shared_ptr<Mesh>>::Load(const Json& j, std::shared_ptr<Mesh>& out, LoadContext& ctx,
                                              const std::string& m) {
    // Cleared first, so a failed load leaves no old mesh behind.
    out.reset();
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return true;
    if (!j.is_string()) return ctx.Fail(m, "expected a mesh name"), false;
    std::string name = j.get<std::string>();
    out = Mesh::Find(name);
    if (!out) return ctx.Fail(m, "no mesh '" + name + "'"), false;
    return true;
}

}  // namespace engine
