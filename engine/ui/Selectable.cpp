/*
 * Tracks whether a pointer presses or hovers over a widget and colours its graphic to match. The
 * state is not stored but worked out from the flags on demand, and ApplyTint writes its colour.
 * Update repeats this because a canvas group can change the outcome without a call to this widget.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableOf(node());
}

void Selectable::SetInteractable(bool value) {
    interactable = value;
    // Otherwise the widget could come back as pressed when it is made interactable again.
    if (!value) pressed = false;
    ApplyTint();
}

Selectable::State Selectable::state() const {
    // The order is the priority: a press still shows after the pointer has left the widget.
    if (!IsInteractable()) return State::Disabled;
    if (pressed) return State::Pressed;
    if (hovered) return State::Highlighted;
    return State::Normal;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = node().GetComponent<Graphic>();
    ApplyTint();
}

void Selectable::Update() {
    ApplyTint();
}

void Selectable::OnDisable() {
    pressed = hovered = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    // Looked up again in case the graphic was added after Awake or the former one is gone.
    if (!targetGraphic) targetGraphic = node().GetComponent<Graphic>();
    Graphic* g = targetGraphic.get();
    if (!g || transition == Transition::None) return;
    switch (state()) {
        case State::Normal:
            g->tint = normalColor;
            break;
        case State::Highlighted:
            g->tint = highlightedColor;
            break;
        case State::Pressed:
            g->tint = pressedColor;
            break;
        case State::Disabled:
            g->tint = disabledColor;
            break;
    }
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (!IsInteractable()) return;
    pressed = true;
    pressPointer = data.pointerId;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    // Only the pointer that pressed last can release.
    if (data.pointerId != pressPointer) return;
    pressed = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    hovered = false;
    ApplyTint();
}

}  // namespace engine::ui
