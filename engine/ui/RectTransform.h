#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UITypes.h"

namespace engine::ui {

// The layout rectangle of a widget node. Anchors are fractions of the parent's rectangle, the
// pivot is the fraction of this rectangle that sits at the node's local position, and the size
// is the anchored span plus sizeDelta. Units are canvas units (the 1280x720 reference
// resolution). The node's local x and y follow the layout; its local z is the widget's depth.
// Moving the node directly (a tween) is picked up as a new anchored position.
//
// Layout is incremental. Sizes are always worked out from the parents' sizes when asked for;
// what layout maintains is each node's local position. A setter lays out its own node at once,
// and its children (and theirs) only where a rectangle really changed. Changes a widget cannot
// see from its own setters (a new widget, a new parent, a canvas switched on, a parent widget
// removed) mark it, and the next layout pass of the canvases (LayoutMarked) handles the marked
// widgets and, below them, only what their changes reach.
class RectTransform : public Component {
public:
    RectTransform();

    Vec2 anchorMin() const { return anchorMinValue; }
    Vec2 anchorMax() const { return anchorMaxValue; }
    Vec2 pivot() const { return pivotValue; }
    Vec2 sizeDelta() const { return sizeDeltaValue; }
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);
    void SetSizeDelta(Vec2 s);
    // Resizes along one axis (0 x, 1 y) to SIZE, whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    Vec2 size() const;
    // This rectangle in the node's local space: the pivot is at the origin.
    Rect rect() const;
    // The corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vec3 out[4]) const;
    // True when WORLDPOINT, projected along the node's local z, lies inside the rectangle.
    bool ContainsWorldPoint(const Vec3& worldPoint) const;
    Vec2 WorldToLocal(const Vec3& worldPoint) const;

    // The parent node's rectangle, or none when the parent is a plain node (or there is none).
    RectTransform* parentRectTransform() const;

    // Lays out every widget marked since the last pass that an active canvas lays out; marks
    // of widgets outside them are dropped (a canvas that comes on marks its whole tree).
    static void LayoutMarked();

    static void RegisterFields(FieldSet<RectTransform>& f);

    void Awake() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

private:
    friend class Canvas;

    // Canvases size their root to the screen.
    void SetCanvasSize(Vec2 s);
    // Queues this widget for the next pass; WHOLETREE lays out everything below it too.
    void MarkForLayout(bool wholeTree);
    bool LaidOutByActiveCanvas() const;
    // Syncs this node against PARENTRECT, then its children where this rectangle changed since
    // they were last laid out (or all of them with WHOLETREE).
    void LayoutFrom(const Rect& parentRect, bool wholeTree);
    void LayoutChildren(const Rect& own, bool wholeTree);
    Rect ParentRect() const;
    Rect RectIn(const Rect& parentRect) const;
    void Sync() const { Sync(ParentRect()); }
    void Sync(const Rect& parentRect) const;

    Vec2 anchorMinValue{0.5f, 0.5f};
    Vec2 anchorMaxValue{0.5f, 0.5f};
    Vec2 pivotValue{0.5f, 0.5f};
    Vec2 sizeDeltaValue{100, 100};
    Vec2 loadedPosition{0, 0};  // the anchored position a template gives, until the first layout

    mutable bool applied = false;
    mutable Vec2 anchoredPos{0, 0};
    mutable Vec2 lastReference{0, 0};
    mutable Vec2 lastWritten{0, 0};

    // The rectangle the children were last laid out against.
    bool childrenLaidOut = false;
    Rect childrenRect;
    bool marked = false, markedWholeTree = false;

    // The parent's rectangle component, found once per parent. A parent without one is looked at
    // again after any new RectTransform is made (the count below), in case it was its.
    mutable const Node* parentSeen = nullptr;
    mutable Ref<RectTransform> parentRt;
    mutable uint64_t parentSeenAt = 0;
    static inline uint64_t made = 0;
};

}  // namespace engine::ui
