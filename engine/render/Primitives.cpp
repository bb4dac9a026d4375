/*
 * Builds the built-in shapes as vertex and index lists and wraps each in a named Mesh. Round sides
 * come from Revolve, which turns a profile about the y axis, and flat round faces from Cap; Box
 * and Quad place their corners directly. All of them append through Triangle, which picks the
 * winding from the normals, so a shape has to get its normals right but not its corner order.
 * Parts of one shape share the lists but not their vertices, which keeps the edges between them
 * sharp.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Mesh.h"

namespace engine::Primitives {
namespace {
using Vertex = Mesh::Vertex;
constexpr float kPi = std::numbers::pi_v<float>;

// Appends triangle A, B, C turned so that its winding agrees with its vertex normals; triangles
// of no area (the tip of a cone, the poles of a sphere) are left out.
void Triangle(const std::vector<Vertex>& v, std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c) {
    Vec3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    // n is twice the area in length, and the test is on its square, so a length below 1e-6 counts
    // as no area. The vertices stay in the list either way.
    if (glm::dot(n, n) < 1e-12f) return;
    Vec3 avg = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(n, avg) < 0) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
}

// One ring of a surface of revolution about the y axis.
struct ProfilePoint {
    // The normal is given apart from the radius, so a ring of radius 0, such as a cone's tip, can
    // still have slanted normals.
    float radius, y;
    float normalRadial, normalY;
    float v;  // texture v, 0 at the bottom
};

// Revolves PROFILE (bottom to top) about the y axis with SEGMENTS slices; angle 0 is +z.
void Revolve(const std::vector<ProfilePoint>& profile, int segments, std::vector<Vertex>& v,
             std::vector<uint32_t>& idx) {
    // Indices count from here, so a shape can append several parts to the same lists.
    uint32_t base = static_cast<uint32_t>(v.size());
    for (const auto& p : profile) {
        // One vertex more than there are slices: the last lies on the first, but has texture u = 1
        // instead of 0. Sharing them would squeeze the whole texture backwards into the last
        // slice.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float sx = std::sin(a), cz = std::cos(a);
            Vec3 n = glm::normalize(Vec3(p.normalRadial * sx, p.normalY, p.normalRadial * cz));
            v.push_back(
                {Vec3(p.radius * sx, p.y, p.radius * cz), n, Vec2(static_cast<float>(s) / segments, p.v)});
        }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (size_t r = 0; r + 1 < profile.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // Vertices lie ring after ring. With 24 slices a row is 25, so r = 1 and s = 2 give i0
            // = 27 and, one ring up, j0 = 52.
            uint32_t i0 = base + static_cast<uint32_t>(r) * row + s, i1 = i0 + 1;
            uint32_t j0 = i0 + row, j1 = j0 + 1;
            Triangle(v, idx, i0, j0, j1);
            Triangle(v, idx, i0, j1, i1);
        }
    }
}

// A flat disc (or annulus from INNER) at height Y facing up (FACEUP) or down.
void Cap(float inner, float outer, float y, bool faceUp, int segments, std::vector<Vertex>& v,
         std::vector<uint32_t>& idx) {
    Vec3 n(0, faceUp ? 1.0f : -1.0f, 0);
    uint32_t base = static_cast<uint32_t>(v.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        float sx = std::sin(a), cz = std::cos(a);
        // Outer and inner vertices alternate, so slice s starts at base + 2 * s. The texture is
        // laid flat over the disc with its centre at 0.5, 0.5.
        v.push_back({Vec3(outer * sx, y, outer * cz), n, Vec2(0.5f + sx * 0.5f, 0.5f + cz * 0.5f)});
        // An inner radius half the outer gives k = 0.5, which keeps the texture at the inner edge
        // in scale with the outer one.
        float k = outer > 0 ? inner / outer : 0;
        v.push_back({Vec3(inner * sx, y, inner * cz), n, Vec2(0.5f + sx * 0.5f * k, 0.5f + cz * 0.5f * k)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t o0 = base + 2 * s, i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
        Triangle(v, idx, o0, o1, i1);
        // With an inner radius of 0 both inner corners meet at the centre, and Triangle drops this
        // one: a disc of 32 slices has 32 triangles, a ring of 64 has 128.
        Triangle(v, idx, o0, i1, i0);
    }
}

// Points run from bottom to top for either half, as Revolve expects, and both ends are included: 8
// rings give 9 points.
std::vector<ProfilePoint> Hemisphere(float radius, float centreY, int rings, bool top, float v0, float v1) {
    std::vector<ProfilePoint> out;
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        // Bottom half: latitude -90..0; top half: 0..90.
        float lat = top ? t * kPi / 2 : (-kPi / 2 + t * kPi / 2);
        float c = std::cos(lat), s = std::sin(lat);
        out.push_back({radius * c, centreY + radius * s, c, s, v0 + (v1 - v0) * t});
    }
    return out;
}
}  // namespace

std::shared_ptr<Mesh> Box() {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each face gets four vertices of its own, 24 in all, because a corner shared by three faces
    // could hold only one normal.
    for (const Vec3& n : normals) {
        // Two axes spanning the face.
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::normalize(glm::cross(Vec3(0, 1, 0), n));
        // For the +z face u is +x and w is +y, so the first corner lands at (-0.5, -0.5, 0.5) with
        // texture 0, 0. On the y faces the cross product with the up axis would be zero and could
        // not be normalised, hence the fixed x axis there.
        Vec3 w = glm::cross(n, u);
        uint32_t base = static_cast<uint32_t>(v.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners)
            v.push_back(
                {n * 0.5f + u * (c[0] * 0.5f) + w * (c[1] * 0.5f), n, Vec2((c[0] + 1) / 2, (c[1] + 1) / 2)});
        Triangle(v, idx, base, base + 1, base + 2);
        Triangle(v, idx, base, base + 2, base + 3);
    }
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:box");
}

std::shared_ptr<Mesh> Sphere(int segments, int rings) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    std::vector<ProfilePoint> profile;
    // Runs from the south pole to the north. At each pole a whole ring falls on one point, so
    // every slice loses one triangle there: 24 by 16 gives 768 - 48 = 720.
    for (int r = 0; r <= rings; ++r) {
        float lat = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        float c = std::cos(lat), s = std::sin(lat);
        profile.push_back({0.5f * c, 0.5f * s, c, s, static_cast<float>(r) / static_cast<float>(rings)});
    }
    Revolve(profile, segments, v, idx);
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:sphere");
}

std::shared_ptr<Mesh> Capsule(int segments, int capRings) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // The half spheres are centred at y = -0.5 and 0.5, which makes the total height 2. Texture v
    // runs from 0 to 0.25 on the lower cap and 0.75 to 1 on the upper, leaving the middle half to
    // the straight part.
    auto profile = Hemisphere(0.5f, -0.5f, capRings, false, 0.0f, 0.25f);
    auto top = Hemisphere(0.5f, 0.5f, capRings, true, 0.75f, 1.0f);
    profile.insert(profile.end(), top.begin(), top.end());  // the two equators make the straight part
    Revolve(profile, segments, v, idx);
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:capsule");
}

std::shared_ptr<Mesh> Cylinder(int segments) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // Both rings have level normals, so the side shades round, while the caps bring their own
    // vertices with upright ones.
    Revolve({{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, segments, v, idx);
    Cap(0, 0.5f, 1, true, segments, v, idx);
    Cap(0, 0.5f, -1, false, segments, v, idx);
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:cylinder");
}

std::shared_ptr<Mesh> Cone(int segments) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // The side leans in by 0.5 over a height of 1, so its normal is (1, 0.5) normalised.
    Vec2 n = glm::normalize(Vec2(1.0f, 0.5f));
    Revolve({{0.5f, -0.5f, n.x, n.y, 0}, {0.0f, 0.5f, n.x, n.y, 1}}, segments, v, idx);
    Cap(0, 0.5f, -0.5f, false, segments, v, idx);
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:cone");
}

std::shared_ptr<Mesh> Quad() {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    Vec3 n(0, 0, -1);
    v.push_back({Vec3(-0.5f, -0.5f, 0), n, Vec2(0, 0)});
    v.push_back({Vec3(0.5f, -0.5f, 0), n, Vec2(1, 0)});
    v.push_back({Vec3(0.5f, 0.5f, 0), n, Vec2(1, 1)});
    v.push_back({Vec3(-0.5f, 0.5f, 0), n, Vec2(0, 1)});
    // This order winds towards +z, against the normal, so Triangle stores it as 0, 2, 1.
    Triangle(v, idx, 0, 1, 2);
    Triangle(v, idx, 0, 2, 3);
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:quad");
}

std::shared_ptr<Mesh> Disc(int segments) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    Cap(0, 0.5f, 0, true, segments, v, idx);
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:disc");
}

std::shared_ptr<Mesh> Ring(float innerFraction, int segments) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    // Keeps the inner edge inside the outer one for direct callers too; a fraction of 1 would
    // leave a ring without area.
    innerFraction = std::clamp(innerFraction, 0.0f, 0.999f);
    Cap(0.5f * innerFraction, 0.5f, 0, true, segments, v, idx);
    return std::make_shared<Mesh>(std::move(v), std::move(idx), "primitive:ring");
}

}  // namespace engine::Primitives
