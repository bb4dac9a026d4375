/*
 * Works out collision enters, raycasts, overlaps and controller moves by brute force, going
 * through a flat list of colliders or testing each pair of them. Observe brings the list in line
 * with the active scene, BeginStep gives newcomers a starting shape, and FinishStep compares
 * starting shapes with live ones, reports the enters and stores the live state as the next start.
 * That order matters, because a newcomer has no valid start until BeginStep has seen it. The
 * queries use the list from the last Observe but compute shapes afresh.
 */
#include "NaiveWorld.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Slide.h"

namespace engine::testing {
namespace {
using physics::WorldShape;
}  // namespace

// Sweeps in the frame of the other shape: it stays at its starting place while self takes the
// difference of the two moves. The point found there is then carried along with the other shape's
// own move. If that shape moves 2 along x and t is 0.5, the point shifts by 1.
bool Meeting::Contact(physics::Contact& contact) const {
    const Vec3 ds = selfLive.Center3() - selfStep.Center3();
    const Vec3 dOther = otherLive.Center3() - otherStep.Center3();
    float t;
    if (physics::SweepShapes(selfStep, ds - dOther, otherStep, extra, t, contact)) {
        contact.point += dOther * t;
        return true;
    }
    // The sweep follows the old outlines along the move; one that grew or turned on the way may
    // touch at the end all the same.
    if (physics::SameOutline(selfStep, selfLive) && physics::SameOutline(otherStep, otherLive)) return false;
    if (!physics::Touching(selfLive, otherLive, extra)) return false;
    // Taken from the end poses, so the point needs no shift.
    contact = physics::ShapeContact(selfLive, otherLive);
    return true;
}

// Identifies the body that owns a collider. A rigidbody wins over a character controller, and 0
// means no body, so callers must not treat two zeros as the same body.
int NaiveWorld::BodyOf(const Collider& c) {
    if (const Rigidbody* rb = c.node().GetComponentInParent<Rigidbody>()) return rb->node().GetInstanceID();
    if (const CharacterController* cc = c.node().GetComponentInParent<CharacterController>())
        return cc->node().GetInstanceID();
    return 0;
}

// This order decides the serials of newcomers, and so which collider of a pair counts as first.
void NaiveWorld::Collect(Node& node, std::vector<Collider*>& out) const {
    // The order in which enabling a subtree enables its colliders: a node's components, then its
    // children, depth first.
    for (int i = 0; i < node.componentCount(); ++i)
        if (auto* c = dynamic_cast<Collider*>(node.component(i)); c && c->isActiveAndEnabled())
            out.push_back(c);
    for (int i = 0; i < node.childCount(); ++i) Collect(*node.child(i), out);
}

void NaiveWorld::Observe() {
    std::vector<Collider*> present;
    Scene& scene = World::Get().ActiveScene();
    for (int i = 0; i < scene.rootCount(); ++i) Collect(*scene.root(i), present);
    // Compares pointers without following them, so a collider that no longer exists can still be
    // dropped. Its touches go too: one that is disabled across an Observe and then enabled again
    // gets a new serial and can enter afresh.
    std::erase_if(known, [&](const Known& k) {
        if (std::find(present.begin(), present.end(), k.collider) != present.end()) return false;
        std::erase_if(touching,
                      [&](const auto& t) { return t.first.first == k.serial || t.first.second == k.serial; });
        return true;
    });
    for (Collider* c : present)
        if (std::none_of(known.begin(), known.end(), [c](const Known& k) { return k.collider == c; }))
            known.push_back({c, nextSerial++});
}

void NaiveWorld::BeginStep() {
    // Colliders that have been through a step keep the shape stored at its end, so moves made
    // between steps are swept as well.
    for (Known& k : known)
        if (!k.stepped) k.stepShape = k.collider->ComputeShape();
}

std::vector<HeardEnter> NaiveWorld::FinishStep(float dt) {
    const float offset = Physics::contactOffset;
    const float invDt = dt > 0 ? 1.0f / dt : 0.0f;
    std::vector<bool> matrix;
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) matrix.push_back(LayersMeet(a, b));
    // A changed layer matrix marks every collider as moved, so that resting pairs which may now
    // meet are tested again.
    const bool filterChanged = matrix != stepMatrix;
    stepMatrix = matrix;

