#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {
namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

float Cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Outline corners of a shape relative to its centre: one point for circles, four for boxes.
int Corners(const WorldShape& s, Vec2* out) {
    if (s.kind != ShapeKind::Box) {
        out[0] = Vec2(0, 0);
        return 1;
    }
    const Vec2 x = s.axisX * s.half.x, z = s.axisZ * s.half.y;
    out[0] = -x - z;
    out[1] = x - z;
    out[2] = x + z;
    out[3] = -x + z;
    return 4;
}

// Andrew's monotone chain; keeps the polygon counter-clockwise and drops collinear points.
int ConvexHull(Vec2* pts, int count, Vec2* out) {
    std::sort(pts, pts + count,
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    float scale = 0;
    for (int i = 0; i < count; ++i) scale = std::max(scale, std::max(std::abs(pts[i].x), std::abs(pts[i].y)));
    const float eps = 1e-7f * std::max(1.0f, scale * scale);
    Vec2 hull[33];
    int k = 0;
    for (int i = 0; i < count; ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= eps) --k;
        hull[k++] = pts[i];
    }
    for (int i = count - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], pts[i]) <= eps) --k;
        hull[k++] = pts[i];
    }
    int n = std::max(1, k - 1);
    if (count == 1) n = 1;
    // Two distinct points make a segment; nearly equal points collapse to one.
    if (n == 2 && glm::dot(hull[1] - hull[0], hull[1] - hull[0]) <= eps) n = 1;
    n = std::min(n, 8);
    for (int i = 0; i < n; ++i) out[i] = hull[i];
    return n;
}

bool RayCircle(const Vec2& p, const Vec2& d, const Vec2& c, float r, float& t) {
    const Vec2 m = p - c;
    const float a = glm::dot(d, d);
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - r * r;
    if (a <= 0 || b >= 0) return false;
    const float disc = b * b - a * cc;
    if (disc < 0) return false;
    t = (-b - std::sqrt(disc)) / a;
    return true;
}

