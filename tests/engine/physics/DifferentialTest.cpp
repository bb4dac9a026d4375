// The real world against the all-pairs world of NaiveWorld, over random scenes that settle, wake,
// change layers, change parents, come and go: every step's enter events and every query's hits
// must agree, and Validate must find every invariant holding throughout.
#include <cstdio>
#include <random>
#include <sstream>

#include "NaiveWorld.h"
#include "PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::testing {
namespace {

// Hears every enter, as the naive world says receivers should.
class Heard : public Component {
public:
    // Make points this at the fixture's heard list, which is emptied between steps but stays at
    // the same address.
    std::vector<HeardEnter>* log = nullptr;
    void OnTriggerEnter(Collider& other) override { log->push_back({&node(), &other, true}); }
    void OnCollisionEnter(const Collision& c) override {
        // The values are copied out here because the comparison runs after the step is over. Just
        // the first contact is kept, and that is all CompareEvents looks at.
        log->push_back({&node(), c.collider.get(), false, c.GetContact(0).normal, c.GetContact(0).point,
                        c.relativeVelocity});
    }
};

std::string Describe(const Vec3& v) {
    // snprintf cuts off what does not fit, so a huge coordinate shortens the message instead of
    // overrunning the buffer.
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.4f, %.4f, %.4f)", v.x, v.y, v.z);
    return buf;
}

// Both worlds work on the same nodes: the fixture builds and changes one scene, asks each world
// for its answer and compares. A single seeded generator feeds every random choice, so a seed
// names a whole scene with its history. Adding, removing or reordering a draw changes everything
// that follows it in that seed. The compare methods return an empty string when the worlds agree
// and a description of the first difference otherwise.
class DifferentialTest : public PhysicsTest {
protected:
    static constexpr int kFirstLayer = 8, kLayers = 5;
    static constexpr float kDt = 1.0f / 60;

    // One entry per collider, so a node with two colliders has two entries. The pointers are
    // borrowed from the world, and the list must be emptied whenever the world is reset.
    struct Thing {
        Node* node;
        Collider* collider;
        bool wall = false;  // stands still for long stretches, moved now and then
        int restUntil = 0;  // a mover rests (and settles) until this step
        Vec3 velocity{0};   // a mover's drift per step
    };

    std::mt19937 rng;
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    // Gives 0 to n - 1, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool Chance(float p) { return Uniform(0, 1) < p; }
    int RandomLayer() { return kFirstLayer + Pick(kLayers); }
    // One mask in five takes every layer. The others take each of the five layers with even odds,
    // so now and then a mask is 0 and the query must find nothing.
    int RandomMask() {
        if (Chance(0.2f)) return ~0;
        int mask = 0;
        for (int l = 0; l < kLayers; ++l)
            if (Chance(0.5f)) mask |= 1 << (kFirstLayer + l);
        return mask;
    }
    Vec3 RandomPoint(float y0 = 0, float y1 = 2) { return {Uniform(-9, 9), Uniform(y0, y1), Uniform(-9, 9)}; }

    Node* Make(const std::string& name, Node* parent = nullptr) {
        Node* n = parent ? parent->CreateChild(name) : Node::Create(name);
        // Every node gets a receiver, even the cart, which has no collider of its own but carries
        // the body of its children.
        n->AddComponent<Heard>()->log = &heard;
        return n;
    }
    // The order of calls matters: Change picks walls by their index in things.
    template <class T>
    T* Add(Node* n, bool wall) {
        T* c = n->AddComponent<T>();
        things.push_back({n, c, wall});
        return c;
    }

