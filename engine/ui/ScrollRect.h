#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// A scroll view: dragging moves `content` inside `viewport` (its own rectangle when none is
// set). Released, the content keeps its velocity and slows down (inertia); past an edge it
// springs back (Elastic), never goes (Clamped) or stays (Unrestricted). The normalized position
// is 0 at the left/bottom end and 1 at the right/top end of each axis. Listeners hear every
// change of the content's position.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 20;
    Vec2 velocity{0, 0};
    std::vector<std::function<void(Vec2)>> onValueChanged;

    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    void StopMovement() { velocity = {0, 0}; }
    bool isDragging() const { return dragging; }
    RectTransform* viewRect() const;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    void Start() override;
    void LateUpdate() override;

private:
    void SetNormalizedAxis(int axis, float v);
    struct Bounds {
        Vec2 min{0}, max{0};
        Vec2 size() const { return max - min; }
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;  // in the viewport's local space, padded to the view's size
    Vec2 CalculateOffset(Vec2 delta) const;
    Vec2 LocalPointer(const PointerEventData& data) const;  // in the viewport's local space
    void SetContentPosition(Vec2 position);
    void NotifyIfMoved();

    bool dragging = false;
    int dragPointer = 0;
    Vec2 pointerStart{0, 0};
    Vec2 contentStart{0, 0};
    Vec2 prevPosition{0, 0};
    bool havePrev = false;
    Vec2 lastNotified{0, 0};
    bool notifiedOnce = false;
};

}  // namespace engine::ui
