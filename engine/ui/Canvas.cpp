#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#ifdef ARENA_UI_HAVE_RENDERER
#include "engine/ui/UIRenderPass.h"
#endif

namespace engine::ui {

const Registration<Canvas> canvasReg("Canvas", [](auto& f) {
    f.Field("worldCamera", &Canvas::worldCamera)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
});

namespace {
Vec2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}
}  // namespace

void Canvas::Awake() {
    if (!node().GetComponent<RectTransform>()) node().AddComponent<RectTransform>();
    EventSystem::RetainInputHook();
    retained = true;
#ifdef ARENA_UI_HAVE_RENDERER
    EnsureUIRenderPass();
#endif
    Layout();
}

void Canvas::OnDestroy() {
    if (retained) EventSystem::ReleaseInputHook();
    retained = false;
}

float Canvas::scaleFactor() const {
    Vec2 screen = ScreenSize();
    float logW = std::log2(screen.x / kReferenceResolution.x);
    float logH = std::log2(screen.y / kReferenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::canvasSize() const {
    return ScreenSize() / scaleFactor();
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
    Vec2 local = (screen - ScreenSize() * 0.5f) / scaleFactor();
    return node().TransformPoint(Vec3(local, 0));
}

Vec2 Canvas::WorldToScreen(const Vec3& world) const {
    Vec2 local(node().InverseTransformPoint(world));
    return local * scaleFactor() + ScreenSize() * 0.5f;
}

Vec2 Canvas::ReferenceToScreen(Vec2 reference) {
    Vec2 screen = ScreenSize();
    return {reference.x * screen.x / kReferenceResolution.x,
            (kReferenceResolution.y - reference.y) * screen.y / kReferenceResolution.y};
}

void Canvas::Layout() {
    auto* rt = node().GetComponent<RectTransform>();
    if (!rt) return;
    Vec2 s = canvasSize();
    // A nested canvas is laid out by its parent like any widget.
    if (!node().parent() || !node().parent()->GetComponent<RectTransform>()) {
        if (rt->sizeDelta != s || rt->anchorMin != rt->anchorMax) {
            rt->anchorMin = rt->anchorMax = Vec2(0.5f, 0.5f);
            rt->sizeDelta = s;
        }
    }
    if (Camera* cam = worldCamera.get()) {
        cam->orthographic = true;
        cam->orthographicSize = s.y * 0.5f;
    }
    screenAtLayout = ScreenSize();
    rt->LayoutSubtree();
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> out;
    World::Get().ForEachRoot([&](Node& root) {
        for (Canvas* c : root.GetComponentsInChildren<Canvas>(false)) {
            if (!c->isActiveAndEnabled()) continue;
            // Only root canvases: a nested canvas draws as part of its parent.
            bool nested = false;
            for (Node* p = c->node().parent(); p && !nested; p = p->parent())
                if (auto* pc = p->GetComponent<Canvas>(); pc && pc->isActiveAndEnabled()) nested = true;
            if (!nested) out.push_back(c);
        }
    });
    // Later roots draw over earlier ones with the same order.
    std::reverse(out.begin(), out.end());
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    return out;
}

Canvas* Canvas::Of(const Node& n) {
    Canvas* found = nullptr;
    for (const Node* p = &n; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) found = c;  // the outermost one decides placement
    return found;
}

}  // namespace engine::ui
