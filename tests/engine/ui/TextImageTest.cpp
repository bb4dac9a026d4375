/*
 * Tests fonts, text layout and image drawing by their computed results instead of rendered pixels.
 * Text is judged by the lines, glyph positions and carets that Layout() returns, and images by the
 * vertices and commands that CanvasRenderer puts in a draw list. A test changes a component's
 * fields and then calls Layout() or Draw() again, so it also checks that the change reaches the
 * next result.
 */
#include "UITestUtil.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIReadout.h"

namespace uitest {

class TextImageTest : public UIFixture {
protected:
    // The bounding box, in canvas units, of what a draw list puts on screen.
    static Rect Extent(const UIDrawList& list) {
        // Without this an empty list would leave lo and hi at their seeds and give a box of huge
        // negative size.
        if (list.vertices().empty()) return {};
        Vec2 lo(1e9f), hi(-1e9f);
        for (auto& v : list.vertices()) {
            lo = glm::min(lo, Vec2(v.position));
            hi = glm::max(hi, Vec2(v.position));
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    UIDrawList Draw() {
        UIDrawList list;
        CanvasRenderer::Build(*canvas, list, {1, 0});
        return list;
    }
};

TEST_F(TextImageTest, TheSystemFontHasHangulAndLatinGlyphs) {
    Font* font = Font::Default();
    ASSERT_NE(font, nullptr) << "install fonts-nanum";
    EXPECT_NE(font->path().find("Nanum"), std::string::npos);
    for (char32_t c : {U'A', U'z', U'7', U'한', U'글', U'뷁'}) EXPECT_TRUE(font->HasGlyph(c)) << int(c);
    const Font::Glyph& g = font->GetGlyph(U'한', 32);
    EXPECT_TRUE(g.valid);
    EXPECT_GT(g.width, 10);
    // A file that is no font gives a clear error, not a crash.
    std::string error;
    EXPECT_EQ(Font::Load(ARENA_SOURCE_DIR "/content/config/layers.json", error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
    EXPECT_EQ(Font::Load("/no/such/font.ttf", error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST_F(TextImageTest, TextWrapsAtTheBoxWidthAndAligns) {
    Node* n = Widget(root, "Label", {0, 0}, {200, 200}, false);
    auto* t = n->AddComponent<Text>();
    t->fontSize = 20;
    t->text = "The quick brown fox jumps over the lazy dog";
    const TextLayout& wrapped = t->Layout();
    EXPECT_GE(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.width, 200.0f);
    // Glyph x is measured from the centre of the box, so a 200 unit box ends at 100; the extra 0.5
    // allows for rounding.
    for (auto& g : wrapped.glyphs) EXPECT_LE(g.x + g.advance, 100.5f) << char(g.codepoint);
    t->wrap = false;
    EXPECT_EQ(t->Layout().lineCount, 1);
    EXPECT_GT(t->Layout().width, 200.0f);
    // Korean without spaces still breaks, between syllables.
    t->wrap = true;
    t->text = "가나다라마바사아자차카타파하가나다라마바사아자차카타파하";
    EXPECT_GE(t->Layout().lineCount, 2);
    EXPECT_LE(t->Layout().width, 200.0f);
    // Explicit newlines; right alignment ends every line at the box's right edge.
    t->text = "one\ntwo three";
    t->alignment = TextAnchor::UpperRight;
    const TextLayout& l = t->Layout();
    EXPECT_EQ(l.lineCount, 2);
    float lineEnd = 0;
    // Both lines end in 'e', so the furthest right edge of an 'e' is where the text ends.
    for (auto& g : l.glyphs)
        if (g.codepoint == U'e') lineEnd = std::max(lineEnd, g.x + g.advance);
    EXPECT_NEAR(lineEnd, 100, 0.5f);
    EXPECT_EQ(l.carets.size(), 14u);  // every character and the end
}

TEST_F(TextImageTest, FillAmountCutsTheImage) {
    Node* n = Widget(root, "Gauge", {0, 0}, {200, 40});
    auto* img = n->GetComponent<Image>();
    img->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Rect want;
    };
    // The image spans x -100 to 100 and y -20 to 20. A quarter of its 200 width is 50, which
    // starts at -100 for origin 0 and at 100 - 50 = 50 for origin 1; half its height of 40 is the
    // 20 units up from -20.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {-100, -20, 50, 40}},
        {FillMethod::Horizontal, 1, 0.25f, {50, -20, 50, 40}},
        {FillMethod::Vertical, 0, 0.5f, {-100, -20, 200, 20}},
        {FillMethod::Radial360, 2, 1.0f, {-100, -20, 200, 40}},
        {FillMethod::Radial360,
         2,
         0.25f,
         {0, 0, 100, 20}},  // clockwise from the top: the upper-right quarter
    };
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        Rect got = Extent(Draw());
        EXPECT_NEAR(got.x, c.want.x, 0.5f);
        EXPECT_NEAR(got.y, c.want.y, 0.5f);
        EXPECT_NEAR(got.width, c.want.width, 0.5f);
        EXPECT_NEAR(got.height, c.want.height, 0.5f);
    }
    // A negative amount is stored as 0, and an image filled to 0 adds no vertices at all.
    img->SetFillAmount(-1);
    EXPECT_EQ(img->fillAmount, 0);
    EXPECT_TRUE(Draw().vertices().empty());
    std::string error;
    EXPECT_EQ(UIReadout::Read(*n, "fill", error), "0");
}

TEST_F(TextImageTest, HiddenGroupsDrawNothingAndTintsMultiply) {
    Node* panel = Widget(root, "Panel", {0, 0}, {100, 100});
    auto* img = panel->GetComponent<Image>();
    img->color = {1, 0.5f, 0, 1};
    img->tint = {0.5f, 0.5f, 0.5f, 1};
    auto list = Draw();
    ASSERT_FALSE(list.vertices().empty());
    // Colour times tint, channel by channel: 1 * 0.5, 0.5 * 0.5, 0 * 0.5 and 1 * 1.
    EXPECT_EQ(list.vertices()[0].color, (Color{0.5f, 0.25f, 0, 1}));
    EXPECT_FALSE(list.commands()[0].grayscale);
    img->material = UIMaterial::GrayScale;  // locked items draw grey
    EXPECT_TRUE(Draw().commands()[0].grayscale);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    EXPECT_FLOAT_EQ(Draw().vertices()[0].color.a, 0.5f);
    group->SetVisible(false);
    EXPECT_TRUE(Draw().vertices().empty());
    std::string error;
    // The readout gives the image's own colour, without the tint or the group's alpha, and works
    // while the group is hidden; 0.5 becomes hex 80, which is 128 of 255.
    EXPECT_EQ(UIReadout::Read(*panel, "color", error), "#FF8000FF");
    // Letter case does not matter, and a colour without alpha matches one whose alpha is FF.
    // Numbers may differ slightly, by 0.0001 below but not by 0.1.
    EXPECT_TRUE(UIReadout::Matches("#ff8000", "#FF8000FF"));
    EXPECT_TRUE(UIReadout::Matches("0.5 1", "0.5001 1"));
    EXPECT_FALSE(UIReadout::Matches("0.5", "0.6"));
}

}  // namespace uitest
