// The UI's share of a headless frame.
//  - LobbyFrame: the lobby as a returning player sees it, reached the way the game gets there
//    (the boot scene with the terms already accepted, then the main scene), one World::Step.
//  - Widgets400Frame: one canvas of 400 widgets (20 panels of a title and 18 icons), four of
//    which move each frame, one World::Step.
//  - Widgets400DrawList: the same, plus filling the canvas's draw list as the render pass does
//    before any GL call (layout, geometry, text), so the drawing side of the UI shows too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr float kDelta = 1.0f / 60;

int CountWidgets(const Node& n) {
    int count = n.GetComponent<RectTransform>() ? 1 : 0;
    for (int i = 0; i < n.childCount(); ++i) count += CountWidgets(*n.child(i));
    return count;
}

bool Active(const char* path) {
    Node* n = World::Get().FindNode(path);
    return n && n->activeInHierarchy();
}

void Steps(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(kDelta);
}

// A fresh profile in a temporary folder with the terms accepted, a fixed clock and seed; then
// the boot scene runs until the lobby is up and the first-start popup is closed with the back key.
struct Lobby {
    std::filesystem::path profile;
    int widgets = 0;
    bool ok = false;
    uint64_t generation = 0;

    Lobby() {
        char dir[] = "/tmp/bench_ui.XXXXXX";
        if (!mkdtemp(dir)) return;
        profile = dir;
        Content::SetRoot(std::filesystem::path(ARENA_SOURCE_DIR) / "content");
        Content::SetUserDataDir(profile);
        auto prefs = std::make_unique<MemoryPrefs>();
        prefs->SetInt("AgreementCheck", 1);
        Prefs::Use(std::move(prefs));
        Random::Seed(1);
        WallClock::SetLocal(*WallClock::Parse("2026-01-05T10:00:00"));
        Layers::LoadFile("config/layers.json");
        Application::headless = true;
        Screen::SetSize(1280, 720);
        if (!SceneManager::LoadSceneNow(0)) return;
        for (int i = 0; i < 600 && !Active("UI/Main"); ++i) Steps(1);
        if (!Active("UI/Main")) return;
        Steps(60);
        for (int i = 0; i < 3 && Active("UI/Popup/PopupBG"); ++i) {
            Input::InjectKey(KeyCode::Escape, true);
            Steps(1);
            Input::InjectKey(KeyCode::Escape, false);
            Steps(60);
        }
        Steps(120);
        World::Get().ForEachRoot([&](Node& root) { widgets += CountWidgets(root); });
        ok = !Active("UI/Popup/PopupBG");
        generation = World::Get().generation();
    }
    // The scenes go with the first World::Reset of the widget benchmarks; only the folder is left.
    ~Lobby() {
        std::error_code ec;
        if (!profile.empty()) std::filesystem::remove_all(profile, ec);
    }
};

// Built once: the game's managers live for the whole process, as they do in the game.
Lobby& TheLobby() {
    static Lobby lobby;
    return lobby;
}

void BM_LobbyFrame(benchmark::State& state) {
    Lobby& lobby = TheLobby();
    if (!lobby.ok || World::Get().generation() != lobby.generation) {
        state.SkipWithError("the lobby did not come up");
        return;
    }
    for (auto _ : state) World::Get().Step(kDelta);
    state.counters["widgets"] = lobby.widgets;
}

// 20 panels in a 5x4 grid, each with a title and 18 icons in a 6x3 grid: 400 widgets with the
// canvas. Four icons, spread over the panels, move a little every frame.
struct Widgets {
    Canvas* canvas = nullptr;
    std::vector<RectTransform*> moving;

    Widgets() {
        World::Reset();
        Screen::SetSize(1280, 720);
        Node* root = Node::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        int icons = 0;
        for (int p = 0; p < 20; ++p) {
            Node* panel = Node::Create("Panel", root);
            auto* prt = panel->AddComponent<RectTransform>();
            prt->SetAnchors({0, 1}, {0, 1});
            prt->SetPivot({0, 1});
            prt->SetSizeDelta({240, 170});
            prt->SetAnchoredPosition({10.0f + (p % 5) * 252.0f, -10.0f - (p / 5) * 178.0f});
            panel->AddComponent<Image>()->color = {0.95f, 0.95f, 1, 1};
            Node* title = Node::Create("Title", panel);
            auto* trt = title->AddComponent<RectTransform>();
            trt->SetAnchors({0, 1}, {1, 1});
            trt->SetPivot({0.5f, 1});
            trt->SetSizeDelta({-10, 24});
            trt->SetAnchoredPosition({0, -4});
            auto* text = title->AddComponent<Text>();
            text->text = "Panel " + std::to_string(p + 1);
            text->fontSize = 18;
            for (int i = 0; i < 18; ++i) {
                Node* icon = Node::Create("Icon", panel);
                auto* irt = icon->AddComponent<RectTransform>();
                irt->SetAnchors({0, 1}, {0, 1});
                irt->SetSizeDelta({32, 32});
                irt->SetAnchoredPosition({26.0f + (i % 6) * 38.0f, -50.0f - (i / 6) * 40.0f});
                icon->AddComponent<Image>()->color = {0.2f + 0.04f * (i % 6), 0.6f, 0.3f, 1};
                if (++icons % 90 == 0) moving.push_back(irt);
            }
        }
        Steps(2);
    }
    ~Widgets() { World::Reset(); }

    void Move(int frame) {
        for (size_t i = 0; i < moving.size(); ++i) {
            Vec2 p = moving[i]->anchoredPosition();
            float dx = ((frame + static_cast<int>(i)) % 20 < 10) ? 1.0f : -1.0f;
            moving[i]->SetAnchoredPosition({p.x + dx, p.y});
        }
    }
};

void BM_Widgets400Frame(benchmark::State& state) {
    Widgets w;
    int frame = 0;
    for (auto _ : state) {
        w.Move(frame++);
        World::Get().Step(kDelta);
    }
    state.counters["widgets"] = CountWidgets(w.canvas->node());
    state.counters["moving"] = static_cast<double>(w.moving.size());
}

void BM_Widgets400DrawList(benchmark::State& state) {
    Widgets w;
    UIDrawList list;
    int frame = 0;
    for (auto _ : state) {
        w.Move(frame++);
        World::Get().Step(kDelta);
        list.Clear();
        CanvasRenderer::Build(*w.canvas, list, {w.canvas->scaleFactor(), 0});
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
}

BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Widgets400Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Widgets400DrawList)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
