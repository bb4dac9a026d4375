// Component look-ups as the UI layout and the game make them: the exact class among a node's
// components, a base class through a derived one, a class the node does not have, and a walk up
// the parents. The classes live in a named namespace like the game's, so a failed look-up costs
// what it costs there.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace lookup {
class Shape : public engine::Component {};
class Box : public Shape {};
class Label : public engine::Component {};
class Layout : public engine::Component {};
class Sound : public engine::Component {};
class Missing : public engine::Component {};

// A widget-like node: four components, the one looked up last.
engine::Node* MakeWidget(engine::Node* parent) {
    engine::Node* n = engine::Node::Create("w", parent);
    n->AddComponent<Label>();
    n->AddComponent<Sound>();
    n->AddComponent<Box>();
    n->AddComponent<Layout>();
    return n;
}

template <class T>
void BM_GetComponent(benchmark::State& state) {
    engine::World::Reset();
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 64; ++i) nodes.push_back(MakeWidget(nullptr));
    for (auto _ : state) {
        for (engine::Node* n : nodes) benchmark::DoNotOptimize(n->GetComponent<T>());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
    engine::World::Reset();
}
// Exact class, last of four.
BENCHMARK(BM_GetComponent<Layout>)->Name("BM_GetComponent/exact");
// Base class of the third component.
BENCHMARK(BM_GetComponent<Shape>)->Name("BM_GetComponent/base");
// Not there: every component is asked.
BENCHMARK(BM_GetComponent<Missing>)->Name("BM_GetComponent/miss");

// A class that none of the eight parents of a node has: every component of every level is asked,
// as when a widget looks for something up to the root.
void BM_GetComponentInParent(benchmark::State& state) {
    engine::World::Reset();
    engine::Node* at = nullptr;
    for (int depth = 0; depth < 8; ++depth) at = MakeWidget(at);
    engine::Node* leaf = engine::Node::Create("leaf", at);
    for (auto _ : state) benchmark::DoNotOptimize(leaf->GetComponentInParent<Missing>());
    engine::World::Reset();
}
BENCHMARK(BM_GetComponentInParent)->Name("BM_GetComponentInParent/miss8");
}  // namespace lookup
