// A frame of 2,000 active nodes with two updating components each, plus 200 running routines.
// Reports nanoseconds per component update and heap allocations per frame in steady state.
// Replacing the global allocator with malloc/free is the point here; GCC cannot see that pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace {
std::atomic<long long> allocations{0};
}

// Counts every allocation made through operator new (containers, coroutine frames, nodes).
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {
class Spinner : public engine::Component {
public:
    void Update() override { angle += 1.5f; }
    float angle = 0;
};

class Mover : public engine::Component {
public:
    void Update() override { offset = offset * 0.99f + 0.01f; }
    float offset = 0;
    engine::Routine Tick() {
        for (;;) {
            co_await engine::NextFrame();
            ++ticks;
        }
    }
    int ticks = 0;
};

void BM_Frame(benchmark::State& state) {
    engine::World::Reset();
    constexpr int kNodes = 2000;
    constexpr int kRoutines = 200;
    std::vector<Mover*> movers;
    for (int i = 0; i < kNodes; ++i) {
        engine::Node* n = engine::Node::Create("n");
        n->AddComponent<Spinner>();
        movers.push_back(n->AddComponent<Mover>());
    }
    for (int i = 0; i < kRoutines; ++i)
        movers[static_cast<size_t>(i)]->StartRoutine(movers[static_cast<size_t>(i)]->Tick());
    auto& world = engine::World::Get();
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60);  // reach steady state

    long long before = allocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60);
        ++frames;
    }
    long long allocs = allocations.load() - before;
    state.counters["ns_per_component_update"] = benchmark::Counter(
        static_cast<double>(frames) * kNodes * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    state.counters["routine_ticks"] = movers[0]->ticks;
    engine::World::Reset();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
