/*
 * Turns a label's string into glyph quads on the draw list. Layout() places the characters in
 * canvas units and rebuilds only when its key differs; Populate() then picks a glyph pixel size
 * from the current scale and maps each placed glyph to a quad. Placement does not depend on the
 * screen scale, so zooming changes the glyph images chosen but not the line breaks.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

const Registration<Text> textReg("Text", [](auto& f) {
    RegisterGraphicFields(f);
    f.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outline", &Text::outline)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineDistance", &Text::outlineDistance)
        .Field("shadow", &Text::shadow)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowDistance", &Text::shadowDistance);
});

const TextLayout& Text::Layout() {
    Rect box = rectTransform() ? rectTransform()->rect() : Rect{};
    // Colours, shadow and outline are left out, since they matter only in Populate(). A new
    // setting that affects placement has to join Key, or a stale layout would be returned.
    Key key{text, fontSize, box.width, box.height, lineSpacing, alignment, wrap};
    if (cached && key == cacheKey) return layout;
    cacheKey = key;
    cached = true;
    Font* font = Font::Default();
    if (!font) {
        layout = {};
        return layout;
    }
    layout =
        TextLayout::Build(*font, DecodeUtf8(text), {effectiveFontSize(), alignment, wrap, lineSpacing}, box);
    return layout;
}

float Text::preferredWidth() {
    Font* font = Font::Default();
    if (!font) return 0;
    // With wrap off the empty box limits nothing, so the result is the widest line between
    // newlines. This bypasses the cache and builds a layout on each call.
    return TextLayout::Build(*font, DecodeUtf8(text), {effectiveFontSize(), alignment, false, lineSpacing},
                             {})
        .width;
}

float Text::preferredHeight() {
    return Layout().height;
}

void Text::Populate(UIDrawList& list, const UIDrawContext& context) {
    Font* font = Font::Default();
    if (!font || text.empty()) return;
    const TextLayout& l = Layout();
    const Mat4& m = node().localToWorldMatrix();
    // Glyphs are rasterised at the size they cover on screen, so text stays sharp at any scale.
    float pixelScale = context.pixelsPerUnit * glm::length(Vec3(m[0]));
    if (pixelScale <= 0) return;
    float size = effectiveFontSize();
    // Size 24 at scale 1.5 gives 36 pixels and a unit of 24/36, so a glyph 30 pixels wide covers
    // 20 canvas units. The minimum of 1 keeps the next division valid for tiny text.
    int pixelSize = std::max(1, static_cast<int>(std::lround(size * pixelScale)));
    float unit = size / static_cast<float>(pixelSize);  // canvas units per glyph pixel
    bool grey = material == UIMaterial::GrayScale;

    auto emit = [&](Vec2 offset, const Color& c) {
        for (const auto& g : l.glyphs) {
            const Font::Glyph& glyph = font->GetGlyph(g.codepoint, pixelSize);
            if (!glyph.valid) continue;
            // offsetY is the glyph's top above the baseline, so subtracting the height gives the
            // lower edge.
            Rect q{g.x + glyph.offsetX * unit + offset.x,
                   g.y + (glyph.offsetY - glyph.height) * unit + offset.y, glyph.width * unit,
                   glyph.height * unit};
            const float size = static_cast<float>(Font::kPageSize);
            Vec4 uv(glyph.x / size, (glyph.y + glyph.height) / size, (glyph.x + glyph.width) / size,
                    glyph.y / size);
            list.AddRect(UITexture::Glyphs, glyph.page, grey, m, q, uv, c);
        }
    };
    Color base = DrawColor();
    // Shadow and outline fade with the text: alpha 0.5 under a base alpha of 0.4 draws at 0.2.
    auto faded = [&](Color c) {
        c.a *= base.a;
        return c;
    };
    // Commands play back in order, so the shadow goes in first, then the outline, and the text
    // last on top.
    if (shadow) emit(shadowDistance, faded(shadowColor));
    if (outline) {
        Vec2 d = outlineDistance;
        for (Vec2 o : {Vec2(d.x, d.y), Vec2(-d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, -d.y)})
            emit(o, faded(outlineColor));
    }
    emit({0, 0}, base);
}

}  // namespace engine::ui
