#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

const Registration<RectTransform> rectTransformReg("RectTransform", RectTransform::RegisterFields);

namespace {
// Widgets waiting for the next layout pass.
std::vector<Ref<RectTransform>>& Marked() {
    static std::vector<Ref<RectTransform>> marked;
    return marked;
}

// Queues RT. Without a canvas to run passes, destroyed widgets would pile up: the list drops
// them whenever it has doubled since it last did.
void Queue(RectTransform* rt) {
    static size_t pruneAt = 256;
    auto& marked = Marked();
    if (marked.size() >= pruneAt) {
        std::erase_if(marked, [](const Ref<RectTransform>& r) { return !r; });
        pruneAt = std::max<size_t>(256, marked.size() * 2);
    }
    marked.emplace_back(rt);
}

RectTransform* RectOf(const Node& n) {
    return n.GetComponent<RectTransform>();
}
}  // namespace

void RectTransform::RegisterFields(FieldSet<RectTransform>& f) {
    f.Field("anchorMin", &RectTransform::anchorMinValue)
        .Field("anchorMax", &RectTransform::anchorMaxValue)
        .Field("pivot", &RectTransform::pivotValue)
        .Field("sizeDelta", &RectTransform::sizeDeltaValue)
        .Field("anchoredPosition", &RectTransform::loadedPosition);
}

// A new widget is laid out by the next pass, like every widget of an active canvas, whether or
// not it is active yet: its node is not known until it is added, so the mark waits for the pass.
RectTransform::RectTransform() {
    ++made;
    marked = true;
    Queue(this);
}

void RectTransform::Awake() {
    Sync();
}

void RectTransform::OnDestroy() {
    // Children of a node that loses its rectangle now hang from a plain node.
    Node& n = node();
    for (int i = 0; i < n.childCount(); ++i)
        if (Node* c = n.child(i); c->IsAlive())
            if (RectTransform* rt = RectOf(*c)) rt->MarkForLayout(false);
}

void RectTransform::OnTransformParentChanged() {
    parentSeen = nullptr;
    MarkForLayout(false);
}

void RectTransform::MarkForLayout(bool wholeTree) {
    markedWholeTree = markedWholeTree || wholeTree;
    if (marked) return;
    marked = true;
    Queue(this);
}

RectTransform* RectTransform::parentRectTransform() const {
    const Node* p = node().parent();
    if (!p) return nullptr;
    if (p == parentSeen) {
        if (RectTransform* rt = parentRt.get()) return rt;
        if (parentSeenAt == made) return nullptr;
    }
    RectTransform* rt = RectOf(*p);
    parentSeen = p;
    parentRt = rt;
    parentSeenAt = made;
    return rt;
}

Rect RectTransform::ParentRect() const {
    if (RectTransform* p = parentRectTransform()) return p->rect();
    return {};
}

// The node's local position is the truth for where the widget is; the anchored position is
// kept relative to the anchor reference, so a parent that resizes carries its children along.
void RectTransform::Sync(const Rect& p) const {
    Node& n = node();
    Vec3 local = n.localPosition();
    Vec2 a = anchorMinValue + (anchorMaxValue - anchorMinValue) * pivotValue;
    Vec2 reference = p.min() + p.size() * a;
    if (!applied) {
        applied = true;
        anchoredPos = loadedPosition;
    } else if (Vec2(local) != lastWritten) {
        anchoredPos = Vec2(local) - lastReference;
    }
    lastReference = reference;
    Vec2 want = reference + anchoredPos;
    lastWritten = want;
    if (Vec2(local) != want) n.SetLocalPosition(Vec3(want, local.z));
}

void RectTransform::LayoutFrom(const Rect& parentRect, bool wholeTree) {
    Sync(parentRect);
    LayoutChildren(RectIn(parentRect), wholeTree);
}

// Children depend on this rectangle only (its size and pivot), never on where this node sits.
void RectTransform::LayoutChildren(const Rect& own, bool wholeTree) {
    if (!wholeTree && childrenLaidOut && own == childrenRect) return;
    childrenLaidOut = true;
    childrenRect = own;
    Node& n = node();
    for (int i = 0; i < n.childCount(); ++i) {
        Node* c = n.child(i);
        if (!c->IsAlive()) continue;
        if (RectTransform* rt = RectOf(*c)) {
            rt->LayoutFrom(own, wholeTree);
            continue;
        }
        // A plain node (a 3D model holder) between widgets: lay out the widgets right below it,
        // whose parent rectangle is empty.
        for (int j = 0; j < c->childCount(); ++j)
            if (Node* below = c->child(j); below->IsAlive())
                if (RectTransform* rt = RectOf(*below)) rt->LayoutFrom(Rect{}, wholeTree);
    }
}