    void BuildScene() {
        // Starting b at a includes each layer paired with itself, 15 pairs in all. Each is set to
        // ignored or not ignored, so no choice from the seed before survives.
        for (int a = 0; a < kLayers; ++a)
            for (int b = a; b < kLayers; ++b)
                Physics::IgnoreLayerCollision(kFirstLayer + a, kFirstLayer + b, Chance(0.25f));
        Node* floor = Make("Floor");
        // Half the thickness of 1 below zero puts the floor's top at y = 0.
        floor->SetPosition({0, -0.5f, 0});
        floor->SetLayer(RandomLayer());
        Add<BoxCollider>(floor, true)->size = {40, 1, 40};
        // The walls must directly follow the floor, so that they fill entries 1 to 12 of things.
        for (int i = 0; i < 12; ++i) {
            Node* n = Make("Wall" + std::to_string(i));
            n->SetPosition(RandomPoint(0.5f, 1.5f));
            n->SetEulerAngles({0, Uniform(0, 360), 0});
            n->SetLayer(RandomLayer());
            Add<BoxCollider>(n, true)->size = {Uniform(0.3f, 4), Uniform(0.5f, 2), Uniform(0.3f, 2)};
        }
        for (int i = 0; i < 10; ++i) {
            Node* n = Make("Ball" + std::to_string(i));
            n->SetPosition(RandomPoint(0.2f, 1.8f));
            n->SetLayer(RandomLayer());
            auto* s = Add<SphereCollider>(n, false);
            s->radius = Uniform(0.2f, 0.8f);
            s->isTrigger = Chance(0.4f);
        }
        for (int i = 0; i < 4; ++i) {
            Node* n = Make("Capsule" + std::to_string(i));
            n->SetPosition(RandomPoint(0.5f, 1.5f));
            n->SetLayer(RandomLayer());
            auto* c = Add<CapsuleCollider>(n, false);
            c->radius = Uniform(0.2f, 0.6f);
            c->height = Uniform(1, 2);
            c->isTrigger = Chance(0.3f);
        }
        for (int i = 0; i < 2; ++i) {
            Node* n = Make("Fighter" + std::to_string(i));
            n->SetPosition(RandomPoint(0, 0));
            n->SetLayer(RandomLayer());
            auto* cc = Add<CharacterController>(n, false);
            cc->radius = 0.4f;
            cc->height = 1.8f;
            // Half the height, so that the fighter's feet are at its node's origin.
            cc->center = {0, 0.9f, 0};
            fighters.push_back(cc);
            // The model is a trigger a little larger than the controller and a child of its node,
            // so each walk of the fighter also moves a second collider, usually on another layer.
            Node* model = Make("Model" + std::to_string(i), n);
            model->SetLayer(RandomLayer());
            auto* body = Add<CapsuleCollider>(model, false);
            body->isTrigger = true;
            body->radius = 0.45f;
            body->height = 1.9f;
            body->center = {0, 0.95f, 0};
        }
        // A kinematic cart carrying two colliders, and a ball that rolls on its own.
        cart = Make("Cart");
        cart->SetPosition(RandomPoint(0.5f, 0.5f));
        // The cart moves only when Change places it; its deck and post follow as children.
        cart->AddComponent<Rigidbody>()->isKinematic = true;
        Node* deck = Make("Deck", cart);
        deck->SetLayer(RandomLayer());
        Add<BoxCollider>(deck, false)->size = {2, 0.5f, 1};
        Node* post = Make("Post", cart);
        post->SetLocalPosition({0.8f, 0.8f, 0});
        post->SetLayer(RandomLayer());
        Add<SphereCollider>(post, false)->radius = 0.3f;
        // One node with two colliders: a change of the node is a change of both.
        totem = Make("Totem");
        totem->SetPosition(RandomPoint(0.6f, 0.6f));
        totem->SetLayer(RandomLayer());
        Add<BoxCollider>(totem, false)->size = {0.6f, 1.2f, 0.6f};
        auto* aura = Add<SphereCollider>(totem, false);
        aura->radius = 1.2f;
        aura->isTrigger = true;
        // Hops on and off the cart: the same place, another body.
        rider = Make("Rider");
        rider->SetLayer(RandomLayer());
        Add<SphereCollider>(rider, false)->radius = 0.3f;
        roller = Make("Roller");
        roller->SetPosition(RandomPoint(0.6f, 0.6f));
        roller->SetLayer(RandomLayer());
        Add<SphereCollider>(roller, false)->radius = 0.4f;
        // This is the one body here that the simulation itself moves, so its pose changes during
        // the step and not just between steps.
        rollerBody = roller->AddComponent<Rigidbody>();
        rollerBody->drag = 0.5f;
    }