// A 3D ray against a sphere when the origin is outside it.
bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t) {
    const Vec3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - r * r;
    if (cc > 0 && b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Where a point stands against a bare outline, before the outline is grown by any radius: the
// distance to it (negative inside) and the outward normal. Growing the outline by r takes r off
// the distance and keeps the normal, so a sweep's start test and the contact it then reports
// share one measurement.
PlaneDistance CircleOutline(const Vec2& rel) {  // REL: the point less the circle's centre
    PlaneDistance out;
    const float len = glm::length(rel);
    out.distance = len;
    out.normal = len > 1e-9f ? rel / len : Vec2(1, 0);
    return out;
}

// A box's outline, for a point at (LX, LZ) along the box's axes AX and AZ from its centre.
PlaneDistance BoxOutline(const Vec2& ax, const Vec2& az, const Vec2& half, float lx, float lz) {
    const float sx = lx < 0 ? -1.0f : 1.0f, sz = lz < 0 ? -1.0f : 1.0f;
    const float qx = std::abs(lx) - half.x, qz = std::abs(lz) - half.y;
    PlaneDistance out;
    if (qx > 0 || qz > 0) {
        const float ox = std::max(qx, 0.0f), oz = std::max(qz, 0.0f);
        const float dist = std::sqrt(ox * ox + oz * oz);
        out.distance = dist;
        out.normal = dist > 1e-9f ? (ax * (sx * ox) + az * (sz * oz)) / dist : (qx > qz ? ax * sx : az * sz);
    } else if (qx > qz) {
        out.distance = qx;
        out.normal = ax * sx;
    } else {
        out.distance = qz;
        out.normal = az * sz;
    }
    return out;
}

// On the boundary within rounding counts as inside: the edge and corner tests of an entry would
// both reject a start that rounding puts a hair inside them.
constexpr float kInsideTolerance = 1e-5f;

// How a moving point meets a region: it misses it, enters it later, or starts inside.
enum class Entry { Miss, Later, Inside };

// A point at P moving by D against a circle at C grown by R. START gets the measure against the
// bare centre; T and NORMAL the entry (t = 0 when inside).
Entry EnterCircle(const Vec2& p, const Vec2& c, float r, const Vec2& d, float maxT, float& t, Vec2& normal,
                  PlaneDistance& start) {
    const Vec2 rel = p - c;
    start = CircleOutline(rel);
    if (start.distance - r <= kInsideTolerance) {
        t = 0;
        normal = start.normal;
        return Entry::Inside;
    }
    // RayCircle, from a centre at the origin.
    const float a = glm::dot(d, d);
    const float b = glm::dot(rel, d);
    if (a <= 0 || b >= 0) return Entry::Miss;
    const float cc = glm::dot(rel, rel) - r * r;
    const float disc = b * b - a * cc;
    if (disc < 0) return Entry::Miss;
    const float tc = (-b - std::sqrt(disc)) / a;
    if (!(tc >= 0) || tc > maxT) return Entry::Miss;
    t = tc;
    normal = glm::normalize(p + d * tc - c);
    return Entry::Later;
}

// The first t >= 0 at which a point at LP moving by LD, both in a box's frame, enters the box of
// half extents HALF grown by R, for a start outside it; infinity when it never does. LOCAL gets
// the normal there, in the box's frame and not yet unit length.
float BoxEntryTime(const Vec2& half, float r, const Vec2& lp, const Vec2& ld, Vec2& local) {
    const float h[2] = {half.x, half.y};
    float best = kInf;
    local = Vec2(1, 0);
    // The flat sides, pushed out by the radius.
    for (int i = 0; i < 2; ++i) {
        const int k = 1 - i;
        if (ld[i] == 0) continue;
        const float side = ld[i] < 0 ? 1.0f : -1.0f;  // the face the ray runs into
        const float te = (r - (side * lp[i] - h[i])) / (side * ld[i]);
        if (te < 0 || te >= best) continue;
        const float along = lp[k] + ld[k] * te;
        if (along < -h[k] || along > h[k]) continue;
        best = te;
        local = Vec2(0);
        local[i] = side;
    }
    if (r > 0) {
        for (int c = 0; c < 4; ++c) {
            const Vec2 corner((c & 1) ? half.x : -half.x, (c & 2) ? half.y : -half.y);
            float tc;
            if (RayCircle(lp, ld, corner, r, tc) && tc >= 0 && tc < best) {
                best = tc;
                local = (lp + ld * tc - corner) / r;
            }
        }
    }
    return best;
}

// A box grown by a radius: where a circle's centre touches a box. The same region as
// ConfigurationObstacle gives for a circle against a box, without the polygon.
struct RoundedBox {
    Vec2 center, ax, az, half;
    float r;
};

// A point at P moving by D against a rounded box, as EnterCircle. LP and LD are P and D in the
// box's frame, which the caller often has already.
Entry EnterBox(const RoundedBox& b, const Vec2& lp, const Vec2& ld, float maxT, float& t, Vec2& normal,
               PlaneDistance& start) {
    start = BoxOutline(b.ax, b.az, b.half, lp.x, lp.y);
    if (start.distance - b.r <= kInsideTolerance) {
        t = 0;
        normal = start.normal;
        return Entry::Inside;
    }
    Vec2 local;
    const float best = BoxEntryTime(b.half, b.r, lp, ld, local);
    if (best > maxT) return Entry::Miss;
    t = best;
    normal = glm::normalize(b.ax * local.x + b.az * local.y);
    return Entry::Later;
}

Vec2 InFrame(const Vec2& v, const Vec2& ax, const Vec2& az) {
    return {glm::dot(v, ax), glm::dot(v, az)};
}

bool RayEnterBox(const RoundedBox& b, const Vec2& p, const Vec2& d, float maxT, float& t, Vec2& normal) {
    PlaneDistance start;
    return EnterBox(b, InFrame(p - b.center, b.ax, b.az), InFrame(d, b.ax, b.az), maxT, t, normal, start) !=
           Entry::Miss;
}

}  // namespace

WorldShape MakeBox(const Vec3& center, const Vec3& halfExtents, float yawDegrees) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = {center.x, center.z};
    s.centerY = center.y;
    s.halfHeight = halfExtents.y;
    s.yMin = center.y - halfExtents.y;
    s.yMax = center.y + halfExtents.y;
    s.half = {halfExtents.x, halfExtents.z};
    const float a = glm::radians(yawDegrees);
    s.axisX = {std::cos(a), -std::sin(a)};
    s.axisZ = {std::sin(a), std::cos(a)};
    s.UpdateBounds();
    return s;
}

