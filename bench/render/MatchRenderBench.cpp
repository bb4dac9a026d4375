// Frame cost and GL draw calls of two scenes, side by side:
//  - SyntheticMatchFrame: a synthetic scene of primitives built in code to a full match's counts:
//    30 fighters of ten kinds (eight primitives each, with a blob shadow), 100 thrown weapons of
//    four kinds with trails, 50 gems, 40 walls, the floor and the battle-area ring, lit by a sun
//    with a soft shadow map. No game models, effects or UI: it measures the renderer's batching
//    on a known load (the goal is well under 100 calls).
//  - ShowcaseFrame: the showcase scene (content/scenes/showcase.json) as the game shows it: every
//    fighter and NPC model of the catalogues playing its clips, the pooled effects firing, the
//    thrown-weapon looks and the shrinking battle-area ring.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Gfx.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {
// Both scenes advance by the same fixed step each frame, however long the frame really took, so a
// slow machine measures the same motion as a fast one.
constexpr float kDelta = 1.0f / 60;

// Borrowed from main, which owns the window and sets this before a benchmark runs; KeepShot needs
// it.
Window* window = nullptr;
RenderStats syntheticStats, showcaseStats;
// Set once a benchmark has got through its loop. A command-line filter or a failed scene load
// leaves a flag false, and main then prints no line for that scene.
bool syntheticRan = false, showcaseRan = false;

// Each call makes a new material object, so parts meant to share one must be handed the same
// pointer.
std::shared_ptr<Material> Lit(float r, float g, float b) {
    auto m = std::make_shared<Material>();
    m->color = {r, g, b, 1};
    return m;
}

// The scale goes on a child node, which leaves the parent unscaled and free to be moved as a
// whole. The mesh name doubles as the child's name.
void AddPart(Node* parent, const char* mesh, const std::shared_ptr<Material>& m, Vec3 pos, Vec3 scale) {
    Node* n = parent->CreateChild(mesh);
    n->SetLocalPosition(pos);
    n->SetLocalScale(scale);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Find(mesh);
    r->sharedMaterial = m;
}

