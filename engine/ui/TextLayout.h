#pragma once
#include <string>
#include <vector>

#include "engine/ui/UITypes.h"

namespace engine::ui {

class Font;

struct TextSettings {
    float fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // wrap lines at the box width (else they overflow it)
    float lineSpacing = 1.0f;  // multiple of the font's line height
};

// Where each character of a text goes inside a box, in the box's local space (y up).
struct TextLayout {
    struct Placed {
        char32_t codepoint = 0;
        int charIndex = 0;   // index in the code points of the text
        float x = 0, y = 0;  // pen position on the baseline
        float advance = 0;
    };
    std::vector<Placed> glyphs;
    int lineCount = 0;
    float width = 0;   // of the widest line
    float height = 0;  // of all lines
    // Caret positions: the pen before each character and after the last (charCount + 1 entries).
    std::vector<Vec2> carets;
    float lineHeight = 0;

    static TextLayout Build(const Font& font, const std::u32string& text, const TextSettings& settings,
                            const Rect& box);
};

}  // namespace engine::ui
