#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace engine::ui {

namespace {
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}
// Hangul, kana and CJK ideographs may break between any two characters.
bool BreaksAnywhere(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF);
}

struct Line {
    int begin = 0, end = 0;  // code point range, without the trailing break
    float width = 0;
};
}  // namespace

TextLayout TextLayout::Build(const Font& font, const std::u32string& text, const TextSettings& s,
                             const Rect& box) {
    TextLayout out;
    float size = s.fontSize;
    out.lineHeight = font.LineHeight(size) * s.lineSpacing;
    const int n = static_cast<int>(text.size());
    std::vector<float> adv(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (text[i] == U'\n') continue;
        adv[i] = font.Advance(text[i], size);
        if (i + 1 < n && text[i + 1] != U'\n') adv[i] += font.Kerning(text[i], text[i + 1], size);
    }

    // Break into lines: at newlines, and when wrapping at the last space or breakable character
    // that fits; a word wider than the box is broken where it overflows.
    std::vector<Line> lines;
    int start = 0;
    while (start <= n) {
        Line line{start, start, 0};
        float w = 0;
        int lastBreak = -1;  // index after which we may break
        int i = start;
        bool hardBreak = false;
        for (; i < n; ++i) {
            if (text[i] == U'\n') {
                hardBreak = true;
                break;
            }
            if (s.wrap && w + adv[i] > box.width && i > start && !IsSpace(text[i])) {
                break;
            }
            w += adv[i];
            if (IsSpace(text[i]) || BreaksAnywhere(text[i]) || (i + 1 < n && BreaksAnywhere(text[i + 1])))
                lastBreak = i;
        }
        int end = i, next = i;
        if (hardBreak) {
            next = i + 1;
        } else if (i < n) {
            if (lastBreak >= start) end = next = lastBreak + 1;
        }
        // Trailing spaces do not count towards the line's width.
        int visibleEnd = end;
        while (visibleEnd > start && IsSpace(text[visibleEnd - 1])) --visibleEnd;
        line.end = end;
        for (int k = start; k < visibleEnd; ++k) line.width += adv[k];
        lines.push_back(line);
        if (i >= n && !hardBreak) break;
        // Skip the spaces that caused a soft break.
        if (!hardBreak)
            while (next < n && IsSpace(text[next])) ++next;
        start = next;
        if (start == n && !hardBreak) break;
    }

    out.lineCount = static_cast<int>(lines.size());
    out.height = out.lineHeight * out.lineCount;
    for (auto& l : lines) out.width = std::max(out.width, l.width);

    int h = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
    int v = static_cast<int>(s.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    float top = v == 0 ? box.yMax() : v == 1 ? box.center().y + out.height * 0.5f : box.yMin() + out.height;
    float ascent = font.Ascent(size);
    float descent = font.Descent(size);
    // Centre the glyph box of each line inside its line height.
    float baselineInLine = (out.lineHeight - (ascent - descent)) * 0.5f + ascent;

    out.carets.assign(static_cast<size_t>(n) + 1, Vec2(box.xMin(), top - baselineInLine));
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x = h == 0 ? box.xMin() : h == 1 ? box.center().x - l.width * 0.5f : box.xMax() - l.width;
        float y = top - baselineInLine - out.lineHeight * static_cast<float>(li);
        for (int k = l.begin; k < l.end; ++k) {
            out.carets[k] = {x, y};
            if (text[k] != U'\n') out.glyphs.push_back({text[k], k, x, y, adv[k]});
            x += adv[k];
        }
        // The position after the line's last character (and of a following newline).
        int after = l.end;
        if (after <= n) out.carets[after] = {x, y};
    }
    return out;
}

}  // namespace engine::ui
