#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace ReuseScroller {

// One cell of a recycling list (BaseController): a widget that shows one item of type T and is
// re-bound to another item when it scrolls out at one end and comes back at the other.
// Geometry is in the list content's coordinates: Top and Bottom are y values (up is positive),
// Left and Right x values; setting one moves the cell along that axis only.
template <class T>
class BaseCell : public engine::Component {
public:
    // Shows ITEM in the cell's widgets.
    virtual void UpdateContent(const T& item) = 0;

    engine::ui::RectTransform* rectTransform() {
        if (!rect) rect = GetComponent<engine::ui::RectTransform>();
        return rect.get();
    }

    float Width() { return rectTransform()->size().x; }
    float Height() { return rectTransform()->size().y; }
    float Left() { return Anchored().x + Local().xMin(); }
    float Right() { return Anchored().x + Local().xMax(); }
    float Top() { return Anchored().y + Local().yMax(); }
    float Bottom() { return Anchored().y + Local().yMin(); }
    void SetLeft(float v) { rectTransform()->SetAnchoredPosition({v - Local().xMin(), 0}); }
    void SetRight(float v) { rectTransform()->SetAnchoredPosition({v - Local().xMax(), 0}); }
    void SetTop(float v) { rectTransform()->SetAnchoredPosition({0, v - Local().yMax()}); }
    void SetBottom(float v) { rectTransform()->SetAnchoredPosition({0, v - Local().yMin()}); }

    void SetAnchors(engine::Vec2 min, engine::Vec2 max) { rectTransform()->SetAnchors(min, max); }
    // Bottom offset = BOTTOM, top offset = -TOP; the other axis is kept.
    void SetOffsetVertical(float top, float bottom) {
        engine::ui::RectTransform* r = rectTransform();
        r->SetOffsetMin({r->offsetMin().x, bottom});
        r->SetOffsetMax({r->offsetMax().x, -top});
    }
    // Left offset = LEFT, right offset = -RIGHT; the other axis is kept.
    void SetOffsetHorizontal(float left, float right) {
        engine::ui::RectTransform* r = rectTransform();
        r->SetOffsetMin({left, r->offsetMin().y});
        r->SetOffsetMax({-right, r->offsetMax().y});
    }

    int dataIndex = -1;

protected:
    void Awake() override { rect = GetComponent<engine::ui::RectTransform>(); }

private:
    engine::Vec2 Anchored() { return rectTransform()->anchoredPosition(); }
    engine::ui::Rect Local() { return rectTransform()->rect(); }

    engine::Ref<engine::ui::RectTransform> rect;
};

}  // namespace ReuseScroller
