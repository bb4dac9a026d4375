#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace engine {

// Triangle geometry shared by any number of renderers. Triangles wind so that
// cross(b - a, c - a) points out of the surface.
class Mesh {
public:
    struct Vertex {
        Vec3 position;
        Vec3 normal;
        Vec2 uv;
    };

    Mesh() = default;
    Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices, std::string name = "");
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return meshName; }
    const std::vector<Vertex>& vertices() const { return verts; }
    const std::vector<uint32_t>& indices() const { return idx; }
    int triangleCount() const { return static_cast<int>(idx.size() / 3); }
    // Axis-aligned bounds of the vertices and the radius of a sphere around their centre.
    Vec3 boundsMin() const { return lo; }
    Vec3 boundsMax() const { return hi; }
    Vec3 boundsCenter() const { return (lo + hi) * 0.5f; }
    float boundsRadius() const { return radius; }
    // Replaces the geometry (uploaded again when next drawn).
    void SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices);

    // A mesh by resource name, cached: "primitive:box", "primitive:sphere", "primitive:capsule",
    // "primitive:cylinder", "primitive:cone", "primitive:quad", "primitive:disc", "primitive:ring"
    // ("primitive:ring:0.8" sets the inner radius as a fraction of the outer one), a model file
    // "NAME.obj" under content/models/, or a name given to Register. nullptr with an error line
    // when unknown or malformed.
    static std::shared_ptr<Mesh> Find(const std::string& name);
    static void Register(const std::string& name, std::shared_ptr<Mesh> mesh);

    // Renderer internals: GPU buffers, uploaded when first drawn in a context.
    struct Gpu {
        uint32_t vao = 0, vbo = 0, ibo = 0, generation = 0;
        bool dirty = true;
    };
    Gpu& gpu() const { return gpuState; }

private:
    void ComputeBounds();

    std::string meshName;
    std::vector<Vertex> verts;
    std::vector<uint32_t> idx;
    Vec3 lo{0}, hi{0};
    float radius = 0;
    mutable Gpu gpuState;
};

// The built-in shapes (Unity-like sizes): box 1x1x1; sphere of diameter 1; capsule of height 2 and
// radius 0.5 along y; cylinder of height 2 and diameter 1 along y; cone of height 1 and base
// diameter 1, base at y = -0.5, tip at y = 0.5; quad 1x1 in the xy plane facing -z; disc of
// diameter 1 and ring of outer diameter 1 in the xz plane facing +y. All centred on the origin.
namespace Primitives {
std::shared_ptr<Mesh> Box();
std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 16);
std::shared_ptr<Mesh> Capsule(int segments = 24, int capRings = 8);
std::shared_ptr<Mesh> Cylinder(int segments = 24);
std::shared_ptr<Mesh> Cone(int segments = 24);
std::shared_ptr<Mesh> Quad();
std::shared_ptr<Mesh> Disc(int segments = 32);
std::shared_ptr<Mesh> Ring(float innerFraction = 0.9f, int segments = 64);
}  // namespace Primitives

// "mesh": "primitive:sphere" in templates; null or "" for none.
template <>
struct FieldTraits<std::shared_ptr<Mesh>> {
    static bool Load(const Json& j, std::shared_ptr<Mesh>& out, LoadContext& ctx, const std::string& m);
};

}  // namespace engine
