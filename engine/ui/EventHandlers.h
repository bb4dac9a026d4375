#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Node;
}

namespace engine::ui {

// One pointer (the mouse or a finger) as the handlers see it. Screen positions are pixels from
// the bottom-left; world positions are on the UI plane.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    Vec3 worldPosition{0, 0, 0};
    Vec2 scrollDelta{0, 0};
    bool dragging = false;
    bool isDown = false;  // the pointer is pressed (a finger on the glass, a mouse button held)
    // A potential-drag handler may clear it to get every move as a drag from the press on
    // (virtual sticks, where the first pixels of travel matter).
    bool useDragThreshold = true;
    Ref<Node> pointerEnter;  // the top-most widget under the pointer
    Ref<Node> pointerPress;  // the widget that took the press, none once a drag took over
    Ref<Node> pointerDrag;   // the widget being dragged
};

// Widgets implement the events they care about. The handler is looked for on the top-most
// raycast target and then up its parents; the first component that implements it gets it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Enter and exit go to every widget on the path from the top-most target to the root.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};
// Keyboard focus (input fields).
class IFocusable {
public:
    virtual ~IFocusable() = default;
    virtual void OnFocus() = 0;
    virtual void OnBlur() = 0;
    virtual void OnTextInput(const std::u32string& text) = 0;
    virtual void OnTextEditing(const std::string& composition) = 0;
    // KEY is the key's name ("Backspace", "LeftArrow", "Return", ...).
    virtual void OnKey(const std::string& key) = 0;
};

}  // namespace engine::ui