WorldShape MakeSphere(const Vec3& center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = {center.x, center.z};
    s.centerY = center.y;
    s.radius = radius;
    s.halfHeight = radius;
    s.yMin = center.y - radius;
    s.yMax = center.y + radius;
    s.UpdateBounds();
    return s;
}

WorldShape MakeCapsule(const Vec3& center, float radius, float height) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = {center.x, center.z};
    s.centerY = center.y;
    s.radius = radius;
    const float h = std::max(height, 2 * radius) * 0.5f;
    s.halfHeight = h;
    s.yMin = center.y - h;
    s.yMax = center.y + h;
    s.UpdateBounds();
    return s;
}

RoundedPolygon ConfigurationObstacle(const WorldShape& mover, const WorldShape& obstacle, float extra) {
    Vec2 a[4], b[4];
    const int na = Corners(mover, a);
    const int nb = Corners(obstacle, b);
    RoundedPolygon out;
    out.r = mover.radius + obstacle.radius + extra;
    if (na == 1 || nb == 1) {
        // A circle against anything: the other outline, shifted, keeps its corner order.
        const int n = na * nb;
        for (int i = 0; i < n; ++i) out.v[i] = obstacle.center + (nb == 1 ? -a[i] : b[i]);
        out.n = n;
        return out;
    }
    Vec2 pts[16];
    int count = 0;
    for (int i = 0; i < nb; ++i)
        for (int j = 0; j < na; ++j) pts[count++] = obstacle.center + b[i] - a[j];
    out.n = ConvexHull(pts, count, out.v);
    return out;
}

PlaneDistance SignedDistance(const RoundedPolygon& region, const Vec2& p) {
    PlaneDistance out;
    if (region.n == 1) {
        out = CircleOutline(p - region.v[0]);
        out.distance -= region.r;
        return out;
    }
    float maxSide = -kInf;
    Vec2 maxNormal{1, 0};
    float bestOutside = kInf;
    Vec2 bestOutsideNormal{1, 0};
    bool outside = false;
    for (int i = 0; i < region.n; ++i) {
        const Vec2& v0 = region.v[i];
        const Vec2& v1 = region.v[(i + 1) % region.n];
        const Vec2 e = v1 - v0;
        const float len = glm::length(e);
        if (len <= 1e-9f) continue;
        const Vec2 nrm = Vec2(e.y, -e.x) / len;
        const float side = glm::dot(p - v0, nrm);
        if (side > maxSide) {
            maxSide = side;
            maxNormal = nrm;
        }
        if (side > 0) {
            outside = true;
            const float u = std::clamp(glm::dot(p - v0, e) / (len * len), 0.0f, 1.0f);
            const Vec2 q = v0 + e * u;
            const Vec2 dq = p - q;
            const float dist = glm::length(dq);
            if (dist < bestOutside) {
                bestOutside = dist;
                bestOutsideNormal = dist > 1e-9f ? dq / dist : nrm;
            }
        }
    }
    if (outside) {
        out.distance = bestOutside - region.r;
        out.normal = bestOutsideNormal;
    } else {
        out.distance = maxSide - region.r;
        out.normal = maxNormal;
    }
    return out;
}