    // One step's worth of changes, each as a player or a designer might make it.
    void Change(int step) {
        for (Thing& t : things) {
            // Walls have their own, rarer change further down, and colliders that are switched off
            // stay where they are.
            if (t.wall || !t.collider->enabled() || !t.node->activeInHierarchy()) continue;
            // These are moved elsewhere: the controllers by MoveFighters, the roller by its body,
            // and the rider along with the cart below.
            if (dynamic_cast<CharacterController*>(t.collider) || t.node == roller || t.node == rider)
                continue;
            // The totem has two entries; moving it for its box alone keeps it to one move per
            // step.
            if (t.node == totem && t.collider != totem->GetComponent<BoxCollider>()) continue;
            // Whatever rides on the cart should move with it, and a position of its own would
            // shift it about on the deck.
            if (t.node->parent() && t.node->parent() == cart) continue;
            if (step < t.restUntil) continue;
            if (Chance(0.03f)) {
                // The rest lasts 5 to 44 steps: with step 10 and a pick of 7 it ends at step 22.
                t.restUntil = step + 5 + Pick(40);  // rests long enough to settle
                continue;
            }
            if (Chance(0.04f)) {
                t.node->SetPosition(RandomPoint(0.2f, 1.8f));  // thrown back across the arena
            } else {
                // A drift is kept until it is drawn again, about every tenth move, so movers
                // follow straight paths for a while. It starts at zero, so a mover stands still
                // until its first draw.
                if (Chance(0.1f))
                    t.velocity = {Uniform(-0.3f, 0.3f), Uniform(-0.02f, 0.02f), Uniform(-0.3f, 0.3f)};
                Vec3 p = t.node->position() + t.velocity;
                p = glm::clamp(p, Vec3(-10, 0, -10), Vec3(10, 2, 10));
                t.node->SetPosition(p);
            }
        }
        Observe();
        if (Chance(0.05f)) {
            // A wall that settled long ago is moved or turned.
            Thing& w = things[static_cast<size_t>(Pick(static_cast<int>(things.size())))];
            // The draw is over all 37 entries and 12 of them are movable walls, so a wall changes
            // in about 1.6 percent of steps, some five times per seed. That leaves long stretches
            // for it to settle.
            if (w.wall && w.node->name() != "Floor") {
                if (Chance(0.5f))
                    w.node->SetPosition(w.node->position() + Vec3(Uniform(-1, 1), 0, Uniform(-1, 1)));
                else
                    w.node->SetEulerAngles({0, Uniform(0, 360), 0});
            }
        }
        if (Chance(0.2f)) {
            // Any collider, settled or not, moves to another layer; a ray along its new layer
            // looks for it at once.
            Thing& t = things[static_cast<size_t>(Pick(static_cast<int>(things.size())))];
            // The layer belongs to the node, so on the totem both colliders change layer, though
            // just the one drawn is remembered for the ray.
            t.node->SetLayer(RandomLayer());
            relayered = t.collider;
        }
        if (Chance(0.05f)) {
            // A loose collider gets a new parent (a wall, the cart, a fighter) or loses its parent.
            Thing& t = things[static_cast<size_t>(Pick(static_cast<int>(things.size())))];
            // Controllers stay unparented, models stay with their fighter and the floor stays put.
            // The rfind from position 0 is a test for names that begin with Model.
            const bool loose = dynamic_cast<CharacterController*>(t.collider) == nullptr && t.node != cart &&
                               t.node->name().rfind("Model", 0) != 0 && t.node->name() != "Floor";
            if (loose) {
                Node* to = nullptr;
                switch (Pick(4)) {
                    case 0:
                        to = cart;
                        break;
                    case 1:
                        to = fighters[static_cast<size_t>(Pick(2))]->node().parent() ? nullptr
                                                                                     : &fighters[0]->node();
                        break;
                    case 2:
                        // Entry 0 is the floor, so 1 + Pick(12) lands on one of the twelve walls.
                        to = things[static_cast<size_t>(1 + Pick(12))].node;
                        break;
                    default:
                        break;
                }
                // A wall may have drawn itself as its new parent, which is passed over. Most
                // changes of parent keep the world pose, so the collider changes body without
                // moving; the others make it jump as well.
                if (to != t.node) t.node->SetParent(to, Chance(0.7f));
            }
            Observe();
        }
        if (Chance(0.08f)) {
            // A collider is switched off or on, or a whole node goes inactive or comes back.
            Thing& t = things[static_cast<size_t>(Pick(static_cast<int>(things.size())))];
            // Switching the collider leaves the node's other collider alone, while deactivating
            // the node takes its children out too. The entry stays in things, so a later draw can
            // bring it back.
            if (Chance(0.5f))
                t.collider->SetEnabled(!t.collider->enabled());
            else
                t.node->SetActive(!t.node->activeSelf());
            Observe();
        }
        if (Chance(0.03f)) {
            Thing& t = things[static_cast<size_t>(Pick(static_cast<int>(things.size())))];
            if (!dynamic_cast<CharacterController*>(t.collider))
                t.collider->isTrigger = !t.collider->isTrigger;
        }
        if (Chance(0.02f)) {
            // Both draws may give the same layer, which then starts or stops meeting itself.
            const int a = RandomLayer(), b = RandomLayer();
            Physics::IgnoreLayerCollision(a, b, !Physics::GetIgnoreLayerCollision(a, b));
        }
        // The cart drives and turns, or waits; the rider climbs on, rides along, gets off where it
        // is; the roller gets a kick now and then.
        if (Chance(0.5f))
            cart->SetPosition(
                glm::clamp(cart->position() + Vec3(Uniform(-0.2f, 0.2f), 0, Uniform(-0.2f, 0.2f)),
                           Vec3(-9, 0.5f, -9), Vec3(9, 0.5f, 9)));
        if (Chance(0.1f)) cart->SetEulerAngles({0, Uniform(0, 360), 0});
        // A rider on the cart always gets off. Otherwise it either becomes the cart's child where
        // it is, or is set on the deck without becoming one. The height of 0.55 is the deck's half
        // height of 0.25 plus the rider's first radius of 0.3, so it just touches the top.
        if (Chance(0.15f) && rider->activeInHierarchy()) {
            if (rider->parent() == cart)
                rider->SetParent(nullptr, true);
            else if (Chance(0.5f))
                rider->SetParent(cart, true);
            else
                rider->SetPosition(cart->TransformPoint({Uniform(-0.8f, 0.8f), 0.55f, 0}));
            Observe();
        }
        if (Chance(0.1f))
            rollerBody->AddForce({Uniform(-6, 6), 0, Uniform(-6, 6)}, ForceMode::VelocityChange);
        // The roller can coast out of the arena, where it would meet nothing more, so it is
        // brought back.
        if (glm::length(roller->position()) > 14) roller->SetPosition(RandomPoint(0.6f, 0.6f));
    }

