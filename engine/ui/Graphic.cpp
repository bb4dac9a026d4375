/*
 * Supplies drawable components with their rectangle and final colour; Populate is the hook that
 * subclasses such as Image override to add geometry.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

const Registration<RectMask> rectMaskReg("RectMask");

RectTransform* Graphic::rectTransform() const {
    if (RectTransform* rt = rectCache.get()) return rt;
    RectTransform* rt = node().GetComponent<RectTransform>();
    rectCache = rt;
    return rt;
}

// Colour 0.8 with tint 0.5 draws as 0.4; canvas groups fade alpha only.
Color Graphic::DrawColor() const {
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    c.a *= CanvasGroup::AlphaOf(node());
    return c;
}

void Graphic::Populate(UIDrawList&, const UIDrawContext&) {}

}  // namespace engine::ui
