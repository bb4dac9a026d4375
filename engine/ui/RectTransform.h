#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UITypes.h"

namespace engine::ui {

// The layout rectangle of a widget node. Anchors are fractions of the parent's rectangle, the
// pivot is the fraction of this rectangle that sits at the node's local position, and the size
// is the anchored span plus sizeDelta. Units are canvas units (the 1280x720 reference
// resolution). The node's local x and y follow the layout; its local z is the widget's depth.
// Moving the node directly (a tween) is picked up as a new anchored position.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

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

    // Brings this node's local position up to date with the parent's rectangle, then the
    // subtree's. Canvases call it every frame; setters call it for their own subtree.
    void LayoutSubtree();

    void Awake() override;

    // The anchored position loaded from a template (before the first layout).
    Vec2 loadedAnchoredPosition{0, 0};

private:
    Rect ParentRect() const;
    Vec2 AnchorReference() const;
    void Sync() const;

    mutable bool applied = false;
    mutable Vec2 anchoredPos{0, 0};
    mutable Vec2 lastReference{0, 0};
    mutable Vec2 lastWritten{0, 0};
};

}  // namespace engine::ui