    // Fighters walk; each move must end where the all-pairs slide says.
    std::string MoveFighters() {
        // The fighters go one after the other, so the second meets the first at its new place, in
        // both worlds alike.
        for (CharacterController* cc : fighters) {
            if (!cc->isActiveAndEnabled()) continue;
            const Vec3 motion(Uniform(-0.3f, 0.3f), 0, Uniform(-0.3f, 0.3f));
            // The expected move has to be worked out before Move, which changes the position it
            // starts from.
            const Vec3 expected = naive.ControllerMove(*cc, motion);
            const Vec3 before = cc->node().position();
            cc->Move(motion);
            const Vec3 moved = cc->node().position() - before;
            if (glm::length(moved - expected) > 1e-3f)
                return cc->node().name() + " moved " + Describe(moved) + ", the all-pairs slide says " +
                       Describe(expected);
            // Bringing a stray fighter back comes after the comparison, so the jump is not taken
            // for part of the move.
            if (glm::length(cc->node().position()) > 14) cc->node().SetPosition(RandomPoint(0, 0));
        }
        return "";
    }

    // Distances along a ray agree up to rounding of the shapes, which a grazing ray magnifies.
    static float Tolerance(float distance) { return 2e-4f * std::max(1.0f, distance); }

    // Asks the same ray of both worlds, first for the nearest hit and then for all of them. The
    // direction need not have unit length, as both get the same vector.
    std::string CompareRay(const Vec3& origin, const Vec3& dir, float reach, int mask, bool triggers) {
        std::ostringstream where;
        where << "ray from " << Describe(origin) << " along " << Describe(dir) << " reach " << reach
              << " mask " << std::hex << mask << std::dec << (triggers ? " with triggers: " : ": ");
        const auto expected = naive.RaycastAll(origin, dir, reach, mask, triggers);
        const QueryTriggerInteraction q =
            triggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
        RaycastHit hit;
        const bool found = Physics::Raycast(origin, dir, reach, mask, hit, q);
        if (found != !expected.empty())
            return where.str() + (found ? "hit " + hit.collider->node().Path() + " where nothing is"
                                        : "missed " + expected[0].collider->node().Path());
        if (found) {
            // Two hits at the same distance up to rounding may come either way.
            const bool same = hit.collider == expected[0].collider ||
                              (expected.size() > 1 &&
                               expected[1].distance - expected[0].distance < Tolerance(expected[0].distance));
            // A tie excuses the choice of collider but not the distance. At distance 10 the
            // tolerance is 0.002, so with hits at 10 and 10.001 either may be named, yet the
            // reported distance must still be within 0.002 of 10.
            if (!same || std::abs(hit.distance - expected[0].distance) > Tolerance(expected[0].distance))
                return where.str() + "hit " + hit.collider->node().Path() + " at " +
                       std::to_string(hit.distance) + ", nearest is " + expected[0].collider->node().Path() +
                       " at " + std::to_string(expected[0].distance);
        }
        // The hits are looked up by collider, so the order of this list is not compared.
        const auto all = Physics::RaycastAll(origin, dir, reach, mask, q);
        for (const auto& e : expected) {
            auto it = std::find_if(all.begin(), all.end(),
                                   [&](const RaycastHit& h) { return h.collider == e.collider; });
            if (it == all.end()) {
                std::string s;
                for (auto& h : all) s += h.collider->node().Path() + "@" + std::to_string(h.distance) + " ";
                s += " | expected: ";
                for (auto& h : expected)
                    s += h.collider->node().Path() + "@" + std::to_string(h.distance) + " ";
                return where.str() + "all hits miss " + e.collider->node().Path() + " got " + s;
            }
            if (std::abs(it->distance - e.distance) > Tolerance(e.distance))
                return where.str() + "all hits: wrong distance to " + e.collider->node().Path();
        }
        // Every expected collider was found above, so a different count can only mean a repeated
        // or an extra one.
        if (all.size() != expected.size())
            return where.str() + "all hits list a collider more than once or one not met";
        return "";
    }

