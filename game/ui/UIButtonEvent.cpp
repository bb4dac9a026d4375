#include "game/ui/UIButtonEvent.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIReadout.h"

namespace {
const engine::Registration<UIButtonEvent> reg("UIButtonEvent");

// Scripts read whether a held-button widget is down: `expect PATH pressed true`.
const bool exposed = [] {
    engine::ui::UIReadout::Expose("pressed", [](engine::Node& n) -> std::optional<std::string> {
        if (auto* b = n.GetComponent<UIButtonEvent>()) return std::string(b->Pressed ? "true" : "false");
        if (auto* s = n.GetComponent<engine::ui::Selectable>())
            return std::string(s->isPressed() ? "true" : "false");
        return std::nullopt;
    });
    return true;
}();
}  // namespace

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