bool RayEnter(const RoundedPolygon& region, const Vec2& p, const Vec2& d, float maxT, float& t,
              Vec2& normal) {
    if (region.n == 1) {
        PlaneDistance start;
        return EnterCircle(p, region.v[0], region.r, d, maxT, t, normal, start) != Entry::Miss;
    }
    const PlaneDistance start = SignedDistance(region, p);
    if (start.distance <= kInsideTolerance) {
        t = 0;
        normal = start.normal;
        return true;
    }
    float best = kInf;
    Vec2 bestNormal{1, 0};
    for (int i = 0; i < region.n; ++i) {
        const Vec2& v0 = region.v[i];
        const Vec2 e = region.v[(i + 1) % region.n] - v0;
        const float len = glm::length(e);
        if (len <= 1e-9f) continue;
        const Vec2 nrm = Vec2(e.y, -e.x) / len;
        const float denom = glm::dot(d, nrm);
        if (denom >= 0) continue;
        const float te = (region.r - glm::dot(p - v0, nrm)) / denom;
        if (te < 0 || te >= best) continue;
        const float u = glm::dot(p + d * te - v0, e) / len;
        if (u < 0 || u > len) continue;
        best = te;
        bestNormal = nrm;
    }
    if (region.r > 0) {
        for (int i = 0; i < region.n; ++i) {
            float tc;
            if (RayCircle(p, d, region.v[i], region.r, tc) && tc >= 0 && tc < best) {
                best = tc;
                bestNormal = (p + d * tc - region.v[i]) / region.r;
            }
        }
    }
    if (best > maxT) return false;
    t = best;
    normal = glm::normalize(bestNormal);
    return true;
}

namespace {
Vec2 SupportOf(const WorldShape& a, const Vec2& u) {
    const float len = glm::length(u);
    if (len <= 1e-9f) return a.center;
    const Vec2 dir = u / len;
    if (a.kind != ShapeKind::Box) return a.center + dir * a.radius;
    auto sign = [](float v) { return v > 1e-3f ? 1.0f : (v < -1e-3f ? -1.0f : 0.0f); };
    return a.center + a.axisX * (a.half.x * sign(glm::dot(dir, a.axisX))) +
           a.axisZ * (a.half.y * sign(glm::dot(dir, a.axisZ)));
}

Vec3 HorizontalContactPoint(const WorldShape& a, const Vec2& n, float separation, const WorldShape& b) {
    const Vec2 p = SupportOf(a, -n) - n * separation;
    const float lo = std::max(a.yMin, b.yMin), hi = std::min(a.yMax, b.yMax);
    const float y = lo <= hi ? (lo + hi) * 0.5f : (a.centerY + b.centerY) * 0.5f;
    return {p.x, y, p.y};
}

// The contact of A and B given H, where A's centre stands against the region in which A touches B
// on the ground plane (with no extra distance): the nearer of that and the height gap wins.
Contact ContactFrom(const WorldShape& a, const WorldShape& b, const PlaneDistance& h) {
    const float above = a.yMin - b.yMax;  // A over B
    const float below = b.yMin - a.yMax;  // A under B
    const float v = std::max(above, below);
    Contact c;
    if (h.distance >= v) {
        c.separation = h.distance;
        c.normal = Vec3(h.normal.x, 0, h.normal.y);
        c.point = HorizontalContactPoint(a, h.normal, h.distance, b);
    } else {
        c.separation = v;
        const bool up = above >= below;
        c.normal = Vec3(0, up ? 1.0f : -1.0f, 0);
        c.point = Vec3(a.center.x, up ? b.yMax : b.yMin, a.center.y);
    }
    return c;
}

// The ground-plane measure of a circle A against B, or of anything against a circle B, that
// ShapeContact needs: BoxOutline or CircleOutline with both radii taken off.
PlaneDistance CircleContactDistance(PlaneDistance outline, const WorldShape& a, const WorldShape& b) {
    outline.distance -= a.radius + b.radius;
    return outline;
}
}  // namespace

Vec2 Support(const WorldShape& a, const Vec2& u) {
    return SupportOf(a, u);
}

Contact ShapeContact(const WorldShape& a, const WorldShape& b) {
    if (a.kind == ShapeKind::Box)
        return ContactFrom(a, b, SignedDistance(ConfigurationObstacle(a, b), a.center));
    const Vec2 rel = a.center - b.center;
    const PlaneDistance outline =
        b.kind == ShapeKind::Box
            ? BoxOutline(b.axisX, b.axisZ, b.half, glm::dot(rel, b.axisX), glm::dot(rel, b.axisZ))
            : CircleOutline(rel);
    return ContactFrom(a, b, CircleContactDistance(outline, a, b));
}

bool SameOutline(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.radius == b.radius && a.half == b.half && a.halfHeight == b.halfHeight &&
           a.axisX == b.axisX;
}

