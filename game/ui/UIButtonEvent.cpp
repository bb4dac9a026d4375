#include "game/ui/UIButtonEvent.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<UIButtonEvent> reg("UIButtonEvent");
}

void UIButtonEvent::OnPointerDown(engine::ui::PointerEventData&) {
    Pressed = true;
    if (OnPress) OnPress();
}

void UIButtonEvent::OnPointerUp(engine::ui::PointerEventData&) {
    Pressed = false;
}

// A held pointer sliding onto the widget holds it; a mouse merely hovering does not.
void UIButtonEvent::OnPointerEnter(engine::ui::PointerEventData& data) {
    if (data.isDown) Pressed = true;
}

void UIButtonEvent::OnPointerExit(engine::ui::PointerEventData&) {
    Pressed = false;
}
