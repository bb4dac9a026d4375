#include "UITestUtil.h"

namespace uitest {

class LayoutTest : public UIFixture {};

TEST_F(LayoutTest, CanvasScalesReferenceResolutionToTheScreen) {
    struct Case {
        int w, h;
        float match;
        Vec2 size;
        float scale;
    };
    const Case cases[] = {
        {1280, 720, 0.5f, {1280, 720}, 1.0f},
        {1920, 1080, 0.5f, {1280, 720}, 1.5f},
        {640, 360, 0.0f, {1280, 720}, 0.5f},
        {2560, 1080, 1.0f, {2560.0f / 1.5f, 720}, 1.5f},  // ultra-wide matched on height: wider canvas
        {1280, 1024, 0.0f, {1280, 1024}, 1.0f},           // matched on width: taller canvas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        canvas->Layout();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
        EXPECT_NEAR(canvas->canvasSize().x, c.size.x, 0.01);
        EXPECT_NEAR(canvas->canvasSize().y, c.size.y, 0.01);
        EXPECT_NEAR(root->GetComponent<RectTransform>()->size().x, c.size.x, 0.01);
    }
}

TEST_F(LayoutTest, AnchorsFollowTheParentRectangle) {
    // A bar stretched along the top edge, 20 units in from each side, and a badge in the
    // bottom-right corner.
    Node* bar = Widget(root, "Bar", {0, 0}, {-40, 80});
    auto* barRt = bar->GetComponent<RectTransform>();
    barRt->SetPivot({0.5f, 1});
    barRt->SetAnchors({0, 1}, {1, 1});
    barRt->SetAnchoredPosition({0, -10});
    Node* badge = Widget(root, "Badge", {0, 0}, {50, 50});
    auto* badgeRt = badge->GetComponent<RectTransform>();
    badgeRt->SetPivot({1, 0});
    badgeRt->SetAnchors({1, 0}, {1, 0});
    badgeRt->SetAnchoredPosition({-5, 5});

    EXPECT_FLOAT_EQ(barRt->size().x, 1240);
    EXPECT_FLOAT_EQ(bar->localPosition().y, 360 - 10);
    EXPECT_FLOAT_EQ(badge->localPosition().x, 640 - 5);
    EXPECT_FLOAT_EQ(badge->localPosition().y, -360 + 5);

    // A wider screen matched on height: the bar stretches, the badge stays in its corner.
    Screen::SetSize(1600, 720);
    canvas->matchWidthOrHeight = 1;
    canvas->Layout();
    EXPECT_FLOAT_EQ(barRt->size().x, 1560);
    EXPECT_FLOAT_EQ(badge->localPosition().x, 800 - 5);
    EXPECT_FLOAT_EQ(barRt->anchoredPosition().y, -10);
}

TEST_F(LayoutTest, MovingTheNodeDirectlyBecomesTheAnchoredPosition) {
    // Tweens move nodes by their local position; the layout must keep that, not undo it.
    Node* icon = Widget(root, "Icon", {100, 0}, {40, 40});
    auto* rt = icon->GetComponent<RectTransform>();
    icon->SetLocalPosition({150, 20, 5});
    canvas->Layout();
    EXPECT_EQ(rt->anchoredPosition(), Vec2(150, 20));
    EXPECT_EQ(icon->localPosition(), Vec3(150, 20, 5));  // the depth is the widget's own
}

TEST_F(LayoutTest, ScreenAndUiWorldConvertBothWays) {
    Screen::SetSize(1920, 1080);
    canvas->Layout();
    EXPECT_EQ(canvas->ScreenToWorld({960, 540}), Vec3(0, 0, 0));
    EXPECT_EQ(canvas->ScreenToWorld({0, 0}), Vec3(-640, -360, 0));
    EXPECT_EQ(canvas->WorldToScreen({640, 360, 0}), Vec2(1920, 1080));
    // Reference coordinates are top-left based, as designers and scripts give them.
    EXPECT_EQ(Canvas::ReferenceToScreen({0, 0}), Vec2(0, 1080));
    EXPECT_EQ(Canvas::ReferenceToScreen({640, 360}), Vec2(960, 540));
}

}  // namespace uitest