namespace {
// The margin by which the bounding test of a sweep grows B's outline: A's bounding circle, B's
// radius, the extra distance, and room for rounding at the scene's scale.
float SweepGrow(const WorldShape& a, const WorldShape& b, float extra) {
    const float ra = a.kind == ShapeKind::Box ? glm::length(a.half) : a.radius;
    const float scale = std::max(
        {1.0f, std::abs(a.center.x), std::abs(a.center.y), std::abs(b.center.x), std::abs(b.center.y)});
    return ra + b.radius + std::max(extra, 0.0f) + 1e-3f + 1e-5f * scale;
}

// True when the span [min(u0, u1), max(u0, u1)] comes within GROW of [-half, half].
bool SpanMeets(float u0, float u1, float half, float grow) {
    return !(std::min(u0, u1) > half + grow || std::max(u0, u1) < -half - grow);
}

// The fractions [ty0, ty1] of the move DY during which the height ranges of A and B, grown by
// EXTRA, overlap; false when they never do.
bool HeightWindow(const WorldShape& a, float dy, const WorldShape& b, float extra, float& ty0, float& ty1) {
    const float lo = b.yMin - (a.yMax + extra), hi = b.yMax - (a.yMin - extra);
    ty0 = 0;
    ty1 = 1;
    if (std::abs(dy) <= 1e-9f) return lo < 0 && 0 < hi;
    float t1 = lo / dy, t2 = hi / dy;
    if (t1 > t2) std::swap(t1, t2);
    ty0 = std::max(0.0f, t1);
    ty1 = std::min(1.0f, t2);
    return !(ty0 > ty1);
}

// The rest of a sweep once the entry of A's centre into the grown region is known: ENTRY with TIN
// and N2 (START is the measure at the start, for a centre that starts inside). ENTER_BACK runs an
// entry from the end of the move backwards, for height ranges that meet only after the outlines do.
template <class EnterBack>
bool FinishSweep(const WorldShape& a, const Vec3& delta, const WorldShape& b, float extra, float ty0,
                 float ty1, Entry entry, float tin, const Vec2& n2, const PlaneDistance& start,
                 const EnterBack& enterBack, float& t, Contact& contact) {
    if (entry == Entry::Miss) return false;
    const Vec2 d(delta.x, delta.z);
    float tout = 1;
    if (ty0 > tin) {
        // The height ranges meet later; the outlines must still overlap then.
        float back;
        if (enterBack(a.center + d, -d, back))
            tout = 1 - back;
        else
            tout = tin;
    }
    const float t0 = std::max(tin, ty0);
    if (t0 > std::min(tout, ty1)) return false;
    t = t0;
    if (t <= 0) {
        // Nothing has moved yet: the contact is the one as they stand.
        contact = entry == Entry::Inside ? ContactFrom(a, b, CircleContactDistance(start, a, b))
                                         : ShapeContact(a, b);
        return true;
    }
    WorldShape moved = a;
    moved.center += d * t;
    moved.centerY += delta.y * t;
    moved.yMin += delta.y * t;
    moved.yMax += delta.y * t;
    if (tin >= ty0) {
        contact.normal = Vec3(n2.x, 0, n2.y);
        contact.separation = extra;
        contact.point = HorizontalContactPoint(moved, n2, extra, b);
    } else {
        const bool up = delta.y < 0;
        contact.normal = Vec3(0, up ? 1.0f : -1.0f, 0);
        contact.separation = extra;
        contact.point = Vec3(moved.center.x, up ? b.yMax : b.yMin, moved.center.y);
    }
    return true;
}

// A circle A against a circle B: the region is one circle around B's centre.
bool SweepCircles(const WorldShape& a, const Vec3& delta, const WorldShape& b, float extra, float ty0,
                  float ty1, float& t, Contact& contact) {
    const Vec2 d(delta.x, delta.z);
    const Vec2 q0 = a.center - b.center;
    const Vec2 q1 = q0 + d;
    const float grow = SweepGrow(a, b, extra);
    if (!SpanMeets(q0.x, q1.x, 0, grow) || !SpanMeets(q0.y, q1.y, 0, grow)) return false;
    const float r = a.radius + b.radius + extra;
    float tin;
    Vec2 n2;
    PlaneDistance start;
    const Entry entry = EnterCircle(a.center, b.center, r, d, 1.0f, tin, n2, start);
    auto enterBack = [&](const Vec2& from, const Vec2& dir, float& back) {
        Vec2 unused;
        PlaneDistance unusedStart;
        return EnterCircle(from, b.center, r, dir, 1.0f, back, unused, unusedStart) != Entry::Miss;
    };
    return FinishSweep(a, delta, b, extra, ty0, ty1, entry, tin, n2, start, enterBack, t, contact);
}

// A circle A against a box B, in the box's frame.
bool SweepCircleBox(const WorldShape& a, const Vec3& delta, const WorldShape& b, float extra, float ty0,
                    float ty1, float& t, Contact& contact) {
    const Vec2 d(delta.x, delta.z);
    const Vec2 q0 = a.center - b.center;
    const Vec2 lp = InFrame(q0, b.axisX, b.axisZ);
    const float grow = SweepGrow(a, b, extra);
    const Vec2 q1 = q0 + d;
    if (!SpanMeets(lp.x, glm::dot(q1, b.axisX), b.half.x, grow) ||
        !SpanMeets(lp.y, glm::dot(q1, b.axisZ), b.half.y, grow))
        return false;
    const RoundedBox region{b.center, b.axisX, b.axisZ, b.half, a.radius + b.radius + extra};
    float tin;
    Vec2 n2;
    PlaneDistance start;
    const Entry entry = EnterBox(region, lp, InFrame(d, b.axisX, b.axisZ), 1.0f, tin, n2, start);
    auto enterBack = [&](const Vec2& from, const Vec2& dir, float& back) {
        Vec2 unused;
        return RayEnterBox(region, from, dir, 1.0f, back, unused);
    };
    return FinishSweep(a, delta, b, extra, ty0, ty1, entry, tin, n2, start, enterBack, t, contact);
}
}  // namespace