// Whether a canvas pass reaches this widget: the outermost active canvas above it must lead
// down to it the way the pass walks, widget to widget with at most one plain node between two.
bool RectTransform::LaidOutByActiveCanvas() const {
    bool reached = false;
    bool unbroken = true;
    int plainRun = 0;
    for (const Node* n = &node(); n; n = n->parent()) {
        bool widget = n == &node() || RectOf(*n);
        plainRun = widget ? 0 : plainRun + 1;
        if (plainRun > 1) unbroken = false;
        if (Canvas* c = n->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) reached = unbroken && widget;
    }
    return reached;
}

void RectTransform::LayoutMarked() {
    auto& marked = Marked();
    // Laying out marks nothing new; the loop is for safety should a pass ever do.
    while (!marked.empty()) {
        std::vector<Ref<RectTransform>> batch;
        batch.swap(marked);
        for (const Ref<RectTransform>& ref : batch) {
            RectTransform* rt = ref.get();
            if (!rt) continue;
            bool wholeTree = rt->markedWholeTree;
            rt->marked = rt->markedWholeTree = false;
            if (rt->LaidOutByActiveCanvas()) rt->LayoutFrom(rt->ParentRect(), wholeTree);
        }
    }
}

void RectTransform::SetCanvasSize(Vec2 s) {
    Sync();
    anchorMinValue = anchorMaxValue = Vec2(0.5f, 0.5f);
    sizeDeltaValue = s;
    LayoutFrom(ParentRect(), false);
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPos;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Sync();
    anchoredPos = p;
    loadedPosition = p;
    LayoutFrom(ParentRect(), false);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Sync();
    anchorMinValue = min;
    anchorMaxValue = max;
    LayoutFrom(ParentRect(), false);
}

void RectTransform::SetPivot(Vec2 p) {
    Sync();
    pivotValue = p;
    LayoutFrom(ParentRect(), false);
}

void RectTransform::SetSizeDelta(Vec2 s) {
    Sync();
    sizeDeltaValue = s;
    LayoutFrom(ParentRect(), false);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float sizeValue) {
    Rect p = ParentRect();
    Vec2 s = sizeDeltaValue;
    s[axis] = sizeValue - p.size()[axis] * (anchorMaxValue[axis] - anchorMinValue[axis]);
    SetSizeDelta(s);
}

Vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - sizeDeltaValue * pivotValue;
}
Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + sizeDeltaValue * (Vec2(1, 1) - pivotValue);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - offsetMin();
    Vec2 pos = anchoredPosition();
    sizeDeltaValue -= offset;
    SetAnchoredPosition(pos + offset * (Vec2(1, 1) - pivotValue));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    Vec2 pos = anchoredPosition();
    sizeDeltaValue += offset;
    SetAnchoredPosition(pos + offset * pivotValue);
}

// Unstretched axes need nothing from the parent, which spares the walk up for most widgets.
Vec2 RectTransform::size() const {
    Vec2 span = anchorMaxValue - anchorMinValue;
    if (span == Vec2(0, 0)) return sizeDeltaValue;
    return ParentRect().size() * span + sizeDeltaValue;
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    Vec2 span = anchorMaxValue - anchorMinValue;
    Vec2 s = span == Vec2(0, 0) ? sizeDeltaValue : parentRect.size() * span + sizeDeltaValue;
    return {-pivotValue.x * s.x, -pivotValue.y * s.y, s.x, s.y};
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivotValue.x * s.x, -pivotValue.y * s.y, s.x, s.y};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    // Every widget above must sit where the layout puts it before the matrices are read.
    const RectTransform* at = this;
    while (RectTransform* up = at->parentRectTransform()) {
        up->Sync();
        at = up;
    }
    for (Node* n = at->node().parent(); n; n = n->parent())
        if (RectTransform* rt = RectOf(*n)) rt->Sync();
    Sync();
    Rect r = rect();
    const Mat4& m = node().localToWorldMatrix();
    out[0] = Vec3(m * Vec4(r.xMin(), r.yMin(), 0, 1));
    out[1] = Vec3(m * Vec4(r.xMin(), r.yMax(), 0, 1));
    out[2] = Vec3(m * Vec4(r.xMax(), r.yMax(), 0, 1));
    out[3] = Vec3(m * Vec4(r.xMax(), r.yMin(), 0, 1));
}

Vec2 RectTransform::WorldToLocal(const Vec3& worldPoint) const {
    return Vec2(node().InverseTransformPoint(worldPoint));
}

bool RectTransform::ContainsWorldPoint(const Vec3& worldPoint) const {
    return rect().Contains(WorldToLocal(worldPoint));
}

}  // namespace engine::ui
