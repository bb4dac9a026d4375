#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"

namespace engine::ui {

const Registration<Button> buttonReg("Button", [](auto& f) { RegisterSelectableFields(f); });

void Button::Press() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    ++clicks;
    // A listener may add or remove listeners (or destroy the button): call a copy.
    auto listeners = onClick;
    Ref<Component> self(this);
    for (auto& l : listeners) {
        if (!self) return;
        if (l) l();
    }
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

}  // namespace engine::ui
