#include "engine/physics/Slide.h"

namespace engine::physics {
namespace {
// A move whose part into a surface is below this fraction of its length runs along the surface.
constexpr float kParallel = 1e-5f;
// Bounds further apart than this surely keep two shapes apart, whatever the rounding of the exact test.
constexpr float kApartTolerance = 1e-4f;

CollisionFlags FlagFor(const Vec3& normal) {
    if (normal.y > 0.7f) return CollisionFlags::Below;
    if (normal.y < -0.7f) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

// Removes from V what pushes into the surface with normal N; with a previous surface PREV, keeps
// V in the crease of the two so that it cannot slip back into the first one.
Vec3 Slide(Vec3 v, const Vec3& n, const Vec3* prev) {
    const float into = glm::dot(v, n);
    if (into < 0) v -= n * into;
    if (prev && glm::dot(v, *prev) < -1e-6f) {
        Vec3 crease = glm::cross(*prev, n);
        const float len = glm::length(crease);
        if (len < 1e-5f) return Vec3(0);
        crease /= len;
        v = crease * glm::dot(v, crease);
    }
    return v;
}
}  // namespace

Vec3 SlideAgainst(std::vector<WorldShape>& movers, const std::vector<SlideObstacle>& obstacles,
                  const Vec3& motion, float skin, CollisionFlags* flags, std::vector<SlideContact>* contacts,
                  Vec3* velocity) {
    Vec3 total(0), remaining = motion;
    Vec3 prevNormal(0);
    bool hasPrev = false;
    for (int iter = 0; iter < 3; ++iter) {
        if (glm::dot(remaining, remaining) < 1e-14f) break;
        const float remainingLength = glm::length(remaining);
        float bestT = 2;
        int best = -1;
        Contact bestContact;
        for (const WorldShape& mover : movers) {
            for (size_t o = 0; o < obstacles.size(); ++o) {
                float t;
                Contact c;
                if (!SweepShapes(mover, remaining, *obstacles[o].shape, skin, t, c)) continue;
                // Already touching: only what pushes into the surface is blocked. A move slid along
                // this very surface is parallel to it up to rounding, which must not count as into.
                if (t <= 0 && glm::dot(c.normal, remaining) >= -kParallel * remainingLength) continue;
                // Obstacles come in world order: a tie goes to the earlier one.
                const bool earlier = t < bestT - 1e-7f;
                const bool tie = !earlier && t <= bestT + 1e-7f && best >= 0 && static_cast<int>(o) < best;
                if (earlier || tie) {
                    bestT = t;
                    best = static_cast<int>(o);
                    bestContact = c;
                }
            }
        }
        const float advanceT = best >= 0 ? bestT : 1.0f;
        const Vec3 advance = remaining * advanceT;
        for (WorldShape& s : movers) s = Translated(s, advance);
        total += advance;
        if (best < 0) break;
        const Vec3 n = bestContact.normal;
        const Vec3 rest = remaining * (1 - advanceT);
        if (flags) *flags = *flags | FlagFor(n);
        if (contacts)
            contacts->push_back({best, bestContact.point, n, remaining / remainingLength, glm::length(rest)});
        remaining = Slide(rest, n, hasPrev ? &prevNormal : nullptr);
        // Bends off two surfaces in turn may point back against the move (wedged between two
        // corners, say): it stops there instead of backing out.
        if (glm::dot(remaining, motion) < 0) remaining = Vec3(0);
        if (velocity) *velocity = Slide(*velocity, n, hasPrev ? &prevNormal : nullptr);
        prevNormal = n;
        hasPrev = true;
    }
    // Whatever still overlaps (a start inside a wall or another body) is pushed out. Other bodies
    // go first and the last round sees only still colliders, so that a wall always wins.
    for (int round = 0; round < 3; ++round) {
        bool pushed = false;
        for (int pass = round == 2 ? 1 : 0; pass < 2; ++pass)
            for (size_t m = 0; m < movers.size(); ++m) {
                for (const SlideObstacle& o : obstacles) {
                    if (o.body != (pass == 0)) continue;
                    if (SurelyApart(movers[m], *o.shape, kApartTolerance)) continue;
                    const Contact c = ShapeContact(movers[m], *o.shape);
                    if (c.separation >= 0) continue;
                    const Vec3 push = c.normal * (-c.separation + 1e-4f);
                    for (WorldShape& s : movers) s = Translated(s, push);
                    total += push;
                    pushed = true;
                    if (flags) *flags = *flags | FlagFor(c.normal);
                    if (velocity) *velocity = Slide(*velocity, c.normal, nullptr);
                }
            }
        if (!pushed) break;
    }
    return total;
}

}  // namespace engine::physics
