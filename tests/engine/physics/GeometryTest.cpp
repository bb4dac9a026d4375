/*
 * Checks contacts, sweeps and raycasts between simple shapes against answers worked out by hand.
 * The table tests walk named cases, while single tests pose one sweep each, and a random test
 * compares the circle routes with the general polygon route. Sweep times are fractions of the
 * move, ray distances are lengths along a unit direction, and contact normals point from the
 * second shape toward the first. Sweep and ray outputs are compared only after the hit itself has
 * been asserted.
 */
#include "engine/physics/Geometry.h"

#include <gtest/gtest.h>

#include <random>

namespace engine::physics {
namespace {

// Goes on after a failure, so a wrong vector shows each bad axis. Failures are located here and
// not at the caller, which is why the table tests add a trace with the case name.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Separation is the gap between the surfaces: positive apart, zero touching, negative when they
// overlap.
struct ContactCase {
    const char* name;
    WorldShape a, b;
    float separation;
    Vec3 normal;  // from b toward a
};

TEST(GeometryTest, ContactSeparationAndNormalForEachShapePair) {
    const WorldShape wall = MakeBox({0, 1, 0}, {1, 1, 0.5f}, 0);
    const WorldShape turned = MakeBox({0, 1, 0}, {1, 1, 0.1f}, 90);  // thin along x now
    const WorldShape floor = MakeBox({0, -0.5f, 0}, {50, 0.5f, 50}, 0);
    // The capsule before the box face has its centre at z 1.2; less its radius 0.5 and the wall's
    // half depth 0.5, that leaves 0.2. Inside the box at x 0.9 the nearest face is 0.1 away and
    // the radius adds to that, giving -0.6. The box turned by 45 degrees lies 2.5 / sqrt(2) from
    // the corner along the diagonal, less its half width 0.5, about 1.27.
    const std::vector<ContactCase> cases = {
        {"spheres apart", MakeSphere({3, 1, 0}, 0.5f), MakeSphere({0, 1, 0}, 1), 1.5f, {1, 0, 0}},
        {"spheres overlapping", MakeSphere({0, 1, 1.2f}, 0.5f), MakeSphere({0, 1, 0}, 1), -0.3f, {0, 0, 1}},
        {"capsule before box face", MakeCapsule({0, 1, 1.2f}, 0.5f, 2), wall, 0.2f, {0, 0, 1}},
        {"capsule at box corner",
         MakeCapsule({2, 1, 1.5f}, 0.5f, 2),
         wall,
         std::sqrt(2.0f) - 0.5f,
         {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {"capsule inside box", MakeCapsule({0.9f, 1, 0}, 0.5f, 2), wall, -0.6f, {1, 0, 0}},
        {"capsule against turned box", MakeCapsule({0.4f, 1, 0}, 0.25f, 2), turned, 0.05f, {1, 0, 0}},
        {"boxes side by side", MakeBox({2.5f, 1, 0}, {1, 1, 1}, 0), wall, 0.5f, {1, 0, 0}},
        {"box turned 45 over box corner",
         MakeBox({2.5f, 1, 1.5f}, {0.5f, 1, 0.5f}, 45),
         wall,
         (2.5f - std::sqrt(0.5f)) / std::sqrt(2.0f),
         {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {"capsule standing on the floor", MakeCapsule({3, 1, 3}, 0.5f, 2), floor, 0, {0, 1, 0}},
        {"sphere sunk into the floor", MakeSphere({3, 0.4f, 3}, 0.5f), floor, -0.1f, {0, 1, 0}},
        {"sphere above a box", MakeSphere({0, 3, 0}, 0.5f), wall, 0.5f, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Contact k = ShapeContact(c.a, c.b);
        EXPECT_NEAR(k.separation, c.separation, 1e-3f);
        ExpectNear(k.normal, c.normal);
    }
}

// The sphere ends at z 1, clear of the wall on the far side, so a check of the end position alone
// would miss the hit. Its centre travels from -1 to -0.15, which is 0.85 of a move of 2, so t is
// 0.425.
TEST(GeometryTest, SweepFindsThinWallCrossedInOneMove) {
    const WorldShape wall = MakeBox({0, 1, 0}, {2, 1, 0.05f}, 0);
    const WorldShape knife = MakeSphere({0, 1, -1}, 0.1f);
    float t;
    Contact c;
    ASSERT_TRUE(SweepShapes(knife, {0, 0, 2}, wall, 0, t, c));
    EXPECT_NEAR(t, (1 - 0.05f - 0.1f) / 2, 1e-4f);
    ExpectNear(c.normal, {0, 0, -1});
    EXPECT_NEAR(c.point.z, -0.05f, 1e-3f);
    // The same move beside the wall, or above it, touches nothing.
    EXPECT_FALSE(SweepShapes(MakeSphere({2.5f, 1, -1}, 0.1f), {0, 0, 2}, wall, 0, t, c));
    EXPECT_FALSE(SweepShapes(MakeSphere({0, 2.5f, -1}, 0.1f), {0, 0, 2}, wall, 0, t, c));
}

// Neither box lines up with the axes or with the other, so a normal taken from the blade's sides
// would not match. The expected one is about (-0.5, 0, -0.87).
TEST(GeometryTest, SweepOfTurnedBoxAgainstTurnedWallReportsTheWallFace) {
    const WorldShape wall = MakeBox({0, 1, 0}, {3, 1, 0.2f}, 30);
    const WorldShape blade = MakeBox({-1, 1, -2}, {0.3f, 0.1f, 0.05f}, 80);
    float t;
    Contact c;
    ASSERT_TRUE(SweepShapes(blade, {1, 0, 4}, wall, 0, t, c));
    EXPECT_GT(t, 0);
    EXPECT_LT(t, 1);
    // The face normal of the wall is its local -z turned by 30 degrees.
    ExpectNear(c.normal, {-std::sin(glm::radians(30.0f)), 0, -std::cos(glm::radians(30.0f))});
}

// The sphere's lowest point is at y 2.5 and the crate's top at 1, so they meet after 1.5 of the 3
// units.
TEST(GeometryTest, SweepDownOntoBoxTopGivesUpwardNormal) {
    const WorldShape crate = MakeBox({0, 0.5f, 0}, {1, 0.5f, 1}, 0);
    float t;
    Contact c;
    ASSERT_TRUE(SweepShapes(MakeSphere({0, 3, 0}, 0.5f), {0, -3, 0}, crate, 0, t, c));
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    ExpectNear(c.normal, {0, 1, 0});
}

struct SweepCase {
    const char* name;
    WorldShape a;
    Vec3 delta;
    WorldShape b;
    bool hit;
    float t;
    Vec3 normal;
};

TEST(GeometryTest, CircleSweepsAgainstBoxesAndCircles) {
    const WorldShape wall = MakeBox({0, 1, 0}, {1, 1, 0.5f}, 0);
    const WorldShape turned = MakeBox({0, 1, 0}, {1, 1, 0.5f}, 90);  // 1 deep along x, 2 wide along z
    const WorldShape post = MakeCapsule({0, 1, 0}, 0.5f, 2);
    const float s = std::sqrt(0.5f);
    // Onto the face, the centre goes from z 3 to z 1, so t is 2 / 4. A start in contact is a hit
    // at 0 even when moving away. From inside, the nearest face gives the normal whatever the
    // direction of the move: at (0.2, 0.3) the z face is 0.2 off and the x face 0.8.
    const std::vector<SweepCase> cases = {
        {"onto a face", MakeCapsule({0, 1, 3}, 0.5f, 2), {0, 0, -4}, wall, true, 0.5f, {0, 0, 1}},
        {"onto a turned face", MakeSphere({3, 1, 0}, 0.5f), {-4, 0, 0}, turned, true, 0.5f, {1, 0, 0}},
        // The centre path passes the corner at (1, 0.5) within the radius: the rounded corner is hit.
        {"onto a corner",
         MakeSphere({1 + 0.5f * s - 2, 1, 0.5f + 0.5f * s + 2}, 0.5f),
         {4, 0, -4},
         wall,
         true,
         0.5f,
         {s, 0, s}},
        {"past a corner", MakeSphere({1.6f, 1, 3}, 0.5f), {0, 0, -6}, wall, false, 0, {}},
        {"falls short", MakeSphere({0, 1, 3}, 0.5f), {0, 0, -1.9f}, wall, false, 0, {}},
        {"away from a face it touches", MakeSphere({0, 1, 1}, 0.5f), {0, 0, 1}, wall, true, 0, {0, 0, 1}},
        {"starting inside a box", MakeSphere({0.2f, 1, 0.3f}, 0.5f), {1, 0, 0}, wall, true, 0, {0, 0, 1}},
        {"onto a circle", MakeSphere({3, 1, 0}, 0.5f), {-4, 0, 0}, post, true, 0.5f, {1, 0, 0}},
        {"past a circle", MakeSphere({3, 1, 1.01f}, 0.5f), {-6, 0, 0}, post, false, 0, {}},
        {"circles overlapping", MakeCapsule({0, 1, 0.8f}, 0.5f, 2), {0, 0, -1}, post, true, 0, {0, 0, 1}},
        {"dropping onto a circle's top",
         MakeSphere({0, 3, 0}, 0.5f),
         {0, -3, 0},
         post,
         true,
         0.5f / 3,
         {0, 1, 0}},
        {"passing over a box", MakeSphere({0, 3, 3}, 0.5f), {0, 0, -6}, wall, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fraction is never -1, so a hit that left t unwritten fails even where 0 is expected.
        float t = -1;
        Contact k;
        ASSERT_EQ(SweepShapes(c.a, c.delta, c.b, 0, t, k), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(t, c.t, 1e-4f);
        ExpectNear(k.normal, c.normal);
    }
}

// Circles take their own regions against boxes and circles; the general rounded polygon must agree.
TEST(GeometryTest, CircleSweepsAndContactsAgreeWithTheGeneralRegion) {
    // The fixed seed repeats the same scenes on the same build, so a failing round can be run
    // again by its index.
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int hits = 0, starts = 0;
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        // Tall obstacles, so that the ground plane decides everything.
        const WorldShape b = i % 3 == 0
                                 ? MakeCapsule({uniform(-1, 1), 0, uniform(-1, 1)}, uniform(0.1f, 1.5f), 20)
                                 : MakeBox({uniform(-1, 1), 0, uniform(-1, 1)},
                                           {uniform(0.05f, 2), 10, uniform(0.05f, 2)}, uniform(0, 360));
        // Both shapes are centred at y 0 and the move is level. The obstacle reaches 10 up and
        // down and the mover at most 1, so the way out sideways is shorter than the way over the
        // top.
        const Vec3 at(uniform(-4, 4), 0, uniform(-4, 4));
        const WorldShape a = i % 2 ? MakeSphere(at, uniform(0.2f, 1)) : MakeCapsule(at, uniform(0.2f, 1), 2);
        const Vec3 delta(uniform(-5, 5), 0, uniform(-5, 5));
        const float extra = i % 4 == 0 ? 0.0f : uniform(0, 0.1f);

        // The obstacle is grown by the mover's outline and the extra margin. The mover then
        // shrinks to its centre, and the sweep becomes a ray whose length 1 stands for the whole
        // of delta.
        const RoundedPolygon region = ConfigurationObstacle(a, b, extra);
        float tRef = -1;
        Vec2 nRef;
        const bool hitRef = RayEnter(region, a.center, Vec2(delta.x, delta.z), 1, tRef, nRef);
        float t = -1;
        Contact k;
        ASSERT_EQ(SweepShapes(a, delta, b, extra, t, k), hitRef);
        if (hitRef) {
            ++hits;
            EXPECT_NEAR(t, tRef, 1e-4f);
            // The reference works in the ground plane, where the second component stands for world
            // z.
            ExpectNear(k.normal, {nRef.x, 0, nRef.y});
            if (t == 0) ++starts;
        }
        // Built again without the margin, because ShapeContact measures the bare gap.
        const PlaneDistance apart = SignedDistance(ConfigurationObstacle(a, b), a.center);
        const Contact now = ShapeContact(a, b);
        EXPECT_NEAR(now.separation, apart.distance, 1e-4f);
        ExpectNear(now.normal, {apart.normal.x, 0, apart.normal.y});
    }
    // The scenes really cover entries later in the move and starts in contact.
    EXPECT_GT(hits - starts, 300);
    EXPECT_GT(starts, 100);
}

struct RayCase {
    const char* name;
    WorldShape shape;
    Vec3 origin, dir;
    bool hit;
    float distance;
    Vec3 normal;
    float maxDistance = 100;
};

TEST(GeometryTest, RaysAgainstTrueShapes) {
    const WorldShape box = MakeBox({0, 1, 0}, {1, 1, 1}, 0);
    const WorldShape turned = MakeBox({0, 1, 0}, {1, 1, 1}, 45);
    const WorldShape capsule = MakeCapsule({0, 1, 0}, 0.5f, 2);
    const WorldShape sphere = MakeSphere({0, 1, 0}, 0.5f);
    // Faces of the turned box follow |x| + |z| = sqrt(2). At z 0.3 the ray from x -5 meets one at
    // about -1.114, after 3.886.
    const float d45 = 5 - (std::sqrt(2.0f) - 0.3f);
    // At y 1.9 the ray past the capsule is 0.4 above the centre of the top cap, where the round
    // section has a radius of 0.3, so z -0.45 misses; straight sides up to the top would be hit.
    // The last case needs 4.5 but allows 4.
    const std::vector<RayCase> cases = {
        {"box side", box, {-5, 1, 0}, {1, 0, 0}, true, 4, {-1, 0, 0}},
        {"box top from above", box, {0.5f, 10, 0.5f}, {0, -1, 0}, true, 8, {0, 1, 0}},
        {"box missed above", box, {-5, 2.5f, 0}, {1, 0, 0}, false, 0, {}},
        {"turned box face",
         turned,
         {-5, 1, 0.3f},
         {1, 0, 0},
         true,
         d45,
         {-std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {"start inside sees nothing", box, {0, 1, 0}, {1, 0, 0}, false, 0, {}},
        {"capsule side", capsule, {0, 1, -5}, {0, 0, 1}, true, 4.5f, {0, 0, -1}},
        {"capsule rounded top", capsule, {0, 10, 0}, {0, -1, 0}, true, 8, {0, 1, 0}},
        {"capsule top edge misses box corner", capsule, {-5, 1.9f, -0.45f}, {1, 0, 0}, false, 0, {}},
        {"sphere", sphere, {0, 1, 5}, {0, 0, -1}, true, 4.5f, {0, 0, 1}},
        {"too short", sphere, {0, 1, 5}, {0, 0, -1}, false, 0, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float t = 0;
        Vec3 n;
        ASSERT_EQ(RaycastShape(c.shape, c.origin, c.dir, c.maxDistance, t, n), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(t, c.distance, 1e-3f);
        ExpectNear(n, c.normal);
    }
}

}  // namespace
}  // namespace engine::physics