    std::string CompareQueries() {
        for (int i = 0; i < 8; ++i) {
            Vec3 origin = RandomPoint(-1, 4);
            Vec3 dir;
            // If a collider changed layer in this step, the first ray looks on that layer alone
            // and includes triggers. A world that still filed the collider under its old layer
            // would miss it.
            if (i == 0 && relayered && relayered->isActiveAndEnabled()) {
                // Along the layer it was just given, straight at it.
                const std::string r = CompareRay(origin, relayered->ComputeShape().Center3() - origin, 40,
                                                 1 << relayered->node().layer(), true);
                if (!r.empty()) return r;
                continue;
            }
            // Aiming at a collider's center makes hits frequent; the last four rays go in free
            // directions, mostly downward. The target may be switched off, in which case neither
            // world may report it.
            if (i < 4) {
                const Thing& t = things[static_cast<size_t>(Pick(static_cast<int>(things.size())))];
                dir = t.collider->ComputeShape().Center3() - origin;
            } else {
                dir = {Uniform(-1, 1), Uniform(-0.6f, 0.2f), Uniform(-1, 1)};
            }
            const float reach = Chance(0.3f) ? Physics::Infinity : Uniform(0.5f, 25);
            const std::string r = CompareRay(origin, dir, reach, RandomMask(), Chance(0.5f));
            if (!r.empty()) return r;
        }
        for (int i = 0; i < 3; ++i) {
            const Vec3 center = RandomPoint(-0.5f, 2.5f);
            const float radius = Uniform(0.2f, 3);
            const int mask = RandomMask();
            const bool triggers = Chance(0.5f);
            const auto found = Physics::OverlapSphere(
                center, radius, mask,
                triggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore);
            uint32_t last = 0;
            for (const Collider* c : found) {
                const uint32_t serial = naive.SerialOf(c);
                // Serials must rise strictly, so this catches a collider listed twice as well as a
                // wrong order. Starting last at 0 means that a serial of 0 would fail too.
                if (serial <= last) return "overlap: not in world order at " + c->node().Path();
                last = serial;
            }
            // The naive list also holds colliders that are apart, with their separation. Being
            // listed has to match a negative separation, except within 1e-4 of touching, where
            // rounding may decide: 0.00005 passes either way, 0.01 must not be listed.
            for (const auto& [c, separation] : naive.OverlapSphere(center, radius, mask, triggers)) {
                const bool listed = std::find(found.begin(), found.end(), c) != found.end();
                if (listed != (separation < 0) && std::abs(separation) > 1e-4f)
                    return "overlap at " + Describe(center) + " r " + std::to_string(radius) + ": " +
                           c->node().Path() + (listed ? " listed but apart" : " overlaps but is not listed");
            }
            // The loop above sees just the colliders the naive world knows. The found list has no
            // repeats by now, so if it is the longer one, it holds a collider the naive world does
            // not have.
            if (found.size() > naive.OverlapSphere(center, radius, mask, triggers).size())
                return "overlap lists a collider that is not in the world";
        }
        return "";
    }