    struct Now {
        WorldShape shape;
        int layer, body;
        bool trigger, moved;
        physics::Aabb2 bounds;
    };
    std::vector<Now> now;
    for (const Known& k : known) {
        const Collider& c = *k.collider;
        Now n{c.ComputeShape(), c.node().layer() & 31, BodyOf(c), c.isTrigger, false, {}};
        n.moved = !k.stepped || !(n.shape == k.stepShape) || n.layer != k.stepLayer ||
                  n.trigger != k.stepTrigger || n.body != k.stepBody || filterChanged;
        // The union covers both ends of the move; the end bounds alone would lose a pair that met
        // on the way.
        n.bounds = n.moved ? k.stepShape.bounds.Union(n.shape.bounds) : n.shape.bounds;
        now.push_back(n);
    }

    struct Enter {
        size_t a, b;  // a first in world order
        bool trigger;
        physics::Contact contact;
        Vec3 relativeVelocity;
        std::shared_ptr<const Meeting> meeting;
        float sign;  // turns the meeting's normal toward a
    };
    std::vector<Enter> enters;
    // Built from nothing each step: a pair skipped below without being copied here is no longer
    // touching.
    std::map<std::pair<uint32_t, uint32_t>, Touch> next;
    for (size_t i = 0; i < known.size(); ++i) {
        for (size_t j = i + 1; j < known.size(); ++j) {
            const Now& ni = now[i];
            const Now& nj = now[j];
            if (!LayersMeet(ni.layer, nj.layer)) continue;
            if (ni.body != 0 && ni.body == nj.body) continue;
            // Widening one side is enough, since the offset is the whole gap allowed between the
            // two.
            if (!ni.bounds.Expanded(offset).Overlaps(nj.bounds)) continue;
            const auto key = std::make_pair(known[i].serial, known[j].serial);
            const auto before = touching.find(key);
            if (!ni.moved && !nj.moved) {
                // Nothing about either changed: as they were.
                if (before != touching.end()) next[key] = before->second;
                continue;
            }
            // The one that moved sweeps; of two, the one first in world order.
            const bool selfIsI = ni.moved;
            const size_t s = selfIsI ? i : j, o = selfIsI ? j : i;
            const WorldShape& sLive = now[s].shape;
            const WorldShape& oLive = now[o].shape;
            const WorldShape& sStep = known[s].stepShape;
            const WorldShape& oStep = known[o].stepShape;
            const bool trigger = ni.trigger || nj.trigger;
            const float extra = trigger ? 0.0f : offset;
            const bool atEnd = physics::Touching(sLive, oLive, extra);
            // A pair already touching makes no new enter. It is kept with its first contact while
            // it still touches at the end, and forgotten otherwise.
            if (before != touching.end()) {
                if (atEnd) next[key] = before->second;
                continue;
            }
            auto meeting = std::make_shared<Meeting>(Meeting{sStep, sLive, oStep, oLive, extra});
            physics::Contact contact;
            if (!meeting->Contact(contact)) continue;
            // With dt 0.02, self moving 0.2 one way and the other 0.1 the opposite way give 0.3 *
            // 50 = 15. A dt of zero gives zero velocity.
            Vec3 relative = (sLive.Center3() - sStep.Center3() - (oLive.Center3() - oStep.Center3())) * invDt;
            // Seen from the first in world order.
            const float sign = selfIsI ? 1.0f : -1.0f;
            contact.normal *= sign;
            relative *= sign;
            enters.push_back({i, j, trigger, contact, relative, meeting, sign});
            // A pair that met on the way but is apart at the end is reported but not remembered,
            // so it can enter again next step.
            if (atEnd) next[key] = {contact, relative, trigger};
        }
    }
    touching.swap(next);
    // Must follow the pair loop, which still reads the old starting shapes.
    for (size_t i = 0; i < known.size(); ++i) {
        Known& k = known[i];
        k.stepped = true;
        k.stepShape = now[i].shape;
        k.stepLayer = now[i].layer;
        k.stepTrigger = now[i].trigger;
        k.stepBody = now[i].body;
    }

