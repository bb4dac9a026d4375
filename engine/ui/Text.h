#pragma once
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

class Font;

// A UTF-8 label. Headless it keeps its text and settings and can still measure itself.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
    // Outline: four copies offset by outlineDistance beneath the text; shadow: one copy.
    bool outline = false;
    Color outlineColor{0, 0, 0, 0.5f};
    Vec2 outlineDistance{1.5f, 1.5f};
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.5f};
    Vec2 shadowDistance{2, -2};

    // Labels with no size of their own (0) draw at this size.
    static constexpr float kDefaultFontSize = 14;
    float effectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }

    void SetText(std::string value) { text = std::move(value); }
    // The size the text wants at its current width (for content that grows with its text).
    float preferredWidth();
    float preferredHeight();
    // The layout in the rectangle's local space (cached until something changes).
    const TextLayout& Layout();

    void Populate(UIDrawList& list, const UIDrawContext& context) override;

    Text() { raycastTarget = false; }

private:
    struct Key {
        std::string text;
        float size = 0, width = 0, height = 0, spacing = 0;
        TextAnchor align = TextAnchor::UpperLeft;
        bool wrap = false;
        bool operator==(const Key&) const = default;
    };
    Key cacheKey;
    bool cached = false;
    TextLayout layout;
};

}  // namespace engine::ui
