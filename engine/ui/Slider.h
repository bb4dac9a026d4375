#pragma once
#include <functional>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

// A value between minValue and maxValue shown by a fill rectangle (its anchors follow the
// value) and an optional handle; dragging along it sets the value when interactable.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    std::vector<std::function<void(float)>> onValueChanged;

    // Clamps (and rounds for whole numbers), moves the fill and handle, and tells the
    // listeners when the value changed.
    void SetValue(float v);
    // Sets the value without telling the listeners.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData&) override {}

    void Awake() override;

private:
    float Clean(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& data);
};

}  // namespace engine::ui
