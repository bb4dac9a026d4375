#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderPass.h"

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

// The canvases that are on (active and enabled), in the order they came on.
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}
}  // namespace

// A canvas coming on or going off can change which canvas lays out which widgets (nested
// canvases): every canvas that is on lays out its whole tree in the next pass.
void Canvas::MarkEveryCanvas() {
    for (const Ref<Canvas>& c : Registry())
        if (Canvas* canvas = c.get())
            if (RectTransform* root = canvas->rectTransform()) root->MarkForLayout(true);
}

void Canvas::Awake() {
    if (!node().GetComponent<RectTransform>()) node().AddComponent<RectTransform>();
    EventSystem::RetainInputHook();
    retained = true;
    EnsureUIRenderPass();
    Layout();
}

void Canvas::OnEnable() {
    Registry().emplace_back(this);
    MarkEveryCanvas();
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
    MarkEveryCanvas();
}

void Canvas::OnDestroy() {
    if (retained) EventSystem::ReleaseInputHook();
    retained = false;
}

RectTransform* Canvas::rectTransform() const {
    if (RectTransform* r = rt.get()) return r;
    RectTransform* r = node().GetComponent<RectTransform>();
    rt = r;
    return r;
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
    RectTransform* root = rectTransform();
    if (!root) return;
    Vec2 s = canvasSize();
    // A nested canvas is laid out by its parent like any widget.
    if (!node().parent() || !root->parentRectTransform()) {
        if (root->sizeDelta() != s || root->anchorMin() != root->anchorMax()) root->SetCanvasSize(s);
    }
    if (Camera* cam = worldCamera.get()) {
        cam->orthographic = true;
        cam->orthographicSize = s.y * 0.5f;
    }
    RectTransform::LayoutMarked();
}

namespace {
// Where NODE's component INDEX comes in a walk of the loaded scenes (persistent scene first,
// then the active one; a node's components before its children), as a sortable key written
// into KEY (its storage is reused from call to call).
void WalkKey(const Node& node, int index, std::vector<int>& key) {
    key.clear();
    key.push_back(index - (1 << 30));  // below every child index: components come first
    const Node* n = &node;
    for (; n->parent(); n = n->parent()) key.push_back(n->GetSiblingIndex());
    key.push_back(n->GetSiblingIndex());
    key.push_back(n->scene() == &World::Get().PersistentScene() ? 0 : 1);
    std::reverse(key.begin(), key.end());
}

struct SortEntry {
    Canvas* canvas = nullptr;
    std::vector<int> key;
};
}  // namespace

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> out;
    ActiveCanvases(out);
    return out;
}

void Canvas::ActiveCanvases(std::vector<Canvas*>& out) {
    auto& registry = Registry();
    std::erase_if(registry, [](const Ref<Canvas>& c) { return !c; });
    // The entries and their keys keep their storage between calls; nothing below calls back here.
    static std::vector<SortEntry> entries;
    static std::vector<SortEntry*> roots;
    roots.clear();
    size_t used = 0;
    for (const Ref<Canvas>& ref : registry) {
        Canvas* c = ref.get();
        if (!c->isActiveAndEnabled()) continue;
        // Only root canvases: a nested canvas draws as part of its parent.
        bool nested = false;
        for (Node* p = c->node().parent(); p && !nested; p = p->parent())
            if (auto* pc = p->GetComponent<Canvas>(); pc && pc->isActiveAndEnabled()) nested = true;
        if (nested) continue;
        int index = 0;
        while (index < c->node().componentCount() && c->node().component(index) != c) ++index;
        if (used == entries.size()) entries.emplace_back();
        SortEntry& e = entries[used++];
        e.canvas = c;
        WalkKey(c->node(), index, e.key);
    }
    for (size_t i = 0; i < used; ++i) roots.push_back(&entries[i]);
    // Higher orders on top; with the same order, canvases later in the scenes draw over earlier ones.
    std::sort(roots.begin(), roots.end(), [](const SortEntry* a, const SortEntry* b) {
        if (a->canvas->sortingOrder != b->canvas->sortingOrder)
            return a->canvas->sortingOrder > b->canvas->sortingOrder;
        return a->key > b->key;
    });
    out.clear();
    for (const SortEntry* e : roots) out.push_back(e->canvas);
}

Canvas* Canvas::Of(const Node& n) {
    Canvas* found = nullptr;
    for (const Node* p = &n; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) found = c;  // the outermost one decides placement
    return found;
}

}  // namespace engine::ui
