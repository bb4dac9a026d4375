/*
 * Times one match frame in the engine's own world. Setup resets the world, sets the layer pairs
 * and turns the scene's descriptions into nodes with colliders, each with a counter pointing at
 * one local total. Every timed frame then moves the fighters, moves or relaunches the weapons,
 * casts the wall probes and steps the world. The event and ray totals, divided by frames, are
 * reported beside the time so that the work done can be compared with the Bullet peers.
 */
#include <benchmark/benchmark.h>

#include "MatchScene.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {
using namespace engine;

constexpr int kFighterLayer = 8, kWallLayer = 9, kItemLayer = 11, kWeaponLayer = 12, kTriggerLayer = 13,
              kBodyLayer = 14;

// Counts enter events once per pair, as the Bullet peers count them: each side of a pair hears the
// enter, and the side whose node comes first in memory counts it. Every node with a collider has one.
class EventCounter : public Component {
public:
    // Dereferenced without a check, so it has to be set before the first step that can raise an
    // event, and the target has to outlive the node's last event.
    int* count = nullptr;
    void OnTriggerEnter(Collider& other) override { Count(other.node()); }
    void OnCollisionEnter(const Collision& c) override { Count(*c.node()); }

private:
    void Count(const Node& other) {
        // The address test is true on just one side of a pair, so two callbacks add one. A node
        // without a counter would lose the pairs in which it has the lower address.
        if (&node() < &other) ++*count;
    }
};