// Adds to whatever the world holds, so the caller resets it first. The objects are made as roots,
// which is how MoveWeapons later finds the weapons.
void BuildSyntheticScene() {
    Node* camNode = Node::Create("Main Camera");
    camNode->SetTag("MainCamera");
    // As far back as it is high, with a pitch of 45 degrees, the camera looks at the origin, round
    // which the scene is laid out.
    camNode->SetPosition(Vec3(0, 22, -22));
    camNode->SetEulerAngles(Vec3(45, 0, 0));
    camNode->AddComponent<Camera>()->fieldOfView = 50;

    Node* sun = Node::Create("Sun");
    sun->SetEulerAngles(Vec3(50, 30, 0));
    sun->AddComponent<Light>()->shadowDistance = 60;

    Node* floor = Node::Create("Floor");
    // Half the slab's 0.1 thickness below zero, which puts its top face at y = 0, where the
    // fighters stand.
    floor->SetPosition(Vec3(0, -0.05f, 0));
    AddPart(floor, "primitive:box", Lit(0.55f, 0.65f, 0.45f), Vec3(0), Vec3(60, 0.1f, 60));

    auto wall = Lit(0.5f, 0.45f, 0.4f);
    for (int i = 0; i < 40; ++i) {
        Node* w = Node::Create("Wall");
        // An equal share of a full turn in radians: wall 10 gets 1.5708 and stands at about (22,
        // 1, 0). The walls are placed on the circle but not turned to face its centre.
        float a = static_cast<float>(i) / 40 * 6.2832f;
        w->SetPosition(Vec3(std::sin(a) * 22, 1, std::cos(a) * 22));
        AddPart(w, "primitive:box", wall, Vec3(0), Vec3(3, 2, 1));
    }

    auto shadow = Material::Find("blob-shadow");
    for (int i = 0; i < 30; ++i) {
        int kind = i % 10;
        auto skin = Lit(0.9f, 0.75f, 0.6f);
        auto body = Lit(0.2f + kind * 0.07f, 0.3f, 0.8f - kind * 0.05f);
        auto limbs = Lit(0.3f, 0.25f, 0.2f + kind * 0.03f);
        auto weapon = Lit(0.7f, 0.7f, 0.75f);
        // Static, so the materials outlast World::Reset and serve again when the benchmark library
        // calls the function more than once.
        static std::shared_ptr<Material> palettes[10][4];
        // The first fighter of a kind fills its palette and later ones reuse it: fighters 0, 10
        // and 20 share the same four material objects. The colours depend on the kind alone, so it
        // doesn't matter which fighter comes first.
        if (!palettes[kind][0])
            palettes[kind][0] = skin, palettes[kind][1] = body, palettes[kind][2] = limbs,
            palettes[kind][3] = weapon;
        auto& p = palettes[kind];
        Node* f = Node::Create("Fighter");
        // Six columns and five rows, 6 units apart and centred on the origin: fighter 0 is at
        // (-15, -12) and fighter 29 at (15, 12).
        f->SetPosition(Vec3((i % 6) * 6.0f - 15, 0, (i / 6) * 6.0f - 12));
        AddPart(f, "primitive:capsule", p[1], Vec3(0, 1.0f, 0), Vec3(0.8f, 0.5f, 0.6f));
        AddPart(f, "primitive:sphere", p[0], Vec3(0, 1.85f, 0), Vec3(0.6f));
        AddPart(f, "primitive:cylinder", p[2], Vec3(-0.5f, 1.1f, 0), Vec3(0.18f, 0.35f, 0.18f));
        AddPart(f, "primitive:cylinder", p[2], Vec3(0.5f, 1.1f, 0), Vec3(0.18f, 0.35f, 0.18f));
        AddPart(f, "primitive:cylinder", p[2], Vec3(-0.2f, 0.3f, 0), Vec3(0.2f, 0.3f, 0.2f));
        AddPart(f, "primitive:cylinder", p[2], Vec3(0.2f, 0.3f, 0), Vec3(0.2f, 0.3f, 0.2f));
        AddPart(f, "primitive:box", p[3], Vec3(0.6f, 1.0f, 0.3f), Vec3(0.1f, 0.1f, 0.8f));
        AddPart(f, "primitive:cone", p[1], Vec3(0, 2.3f, 0), Vec3(0.5f));
        Node* s = f->CreateChild("Shadow");
        // Slightly above the floor's top face, as two surfaces at the same height would flicker.
        s->SetLocalPosition(Vec3(0, 0.02f, 0));
        s->SetLocalScale(Vec3(1.4f, 1, 1.4f));
        auto* r = s->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Find("primitive:disc");
        r->sharedMaterial = shadow;
        // The disc stands in for a shadow itself, so it must neither cast one nor add to the
        // shadow map's load.
        r->castShadows = false;
    }

    // Box appears twice, but with two different materials, which still makes four looks. Mesh and
    // material are picked with the same i % 4 and must stay paired.
    const char* weaponMeshes[4] = {"primitive:box", "primitive:cone", "primitive:sphere", "primitive:box"};
    std::shared_ptr<Material> weaponMats[4] = {Lit(0.8f, 0.8f, 0.85f), Lit(0.6f, 0.4f, 0.2f),
                                               Lit(0.15f, 0.15f, 0.15f), Lit(0.9f, 0.6f, 0.1f)};
    for (int i = 0; i < 100; ++i) {
        Node* w = Node::Create("Weapon");
        w->SetPosition(Vec3((i % 10) * 3.0f - 14, 1.0f, (i / 10) * 3.0f - 14));
        AddPart(w, weaponMeshes[i % 4], weaponMats[i % 4], Vec3(0), Vec3(0.3f, 0.3f, 0.6f));
        auto* t = w->AddComponent<TrailRenderer>();
        t->time = 0.3f;
        t->width = 0.15f;
    }
    std::shared_ptr<Material> gems[3] = {Lit(0.2f, 0.9f, 0.4f), Lit(0.3f, 0.5f, 1.0f), Lit(1.0f, 0.3f, 0.3f)};
    for (int i = 0; i < 50; ++i) {
        Node* g = Node::Create("Gem");
        g->SetPosition(Vec3((i % 10) * 3.0f - 13.5f, 0.3f, (i / 10) * 5.0f - 12));
        AddPart(g, "primitive:sphere", gems[i % 3], Vec3(0), Vec3(0.4f));
    }
    Node* ring = Node::Create("BattleArea");
    // The scale is on the root itself here, since nothing moves the ring or hangs below it.
    ring->SetLocalScale(Vec3(36, 1, 36));
    auto* rr = ring->AddComponent<MeshRenderer>();
    rr->mesh = Mesh::Find("primitive:ring:0.97");
    rr->sharedMaterial = Material::Find("blob-shadow");
    rr->castShadows = false;
}

