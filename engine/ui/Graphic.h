#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UITypes.h"

namespace engine::ui {

class RectTransform;

// Anything a canvas draws: a colour, a material and whether it catches pointers.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
    UIMaterial material = UIMaterial::Default;
    // Multiplied into the colour by buttons and other selectables (pressed and disabled tints).
    Color tint;

    // The node's rectangle, kept by a handle so drawing does not look it up every frame.
    RectTransform* rectTransform() const;
    // Colour as drawn: colour x tint, alpha x the canvas groups above.
    Color DrawColor() const;
    // Adds this graphic's geometry. The default draws nothing.
    virtual void Populate(UIDrawList& list, const UIDrawContext& context);

private:
    mutable Ref<RectTransform> rectCache;
};

// Clips every graphic below it to its rectangle, for pointers and drawing (a scroll view's
// viewport).
class RectMask : public Component {};

template <class T>
void RegisterGraphicFields(FieldSet<T>& f) {
    f.Field("color", static_cast<Color T::*>(&T::color))
        .Field("raycastTarget", static_cast<bool T::*>(&T::raycastTarget))
        .Field("material", static_cast<UIMaterial T::*>(&T::material));
}

}  // namespace engine::ui
