/*
 * Keeps a number within a range and shows it through the anchors of a fill and a handle rectangle.
 * Values set by code pass through Clean and then UpdateVisuals; presses and drags are first turned
 * into a fraction of the track and join the same path, so they notify listeners too.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine::ui {

const Registration<Slider> sliderReg("Slider", [](auto& f) {
    RegisterSelectableFields(f);
    f.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value);
});

void Slider::Awake() {
    Selectable::Awake();
    // A loaded value is brought into range without telling the listeners.
    value = Clean(value);
    UpdateVisuals();
}

float Slider::Clean(float v) const {
    // The limits may be given in reverse, but std::clamp needs them in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    float old = value;
    SetValueWithoutNotify(v);
    // Compared after cleaning: with whole numbers, setting 3.2 on a slider at 3 notifies nobody.
    if (value != old) {
        auto listeners = onValueChanged;
        for (auto& l : listeners)
            if (l) l(value);
    }
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clean(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Reversed limits work as well: from 10 to 0, a value of 7 gives 0.3.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    // At 0.25 the fill spans 0 to 0.25 of its parent, or 0.75 to 1 when reversed; the other axis
    // stays fully stretched.
    if (RectTransform* fill = fillRect.get()) {
        Vec2 mn(0, 0), mx(1, 1);
        if (reversed)
            mn[axis] = 1 - n;
        else
            mx[axis] = n;
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 mn(0, 0), mx(1, 1);
        // Equal anchors pin the handle to one point along the axis.
        mn[axis] = mx[axis] = reversed ? 1 - n : n;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(const PointerEventData& data) {
    // The track is the fill's parent (the fill area), else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* fill = fillRect.get())
        if (Node* p = fill->node().parent()) track = p->GetComponent<RectTransform>();
    if (!track) track = node().GetComponent<RectTransform>();
    if (!track) return;
    Rect r = track->rect();
    Vec2 local = track->WorldToLocal(data.worldPosition);
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    float extent = r.size()[axis];
    if (extent <= 0) return;
    // On a track 200 wide with a centred pivot, local x 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Points beyond the ends are clamped in SetNormalizedValue.
    float n = (local[axis] - r.min()[axis]) / extent;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data);
}

}  // namespace engine::ui