    // The shape values change only right before a step: a query made in between is allowed to
    // look for the collider where its last pose put it (see docs/physics.md).
    void ChangeShapes() {
        if (!Chance(0.06f)) return;
        Thing& t = things[static_cast<size_t>(Pick(static_cast<int>(things.size())))];
        // Spheres get a new radius and boxes a new width. The floor keeps its size and, like
        // capsules and controllers, gets a new center height instead.
        if (auto* s = dynamic_cast<SphereCollider*>(t.collider))
            s->radius = Uniform(0.2f, 1);
        else if (auto* b = dynamic_cast<BoxCollider*>(t.collider); b && t.node->name() != "Floor")
            b->size.x = Uniform(0.3f, 4);
        else
            t.collider->center = {0, Uniform(0, 0.5f), 0};
    }

    static std::string DescribeHeard(const HeardEnter& h) {
        return h.receiver->Path() + (h.trigger ? " <- " : " <= ") + h.other->node().Path() +
               (h.trigger ? "" : " normal " + Describe(h.normal) + " point " + Describe(h.point));
    }

    // A sweep that meets a corner square on may pick either face: when the shapes the real world
    // holds differ from freshly computed ones by rounding, the contact may differ as much. True
    // when moving the meeting's start points by rounding alone gives the contact heard.
    static bool RoundingTurns(const HeardEnter& expected, const HeardEnter& heard) {
        // Without a recorded meeting there is nothing to replay, so the difference stands.
        if (!expected.meeting) return false;
        for (int k = 0; k < 81; ++k) {
            // Each try starts from a fresh copy, so the shifts do not add up.
            Meeting m = *expected.meeting;
            // The base 3 digits of k give -1, 0 or 1 for four shifts, x and z of each shape, and
            // 81 is 3 to the fourth. k = 0 makes them all -1, and k = 40 leaves both shapes where
            // they are.
            const int steps[4] = {k % 3 - 1, k / 3 % 3 - 1, k / 9 % 3 - 1, k / 27 % 3 - 1};
            auto nudge = [](physics::WorldShape& s, int dx, int dz) {
                // The shift grows with the coordinates, as float rounding does: 4e-6 near the
                // origin, 3.6e-5 at a coordinate of 9.
                const float e = 4e-6f * std::max({1.0f, std::abs(s.center.x), std::abs(s.center.y)});
                s = physics::Translated(s, Vec3(dx * e, 0, dz * e));
            };
            nudge(m.selfStep, steps[0], steps[1]);
            nudge(m.otherStep, steps[2], steps[3]);
            physics::Contact c;
            // The replayed normal is turned by the sign to the receiver's side before it is
            // compared with the one heard.
            if (m.Contact(c) && glm::length(c.normal * expected.sign - heard.normal) < 1e-3f &&
                glm::length(c.point - heard.point) < 1e-3f)
                return true;
        }
        return false;
    }