void BM_OurWorld(benchmark::State& state) {
    // Benchmark may call this function several times with different iteration counts, so each call
    // starts from an empty world and builds the scene again.
    World::Reset();
    const bench::MatchScene scene;
    using S = bench::MatchScene;
    // With argument 1, the game's layer filter, the same one the Bullet side sets with its group
    // masks: fighters meet walls, fighters, gems and triggers; weapons meet walls and the fighters'
    // body volumes; nothing else meets anything (gems, triggers, walls and bodies never touch their
    // own kind). With 0, every layer meets every other but fighters and weapons (weapons hit the
    // fighter's body volume), which shows the cost of the pairs the filter saves.
    const bool gameFilter = state.range(0) == 1;
    const int layers[] = {kFighterLayer, kWallLayer, kItemLayer, kWeaponLayer, kTriggerLayer, kBodyLayer};
    auto meets = [gameFilter](int a, int b) {
        // Tests the pair in both orders, so meets(a, b) equals meets(b, a) and the loops below set
        // the same value whichever order comes last.
        auto is = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
        if (!gameFilter) return !is(kFighterLayer, kWeaponLayer);
        return is(kFighterLayer, kWallLayer) || is(kFighterLayer, kFighterLayer) ||
               is(kFighterLayer, kItemLayer) || is(kFighterLayer, kTriggerLayer) ||
               is(kWeaponLayer, kWallLayer) || is(kWeaponLayer, kBodyLayer);
    };
    // Writes every pair explicitly, on as well as off, so nothing left by a run with the other
    // argument carries over.
    for (int a : layers)
        for (int b : layers) Physics::IgnoreLayerCollision(a, b, !meets(a, b));
    int events = 0;
    for (const auto& w : scene.walls) {
        Node* n = Node::Create("Wall");
        n->SetLayer(kWallLayer);
        n->SetTag("WeaponWall");
        n->SetPosition(w.center);
        n->SetEulerAngles({0, w.yaw, 0});
        // The scene's full size goes in unhalved, while the Bullet peer passes half extents for
        // the same wall.
        n->AddComponent<BoxCollider>()->size = w.size;
        n->AddComponent<EventCounter>()->count = &events;
    }
    std::vector<CharacterController*> fighters;
    for (const auto& f : scene.fighters) {
        Node* n = Node::Create("Fighter");
        n->SetLayer(kFighterLayer);
        n->SetPosition(f.start);
        auto* cc = n->AddComponent<CharacterController>();
        cc->radius = S::kFighterRadius;
        cc->height = S::kFighterHeight;
        // The node sits at the fighter's feet, so a centre 1 up makes the capsule of height 2 span
        // 0 to 2 above it.
        cc->center = {0, 1, 0};
        n->AddComponent<EventCounter>()->count = &events;
        // The body volume is a child with a layer of its own, so weapons can meet it while
        // ignoring the controller. It follows the parent, and needs its own counter because it is
        // a separate node.
        Node* body = n->CreateChild("Model");
        body->SetLayer(kBodyLayer);
        auto* capsule = body->AddComponent<CapsuleCollider>();
        capsule->isTrigger = true;
        capsule->center = {0, 1, 0};
        capsule->radius = S::kFighterRadius;
        capsule->height = S::kFighterHeight;
        body->AddComponent<EventCounter>()->count = &events;
        fighters.push_back(cc);
    }
    std::vector<Node*> weapons;
    for (int i = 0; i < S::kWeapons; ++i) {
        Node* n = Node::Create("Weapon");
        n->SetLayer(kWeaponLayer);
        n->AddComponent<SphereCollider>()->radius = S::kWeaponRadius;
        n->AddComponent<Rigidbody>()->isKinematic = true;
        n->AddComponent<EventCounter>()->count = &events;
        n->SetPosition(scene.fighters[static_cast<size_t>(scene.Thrower(i, 0))].start + glm::vec3(0, 1, 0));
        weapons.push_back(n);
    }
    for (const auto& g : scene.gems) {
        Node* n = Node::Create("Gem");
        n->SetLayer(kItemLayer);
        n->SetPosition(g.center);
        auto* s = n->AddComponent<SphereCollider>();
        s->radius = g.size.x;
        s->isTrigger = true;
        n->AddComponent<EventCounter>()->count = &events;
    }
    for (const auto& t : scene.triggers) {
        Node* n = Node::Create("Trigger");
        n->SetLayer(kTriggerLayer);
        n->SetPosition(t.center);
        auto* b = n->AddComponent<BoxCollider>();
        b->size = t.size;
        b->isTrigger = true;
        n->AddComponent<EventCounter>()->count = &events;
    }
    const int wallMask = 1 << kWallLayer;
    const int life = static_cast<int>(S::kWeaponLife / S::kDt);
    int frame = 0, rayHits = 0;
    // One step outside the timed loop, so the first pass over the freshly built scene is not
    // measured.
    World::Get().Step(S::kDt);
    for (auto _ : state) {
        // Frame 0 was used for the weapons' starting places, so the script goes on from 1, and
        // after the loop this equals the number of timed frames.
        ++frame;
        for (int i = 0; i < S::kFighters; ++i)
            fighters[static_cast<size_t>(i)]->Move(scene.Heading(i, frame) * (S::kWalkSpeed * S::kDt));
        // Runs after the fighters' moves, so a relaunched weapon starts from where its thrower
        // stands in this frame. The launch test uses the same sum as Thrower and WeaponDir, so
        // place and direction change together. In other frames a weapon advances 20 / 60, about
        // 0.33 units.
        for (int w = 0; w < S::kWeapons; ++w) {
            Node* n = weapons[static_cast<size_t>(w)];
            if ((frame + w) % life == 0)
                n->SetPosition(fighters[static_cast<size_t>(scene.Thrower(w, frame))]->node().position() +
                               glm::vec3(0, 1, 0));
            else
                n->SetPosition(n->position() + scene.WeaponDir(w, frame) * (S::kWeaponSpeed * S::kDt));
        }
        for (int i = 0; i < S::kFighters; ++i) {
            const glm::vec3 from = fighters[static_cast<size_t>(i)]->node().position() + glm::vec3(0, 1, 0);
            const glm::vec3 ahead = scene.Heading(i, frame);
            // Adds the perpendicular of equal length, which turns the probe 45 degrees: ahead (0,
            // 0, 1) gives about (0.71, 0, 0.71). The sum of two perpendicular unit vectors is
            // never zero, so normalizing is well defined.
            const glm::vec3 side = glm::normalize(ahead + glm::vec3(ahead.z, 0, -ahead.x));
            RaycastHit hit;
            rayHits += Physics::Raycast(from, ahead, S::kProbe, wallMask, hit);
            rayHits += Physics::Raycast(from, side, S::kProbe, wallMask, hit);
        }
        World::Get().Step(S::kDt);
    }
    state.counters["events/frame"] = static_cast<double>(events) / frame;
    state.counters["rayHits/frame"] = static_cast<double>(rayHits) / frame;
    // The counters point at the local total, so the world is reset before this function returns.
    // The layer pairs are then switched back on separately, so that the filter does not reach
    // later benchmarks.
    World::Reset();
    for (int a : layers)
        for (int b : layers) Physics::IgnoreLayerCollision(a, b, false);
}
// The function and argument names form the prefixes that main looks up, so renaming either drops
// the result from its summary. The repetitions are what produce the median it prefers.
BENCHMARK(BM_OurWorld)
    ->ArgName("gameFilter")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5);
}  // namespace
