#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"

namespace engine::ui {

const Registration<RectTransform> rectTransformReg("RectTransform", [](auto& f) {
    f.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::loadedAnchoredPosition);
});

void RectTransform::Awake() {
    Sync();
}

Rect RectTransform::ParentRect() const {
    Node* parent = node().parent();
    if (!parent) return {};
    if (auto* prt = parent->GetComponent<RectTransform>()) return prt->rect();
    return {};
}

Vec2 RectTransform::AnchorReference() const {
    Rect p = ParentRect();
    Vec2 a = anchorMin + (anchorMax - anchorMin) * pivot;
    return p.min() + p.size() * a;
}

// The node's local position is the truth for where the widget is; the anchored position is
// kept relative to the anchor reference, so a parent that resizes carries its children along.
void RectTransform::Sync() const {
    Node& n = node();
    Vec3 local = n.localPosition();
    Vec2 reference = AnchorReference();
    if (!applied) {
        applied = true;
        anchoredPos = loadedAnchoredPosition;
    } else if (Vec2(local) != lastWritten) {
        anchoredPos = Vec2(local) - lastReference;
    }
    lastReference = reference;
    Vec2 want = reference + anchoredPos;
    lastWritten = want;
    if (Vec2(local) != want) n.SetLocalPosition(Vec3(want, local.z));
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPos;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Sync();
    anchoredPos = p;
    loadedAnchoredPosition = p;
    LayoutSubtree();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Sync();
    anchorMin = min;
    anchorMax = max;
    LayoutSubtree();
}

void RectTransform::SetPivot(Vec2 p) {
    Sync();
    pivot = p;
    LayoutSubtree();
}

void RectTransform::SetSizeDelta(Vec2 s) {
    Sync();
    sizeDelta = s;
    LayoutSubtree();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float sizeValue) {
    Rect p = ParentRect();
    Vec2 s = sizeDelta;
    s[axis] = sizeValue - p.size()[axis] * (anchorMax[axis] - anchorMin[axis]);
    SetSizeDelta(s);
}

Vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - sizeDelta * pivot;
}
Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + sizeDelta * (Vec2(1, 1) - pivot);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - offsetMin();
    Vec2 pos = anchoredPosition();
    sizeDelta -= offset;
    SetAnchoredPosition(pos + offset * (Vec2(1, 1) - pivot));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    Vec2 pos = anchoredPosition();
    sizeDelta += offset;
    SetAnchoredPosition(pos + offset * pivot);
}

Vec2 RectTransform::size() const {
    return ParentRect().size() * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    for (Node* n = node().parent(); n; n = n->parent())
        if (auto* rt = n->GetComponent<RectTransform>()) rt->Sync();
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

void RectTransform::LayoutSubtree() {
    Sync();
    Node& n = node();
    for (int i = 0; i < n.childCount(); ++i) {
        Node* c = n.child(i);
        if (!c->IsAlive()) continue;
        if (auto* rt = c->GetComponent<RectTransform>()) {
            rt->LayoutSubtree();
        } else {
            // A plain node (a 3D model holder) between widgets: lay out what lies below it.
            for (auto* below : c->GetComponentsInChildren<RectTransform>(true)) {
                if (below->node().parent() == c) below->LayoutSubtree();
            }
        }
    }
}

}  // namespace engine::ui