    std::string CompareEvents(const std::vector<HeardEnter>& expected) {
        // Events are matched by index, so the order counts as much as the content. Running to the
        // longer length turns a leftover on either side into an error.
        for (size_t i = 0; i < std::max(expected.size(), heard.size()); ++i) {
            if (i >= heard.size()) return "missing enter " + DescribeHeard(expected[i]);
            if (i >= expected.size()) return "enter where none should be: " + DescribeHeard(heard[i]);
            const HeardEnter& e = expected[i];
            const HeardEnter& h = heard[i];
            // For a trigger, receiver, other and kind are enough. The velocity has a wide margin
            // because it is a distance divided by the step: 0.05 at 1/60 s is a difference of less
            // than 0.001 in position.
            const bool same = e.receiver == h.receiver && e.other == h.other && e.trigger == h.trigger &&
                              (e.trigger || (glm::length(e.normal - h.normal) < 1e-3f &&
                                             glm::length(e.point - h.point) < 1e-3f &&
                                             glm::length(e.relativeVelocity - h.relativeVelocity) < 0.05f));
            // Rounding can excuse a different contact but never a different receiver, collider or
            // kind, and the 81 replays run only after a mismatch.
            if (!same && !(e.receiver == h.receiver && e.other == h.other && e.trigger == h.trigger &&
                           RoundingTurns(e, h)))
                return "enter " + std::to_string(i) + ": heard " + DescribeHeard(h) + ", expected " +
                       DescribeHeard(e);
        }
        return "";
    }

    // Called once the scene is built and then between the stages of Change, so the naive world
    // sees states in between and not just the last one before the step.
    void Observe() { naive.Observe(); }

    std::vector<HeardEnter> heard;
    std::vector<Thing> things;
    std::vector<CharacterController*> fighters;
    Node* cart = nullptr;
    Node* roller = nullptr;
    Node* totem = nullptr;
    Node* rider = nullptr;
    Rigidbody* rollerBody = nullptr;
    const Collider* relayered = nullptr;
    NaiveWorld naive;
};

TEST_F(DifferentialTest, RealWorldAgreesWithAllPairsWorldOverRandomScenes) {
    // A step must happen only where Simulate is called below, between the naive world's two calls;
    // a step at any other time would go unmatched.
    Physics::autoSimulation = false;
    PhysicsWorld& world = PhysicsWorld::Get();
    int enters = 0, settledRays = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The reset comes first and the lists are emptied before BuildScene fills them again,
        // since their pointers belong to the old world. Seeding just before the build makes each
        // seed independent of the ones before it.
        World::Reset();
        things.clear();
        fighters.clear();
        heard.clear();
        naive = NaiveWorld();
        rng.seed(seed);
        BuildScene();
        Observe();
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            // Cleared in each step, so that the aimed ray tests a layer change made in this very
            // step.
            relayered = nullptr;
            Change(step);
            // A difference ends the whole test, because later steps would build on it and report
            // errors that merely follow from it.
            ASSERT_EQ(MoveFighters(), "");
            ASSERT_EQ(world.Validate(), "") << "after the changes";
            ASSERT_EQ(CompareQueries(), "");
            if (relayered) ++settledRays;
            ChangeShapes();
            // Validating again here separates trouble caused by queries or new shapes from trouble
            // caused by the step itself.
            ASSERT_EQ(world.Validate(), "") << "after the queries";
            // Both lists must cover the same step, so whatever came in before Simulate is dropped.
            heard.clear();
            // The naive world needs a call on each side of Simulate, because the step moves the
            // roller and its path depends on both poses.
            naive.BeginStep();
            Physics::Simulate(kDt);
            const std::vector<HeardEnter> expected = naive.FinishStep(kDt);
            enters += static_cast<int>(expected.size());
            ASSERT_EQ(CompareEvents(expected), "");
            ASSERT_EQ(world.Validate(), "") << "after the step";
        }
    }
    // The scenes really exercise enters and rays after layer changes.
    EXPECT_GT(enters, 1000);
    // With 20 seeds of 300 steps and a layer change in about one step of five, some 1200 are to be
    // expected, so falling below this bound means that the scenes have changed.
    EXPECT_GT(settledRays, 300);
}

}  // namespace
}  // namespace engine::testing
