/*
 * Checks mesh geometry from three sources: the built-in primitives, meshes registered by name and
 * OBJ text. Mesh::Find serves the first two from one set of names, and ParseObj returns a mesh or
 * fills in an error. The geometric checks rest on one convention, that cross(b - a, c - a) of a
 * triangle points out of the surface.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/ObjLoader.h"

using namespace engine;

namespace {
// The expected box of one primitive, and whether it must be watertight.
struct Case {
    const char* name;
    Vec3 min, max;
    bool closed;  // a solid: every edge is shared by exactly two triangles
};

// Capsule and cylinder are 2 units tall, the other solids 1. Quad, disc and ring are flat, so they
// have a zero extent on one axis and open borders.
const Case kCases[] = {
    {"primitive:box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"primitive:sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"primitive:capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"primitive:cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"primitive:cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"primitive:quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
    {"primitive:disc", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
    {"primitive:ring", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
};

// Positions rounded, so vertices split for normals or UV seams weld together.
std::tuple<int, int, int> Key(const Vec3& p) {
    // The grid is 0.0001 units: 0.5 becomes 5000, and a copy at 0.50001 gets the same key.
    return {static_cast<int>(std::lround(p.x * 1e4)), static_cast<int>(std::lround(p.y * 1e4)),
            static_cast<int>(std::lround(p.z * 1e4))};
}
}  // namespace

TEST(MeshTest, PrimitivesHaveDocumentedBoundsOutwardWindingAndNoHoles) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto mesh = Mesh::Find(c.name);
        ASSERT_NE(mesh, nullptr);
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        ASSERT_FALSE(idx.empty());
        ASSERT_EQ(idx.size() % 3, 0u);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(mesh->boundsMin()[a], c.min[a], 1e-3);
            EXPECT_NEAR(mesh->boundsMax()[a], c.max[a], 1e-3);
        }
        for (const auto& vert : v) EXPECT_NEAR(glm::length(vert.normal), 1.0f, 1e-4);

        // Counts how many triangles use each edge, keyed by welded positions instead of indices,
        // since vertices split at a seam have different indices.
        std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges;
        for (size_t i = 0; i < idx.size(); i += 3) {
            ASSERT_LT(std::max({idx[i], idx[i + 1], idx[i + 2]}), v.size());
            const auto &a = v[idx[i]], &b = v[idx[i + 1]], &d = v[idx[i + 2]];
            Vec3 n = glm::cross(b.position - a.position, d.position - a.position);
            // The length of n is twice the triangle's area. Zero means repeated or collinear
            // corners, for which the direction checks below would say nothing.
            ASSERT_GT(glm::length(n), 0.0f) << "degenerate triangle " << i / 3;
            // The winding (cross(b - a, c - a)) points out of the surface, like the normals.
            EXPECT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
            // Solids are convex around their centre: faces look away from it.
            if (c.closed) {
                EXPECT_GT(glm::dot(n, (a.position + b.position + d.position) / 3.0f), 0.0f);
            }
            const Mesh::Vertex* corners[3] = {&a, &b, &d};
            for (int e = 0; e < 3; ++e) {
                auto k0 = Key(corners[e]->position), k1 = Key(corners[(e + 1) % 3]->position);
                // The two ends are put in order because neighbouring triangles run along a shared
                // edge in opposite directions; unsorted, they would be counted as two edges.
                edges[{std::min(k0, k1), std::max(k0, k1)}]++;
            }
        }
        if (c.closed) {
            // A count of 1 is an open border; more than 2 means surfaces meeting or overlapping
            // there.
            for (const auto& [edge, count] : edges) ASSERT_EQ(count, 2) << "an edge with a hole or a fold";
        }
    }
}

TEST(MeshTest, RingTakesItsInnerRadiusAndBadNamesAreReported) {
    auto ring = Mesh::Find("primitive:ring:0.5");
    ASSERT_NE(ring, nullptr);
    float inner = 1;
    for (const auto& v : ring->vertices()) inner = std::min(inner, glm::length(v.position));
    // The number in the name is a fraction of the outer radius: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(inner, 0.25f, 1e-4);
    EXPECT_EQ(Mesh::Find("primitive:ring:0.5"), ring) << "meshes are shared by name";

    for (const char* bad :
         {"primitive:teapot", "primitive:ring:1.5", "primitive:ring:x", "primitive:box:2", "box"}) {
        LogCapture log;
        // The bad names cover an unknown shape, a ring fraction above 1, one that is not a number,
        // a parameter on a shape that takes none, and a missing prefix.
        EXPECT_EQ(Mesh::Find(bad), nullptr) << bad;
        EXPECT_TRUE(log.Contains(std::string("mesh '") + bad + "'")) << bad;
    }
}

TEST(MeshTest, RegisteredMeshesAreFoundByNameAndBoundsFollowNewGeometry) {
    auto mesh = std::make_shared<Mesh>();
    Mesh::Register("test:triangle", mesh);
    EXPECT_EQ(Mesh::Find("test:triangle"), mesh);
    // The mesh was registered while empty, and its bounds must be worked out again when geometry
    // arrives.
    mesh->SetGeometry(
        {{{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{0, 2, 0}, {0, 0, -1}, {0, 1}}, {{4, 0, 0}, {0, 0, -1}, {1, 0}}},
        {0, 1, 2});
    EXPECT_EQ(mesh->triangleCount(), 1);
    EXPECT_FLOAT_EQ(mesh->boundsMax().x, 4);
    EXPECT_FLOAT_EQ(mesh->boundsMax().y, 2);
    // The radius is measured from the centre of the bounds, (2, 1, 0), to a corner: sqrt(5), about
    // 2.236.
    EXPECT_NEAR(mesh->boundsRadius(), glm::length(Vec3(2, 1, 0)), 1e-5);
}

TEST(MeshTest, ObjModelsLoadMirroredIntoOurAxesWithOutwardWinding) {
    // A unit cube from a right-handed editor: quads, shared corners, no normals.
    const char* cube = R"(# cube
v -0.5 -0.5 -0.5
v  0.5 -0.5 -0.5
v  0.5  0.5 -0.5
v -0.5  0.5 -0.5
v -0.5 -0.5  0.5
v  0.5 -0.5  0.5
v  0.5  0.5  0.5
v -0.5  0.5  0.5
v  3.0  0.0  0.0
f 1 4 3 2
f 5 6 7 8
f 1 5 8 4
f 2 3 7 6
f 4 8 7 3
f -9 -8 -4 -5
f 9 2 3
)";
    std::string error;
    auto mesh = ParseObj(cube, "models/cube.obj", error);
    ASSERT_NE(mesh, nullptr) << error;
    // Six quads give two triangles each and the last face gives one: 12 + 1 = 13. Negative indices
    // count back from the latest vertex, so with nine vertices -9 -8 -4 -5 means 1 2 6 5.
    EXPECT_EQ(mesh->triangleCount(), 13);
    EXPECT_FLOAT_EQ(mesh->boundsMin().x, -3.0f) << "x is mirrored";
    // The limit leaves out the thirteenth triangle, which reaches to the extra vertex at x = 3 and
    // is not part of the cube.
    for (size_t i = 0; i < 12 * 3; i += 3) {  // the cube's faces point away from its centre
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        Vec3 n = glm::cross(b - a, c - a);
        // Mirroring one axis turns every triangle inside out, so this holds only if the loader
        // also reverses the corner order.
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3;
        // The text has no normals; the loader has to derive them from the faces.
        EXPECT_GT(glm::dot(n, v[idx[i]].normal), 0.0f) << "triangle " << i / 3;
    }

    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad cases[] = {
        {"v 0 0\n", "models/bad.obj:1: expected 3 numbers"},
        {"v 0 0 0\nv 1 0 0\n\nf 1 2 3\n", "models/bad.obj:4: face corner '3' refers to no vertex"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/x 2 3\n", "models/bad.obj:4: bad face corner '1/x'"},
        {"v 0 0 0\nf 1 1\n", "models/bad.obj:2: a face needs at least three corners"},
        {"# nothing\n", "models/bad.obj:1: no faces"},
    };
    for (const Bad& b : cases) {
        EXPECT_EQ(ParseObj(b.text, "models/bad.obj", error), nullptr) << b.text;
        EXPECT_EQ(error, b.message);
    }
}