    // Each side hears it: the components of its node, then those of its rigidbody's node.
    std::vector<HeardEnter> heard;
    for (const Enter& e : enters) {
        for (int side = 0; side < 2; ++side) {
            const Collider* self = known[side == 0 ? e.a : e.b].collider;
            const Collider* other = known[side == 0 ? e.b : e.a].collider;
            // The second side gets normal and velocity reversed, so each listener sees them from
            // its own collider.
            const float sign = side == 0 ? 1.0f : -1.0f;
            std::vector<const Node*> receivers{&self->node()};
            // A rigidbody on the collider's own node is left out, or that node would hear the
            // enter twice.
            if (const Rigidbody* rb = self->attachedRigidbody(); rb && &rb->node() != &self->node())
                receivers.push_back(&rb->node());
            for (const Node* r : receivers)
                heard.push_back({r, other, e.trigger, e.contact.normal * sign, e.contact.point,
                                 e.relativeVelocity * sign, e.meeting, e.sign * sign});
        }
    }
    return heard;
}

std::vector<NaiveWorld::Hit> NaiveWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                    float maxDistance, int layerMask,
                                                    bool hitTriggers) const {
    std::vector<Hit> hits;
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!(len > 1e-9f) || !(maxDistance > 0)) return hits;
    const Vec3 dir = direction / len;
    for (const Known& k : known) {
        const Collider& c = *k.collider;
        if (!(layerMask & (1 << (c.node().layer() & 31)))) continue;
        if (c.isTrigger && !hitTriggers) continue;
        float t;
        Vec3 n;
        if (physics::RaycastShape(c.ComputeShape(), origin, dir, maxDistance, t, n))
            hits.push_back({&c, t, origin + dir * t, n});
    }
    // Stable, so hits at equal distance stay in world order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<std::pair<const Collider*, float>> NaiveWorld::OverlapSphere(const Vec3& center, float radius,
                                                                         int layerMask,
                                                                         bool hitTriggers) const {
    std::vector<std::pair<const Collider*, float>> out;
    const WorldShape probe = physics::MakeSphere(center, radius);
    for (const Known& k : known) {
        const Collider& c = *k.collider;
        if (!(layerMask & (1 << (c.node().layer() & 31)))) continue;
        if (c.isTrigger && !hitTriggers) continue;
        // Adds each collider that passes the filters, however far away. The second value is the
        // gap to the sphere, negative on overlap, and the caller decides what counts as
        // overlapping.
        out.push_back({&c, physics::ShapeContact(probe, c.ComputeShape()).separation});
    }
    return out;
}

// Returns the result of the slide without moving the controller.
Vec3 NaiveWorld::ControllerMove(const CharacterController& cc, const Vec3& motion) const {
    std::vector<WorldShape> movers{cc.ComputeShape()};
    std::vector<WorldShape> shapes;
    std::vector<bool> bodies;
    const int own = BodyOf(cc);
    const int layer = cc.node().layer();
    for (const Known& k : known) {
        const Collider& c = *k.collider;
        if (&c == &cc || c.isTrigger || !LayersMeet(layer, c.node().layer())) continue;
        const int body = BodyOf(c);
        // Colliders of the controller's own body must not block it.
        if (own != 0 && body == own) continue;
        shapes.push_back(c.ComputeShape());
        bodies.push_back(body != 0);
    }
    std::vector<physics::SlideObstacle> obstacles;
    // Pointers are taken in a second pass, once shapes has its final size; growing the vector
    // could move its elements and leave earlier pointers dangling.
    for (size_t i = 0; i < shapes.size(); ++i) obstacles.push_back({&shapes[i], bodies[i]});
    CollisionFlags flags = CollisionFlags::None;
    return physics::SlideAgainst(movers, obstacles, motion, cc.skinWidth, &flags, nullptr, nullptr);
}

// Gives 0 for a collider that is not in the list.
uint32_t NaiveWorld::SerialOf(const Collider* c) const {
    for (const Known& k : known)
        if (k.collider == c) return k.serial;
    return 0;
}

}  // namespace engine::testing
