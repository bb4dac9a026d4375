#pragma once
// The 2.5D geometry of the collision world. Every shape is a convex outline on the ground plane
// (x, z) swept over a height range [yMin, yMax]: a vertical capsule or a sphere is a circle, a box
// turned about the vertical axis is a rectangle. Rays see the true 3D shapes.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine::physics {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

struct Aabb2 {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Aabb2 Union(const Aabb2& o) const { return {glm::min(min, o.min), glm::max(max, o.max)}; }
    Aabb2 Expanded(float e) const { return {min - Vec2(e), max + Vec2(e)}; }
    bool operator==(const Aabb2&) const = default;
    bool Overlaps(const Aabb2& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

// One collider's shape in world space. Ground-plane vectors are Vec2(x, z).
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vec2 center{0, 0};  // on the ground plane
    float centerY = 0;  // middle of the height range
    float yMin = 0, yMax = 0;
    float halfHeight = 0;  // yMin and yMax are centerY -/+ this
    float radius = 0;      // circle radius (sphere, capsule); 0 for boxes
    Vec2 half{0, 0};       // box half extents along axisX and axisZ
    Vec2 axisX{1, 0};      // box axes on the ground plane (unit)
    Vec2 axisZ{0, 1};
    Aabb2 bounds;

    void UpdateBounds();
    Vec3 Center3() const { return {center.x, centerY, center.y}; }
    bool operator==(const WorldShape&) const = default;
};

// Every moved collider asks for its bounds each step, so this stays inline.
inline void WorldShape::UpdateBounds() {
    const Vec2 ext =
        kind == ShapeKind::Box ? glm::abs(axisX) * half.x + glm::abs(axisZ) * half.y : Vec2(radius);
    bounds = {center - ext, center + ext};
}

WorldShape MakeBox(const Vec3& center, const Vec3& halfExtents, float yawDegrees);
WorldShape MakeSphere(const Vec3& center, float radius);
WorldShape MakeCapsule(const Vec3& center, float radius, float height);

// A convex polygon (counter-clockwise on the ground plane) grown by a radius: the space in which
// one shape's centre touches another. Box against box has at most eight corners.
struct RoundedPolygon {
    Vec2 v[8];
    int n = 0;
    float r = 0;
};

// Where the centre of MOVER may not go without overlapping OBSTACLE on the ground plane, with
// every distance grown by EXTRA.
RoundedPolygon ConfigurationObstacle(const WorldShape& mover, const WorldShape& obstacle, float extra = 0);

struct PlaneDistance {
    float distance = 0;  // negative inside
    Vec2 normal{1, 0};   // out of the region, toward the point
};
PlaneDistance SignedDistance(const RoundedPolygon& region, const Vec2& p);

// The first time t in [0, maxT] at which p + t * d enters REGION, with the outward normal there.
// A point that starts inside reports t = 0 and the normal of the nearest boundary.
bool RayEnter(const RoundedPolygon& region, const Vec2& p, const Vec2& d, float maxT, float& t, Vec2& normal);

// Contact between two shapes: separation along the normal, which points from B toward A.
struct Contact {
    float separation = 0;  // negative when overlapping
    Vec3 normal{1, 0, 0};
    Vec3 point{0, 0, 0};  // on the surface of B
};
// The contact of A and B as they stand.
Contact ShapeContact(const WorldShape& a, const WorldShape& b);

// True when the bounds or the height ranges of A and B are further apart than GAP: then their
// contact separation is surely more than GAP, and ShapeContact need not be asked.
inline bool SurelyApart(const WorldShape& a, const WorldShape& b, float gap) {
    return a.bounds.min.x - b.bounds.max.x > gap || b.bounds.min.x - a.bounds.max.x > gap ||
           a.bounds.min.y - b.bounds.max.y > gap || b.bounds.min.y - a.bounds.max.y > gap ||
           a.yMin - b.yMax > gap || b.yMin - a.yMax > gap;
}

// The same shape moved by D.
inline WorldShape Translated(WorldShape s, const Vec3& d) {
    s.center += Vec2(d.x, d.z);
    s.centerY += d.y;
    s.yMin += d.y;
    s.yMax += d.y;
    s.bounds.min += Vec2(d.x, d.z);
    s.bounds.max += Vec2(d.x, d.z);
    return s;
}
// The same outline and height, wherever it stands.
bool SameOutline(const WorldShape& a, const WorldShape& b);
// A and B are within EXTRA of each other as they stand. Bounds further apart than EXTRA and a
// rounding allowance surely keep them apart, whatever the rounding of the exact test.
inline bool Touching(const WorldShape& a, const WorldShape& b, float extra) {
    return !SurelyApart(a, b, extra + 1e-4f) && ShapeContact(a, b).separation <= extra;
}

// False when A, moved anywhere along DELTA on the ground plane, surely stays further than EXTRA
// from B (a conservative test on bounding circles and B's box); true means "maybe".
bool SweepMayTouch(const WorldShape& a, const Vec3& delta, const WorldShape& b, float extra);

// Sweeps A by DELTA against a still B. True when A comes within EXTRA of B at some fraction
// t in [0, 1] of the move (t = 0 when it starts that close); CONTACT then holds the normal (from
// B toward A) and the point at that time.
bool SweepShapes(const WorldShape& a, const Vec3& delta, const WorldShape& b, float extra, float& t,
                 Contact& contact);

// A 3D ray against the true shape. ORIGIN + t * DIR (DIR unit length), t in [0, maxDistance].
bool RaycastShape(const WorldShape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t,
                  Vec3& normal);

// The point of A's outline furthest along U on the ground plane (edge middles for flat sides).
Vec2 Support(const WorldShape& a, const Vec2& u);

}  // namespace engine::physics
