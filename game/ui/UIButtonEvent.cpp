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

void UIButtonEvent::OnPointerEnter(engine::ui::PointerEventData&) {
    Pressed = true;
}

void UIButtonEvent::OnPointerExit(engine::ui::PointerEventData&) {
    Pressed = false;
}