bool SweepMayTouch(const WorldShape& a, const Vec3& delta, const WorldShape& b, float extra) {
    // A within its bounding circle; the path of that circle against B's outline grown by it, in
    // B's frame. Every margin errs on the side of "maybe".
    const float grow = SweepGrow(a, b, extra);
    const Vec2 q0 = a.center - b.center;
    const Vec2 q1 = q0 + Vec2(delta.x, delta.z);
    Vec2 ax{1, 0}, az{0, 1}, half{0, 0};
    if (b.kind == ShapeKind::Box) {
        ax = b.axisX;
        az = b.axisZ;
        half = b.half;
    }
    return SpanMeets(glm::dot(q0, ax), glm::dot(q1, ax), half.x, grow) &&
           SpanMeets(glm::dot(q0, az), glm::dot(q1, az), half.y, grow);
}

bool SweepShapes(const WorldShape& a, const Vec3& delta, const WorldShape& b, float extra, float& t,
                 Contact& contact) {
    float ty0, ty1;
    if (!HeightWindow(a, delta.y, b, extra, ty0, ty1)) return false;
    // Ground plane: when the outline centre enters the grown obstacle. A circle has cheaper regions
    // of its own against a circle or a box.
    if (a.kind != ShapeKind::Box) {
        return b.kind == ShapeKind::Box ? SweepCircleBox(a, delta, b, extra, ty0, ty1, t, contact)
                                        : SweepCircles(a, delta, b, extra, ty0, ty1, t, contact);
    }
    if (!SweepMayTouch(a, delta, b, extra)) return false;
    const RoundedPolygon region = ConfigurationObstacle(a, b, extra);
    const Vec2 d(delta.x, delta.z);
    float tin = 0;
    Vec2 n2{1, 0};
    const Entry entry = RayEnter(region, a.center, d, 1.0f, tin, n2) ? Entry::Later : Entry::Miss;
    auto enterBack = [&](const Vec2& from, const Vec2& dir, float& back) {
        Vec2 unused;
        return RayEnter(region, from, dir, 1.0f, back, unused);
    };
    return FinishSweep(a, delta, b, extra, ty0, ty1, entry, tin, n2, PlaneDistance{}, enterBack, t, contact);
}