// Weapons fly in circles so trails have length and shadows move.
void MoveWeapons(float t) {
    // Counts weapons only, so neighbours in the visiting order are one radian apart in phase.
    int i = 0;
    World::Get().ForEachRoot([&](Node& n) {
        if (n.name() != "Weapon") return;
        float a = t * 3 + static_cast<float>(i++);
        // The direction turns by 3/60 = 0.05 radians a frame and each move is 0.2 long, so the
        // circle has a radius of about 0.2 / 0.05 = 4 units and takes some 126 frames.
        n.Translate(Vec3(std::cos(a), 0, std::sin(a)) * 0.2f);
    });
}

// One measured frame. Finish is part of it, so the time spent waiting there counts towards the
// frame that caused it.
void Frame() {
    World::Get().Step(kDelta);
    Renderer::RenderFrame();
    Gfx::Finish();
}

void Report(benchmark::State& state, RenderStats& keep) {
    // These are the counts of the last frame rendered, not an average, so this has to run before
    // KeepShot renders another one. A repeated run overwrites the earlier numbers.
    keep = RenderStats::Frame();
    state.counters["drawCalls"] = keep.drawCalls;
    state.counters["shadowCalls"] = keep.shadowDrawCalls;
    state.counters["instances"] = keep.instances;
    state.counters["triangles"] = keep.triangles;
}

// ARENA_BENCH_SHOT=FILE keeps a picture of each measured scene for a look (FILE-NAME.png).
void KeepShot(const char* name) {
    const char* shot = std::getenv("ARENA_BENCH_SHOT");
    if (!shot || !*shot) return;
    std::filesystem::path path(shot);
    // With /tmp/out.png and "synthetic" this gives /tmp/out-synthetic.png; any other extension is
    // replaced by .png.
    path.replace_filename(path.stem().string() + "-" + name + ".png");
    World::Get().Step(kDelta);
    Renderer::RenderFrame();
    // The shot has to be armed before the Present that is to take it. All this happens after the
    // timed loop and costs the result nothing.
    window->ArmScreenshot(path.string());
    window->Present();
}

void BM_RenderSyntheticMatchFrame(benchmark::State& state) {
    // The library may call this several times while it settles on an iteration count; without the
    // reset each call would add a second scene to the first.
    World::Reset();
    BuildSyntheticScene();
    float t = 0;
    for (auto _ : state) {
        t += kDelta;
        // Weapons move before the step, so the step and the render both work with this frame's
        // positions. The move is part of the measured time.
        MoveWeapons(t);
        Frame();
    }
    Report(state, syntheticStats);
    syntheticRan = true;
    KeepShot("synthetic");
}

void BM_RenderShowcaseFrame(benchmark::State& state) {
    World::Reset();
    if (!SceneManager::LoadSceneFile("showcase")) {
        // Returning here leaves showcaseRan false, so main doesn't print empty counts.
        state.SkipWithError("the showcase scene could not be loaded");
        return;
    }
    for (int i = 0; i < 60; ++i) Frame();  // the models are placed and the first effects run
    for (auto _ : state) Frame();
    Report(state, showcaseStats);
    showcaseRan = true;
    KeepShot("showcase");
}
}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("bench_render needs a display; run it under xvfb-run -a -s \"-screen 0 1280x720x24\"\n");
        // Having no display counts as nothing to do, not as a failure, hence exit code 0.
        return 0;
    }
    std::string error;
    Window::Options options;
    options.hidden = true;
    auto opened = Window::Open(options, error);
    if (!opened) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    window = opened.get();
    // The root comes first because the layer file and the showcase scene are named relative to it.
    Content::SetRoot(std::filesystem::path(ARENA_SOURCE_DIR) / "content");
    Layers::LoadFile("config/layers.json");
    benchmark::RegisterBenchmark("RenderSyntheticMatchFrame", BM_RenderSyntheticMatchFrame)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RenderShowcaseFrame", BM_RenderShowcaseFrame)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto print = [](const char* scene, const RenderStats& s) {
        std::printf("%s: %d GL draw calls (%d for the shadow map), %d mesh instances, %d triangles\n", scene,
                    s.drawCalls, s.shadowDrawCalls, s.instances, s.triangles);
    };
    if (syntheticRan)
        print("synthetic match scene of primitives (built in code, no game models)", syntheticStats);
    if (showcaseRan) print("showcase scene (the game's fighter and NPC models, effects)", showcaseStats);
    // Clears the scene while the window is still open; it closes when main returns.
    World::Reset();
    return 0;
}
