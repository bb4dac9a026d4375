#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Base of widgets a player operates: an interactable flag and colour tints for the normal,
// highlighted (pointer over it), pressed and disabled states, applied to `targetGraphic` (the
// graphic on the same node when none is set).
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable here and not switched off by a canvas group above.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    State state() const;
    bool isPressed() const { return pressed; }
    bool isHovered() const { return hovered; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

protected:
    void ApplyTint();
    bool pressed = false;
    bool hovered = false;
    int pressPointer = 0;
};

template <class T>
void RegisterSelectableFields(FieldSet<T>& f) {
    f.Field("interactable", static_cast<bool T::*>(&T::interactable))
        .Field("transition", static_cast<Transition T::*>(&T::transition))
        .Field("targetGraphic", static_cast<Ref<Graphic> T::*>(&T::targetGraphic))
        .Field("normalColor", static_cast<Color T::*>(&T::normalColor))
        .Field("highlightedColor", static_cast<Color T::*>(&T::highlightedColor))
        .Field("pressedColor", static_cast<Color T::*>(&T::pressedColor))
        .Field("disabledColor", static_cast<Color T::*>(&T::disabledColor));
}

}  // namespace engine::ui