namespace {
// Rays against spheres and capsules, kept out of line so that the ray against a box, the common
// case, does not pay for their registers.
[[gnu::noinline]] bool RaycastRound(const WorldShape& s, const Vec3& origin, const Vec3& dir,
                                    float maxDistance, float& t, Vec3& normal) {
    if (s.kind == ShapeKind::Sphere) {
        const Vec3 c = s.Center3();
        if (glm::dot(origin - c, origin - c) <= s.radius * s.radius) return false;
        if (!RaySphere(origin, dir, c, s.radius, t) || t > maxDistance) return false;
        normal = glm::normalize(origin + dir * t - c);
        return true;
    }
    // Capsule: a vertical segment grown by the radius.
    const float r = s.radius;
    const float y0 = s.yMin + r, y1 = std::max(y0, s.yMax - r);
    const Vec2 rel(origin.x - s.center.x, origin.z - s.center.y);
    const float clampedY = std::clamp(origin.y, y0, y1);
    const Vec3 nearest(s.center.x, clampedY, s.center.y);
    if (glm::dot(origin - nearest, origin - nearest) <= r * r) return false;
    float best = kInf;
    Vec3 bestNormal{0, 1, 0};
    const Vec2 d2(dir.x, dir.z);
    const float a = glm::dot(d2, d2);
    if (a > 1e-12f) {
        const float b = glm::dot(rel, d2);
        const float c = glm::dot(rel, rel) - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float tc = (-b - std::sqrt(disc)) / a;
            const float y = origin.y + dir.y * tc;
            if (tc >= 0 && y >= y0 && y <= y1) {
                best = tc;
                const Vec2 p = rel + d2 * tc;
                bestNormal = glm::normalize(Vec3(p.x, 0, p.y));
            }
        }
    }
    for (float yc : {y0, y1}) {
        float tc;
        const Vec3 c(s.center.x, yc, s.center.y);
        if (RaySphere(origin, dir, c, r, tc) && tc < best) {
            best = tc;
            bestNormal = glm::normalize(origin + dir * tc - c);
        }
    }
    // Nothing met leaves BEST infinite, which an endless ray must not take for a hit.
    if (!(best < kInf) || best > maxDistance) return false;
    t = best;
    normal = bestNormal;
    return true;
}
}  // namespace

bool RaycastShape(const WorldShape& s, const Vec3& origin, const Vec3& dir, float maxDistance, float& t,
                  Vec3& normal) {
    if (s.kind == ShapeKind::Box) {
        // Slabs along the box's axes and the vertical; the last slab entered names the face hit.
        const Vec2 rel(origin.x - s.center.x, origin.z - s.center.y);
        const Vec2 d2(dir.x, dir.z);
        float tmin = -kInf, tmax = kInf;
        int axis = -1;
        float sign = 1;
        auto slab = [&](float o, float dv, float h, int i) {
            if (std::abs(dv) < 1e-12f) return !(o < -h || o > h);
            float t1 = (-h - o) / dv, t2 = (h - o) / dv;
            float s1 = -1;
            if (t1 > t2) {
                std::swap(t1, t2);
                s1 = 1;
            }
            if (t1 > tmin) {
                tmin = t1;
                axis = i;
                sign = s1;
            }
            tmax = std::min(tmax, t2);
            return !(tmin > tmax);
        };
        if (!slab(glm::dot(rel, s.axisX), glm::dot(d2, s.axisX), s.half.x, 0) ||
            !slab(origin.y - s.centerY, dir.y, (s.yMax - s.yMin) * 0.5f, 1) ||
            !slab(glm::dot(rel, s.axisZ), glm::dot(d2, s.axisZ), s.half.y, 2))
            return false;
        if (axis < 0 || tmin < 0 || tmin > maxDistance) return false;  // starts inside or too far
        t = tmin;
        if (axis == 1)
            normal = Vec3(0, sign, 0);
        else {
            const Vec2 a = (axis == 0 ? s.axisX : s.axisZ) * sign;
            normal = Vec3(a.x, 0, a.y);
        }
        return true;
    }
    return RaycastRound(s, origin, dir, maxDistance, t, normal);
}

}  // namespace engine::physics
