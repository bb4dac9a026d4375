/*
 * Tests how a ScrollRect turns drags, releases and direct sets into the vertical anchored position
 * of its content. The fixture builds the view and content, then each test moves the content
 * through EventSystem or the normalized setter and reads the position back. Drag() presses and
 * moves but does not release, so a test calls PointerUp() itself before it steps frames to watch
 * inertia or spring-back. With 1000 units of content in a 300 unit view, the anchored y runs from
 * 0 at the top to 700 at the bottom.
 */
#include "UITestUtil.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace uitest {

// A vertical list: a 200x300 view over content 1000 units tall, anchored to the view's top.
class ScrollRectTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        view = Widget(root, "View", {0, 0}, {200, 300});
        view->AddComponent<RectMask>();
        Node* c = Widget(view, "Content", {0, 0}, {0, 1000});
        content = c->GetComponent<RectTransform>();
        // Stretched across the view with the pivot on the top edge, so a width delta of 0 means as
        // wide as the view and y = 0 puts the two top edges together.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->onValueChanged.push_back([this](Vec2 p) { heard.push_back(p.y); });
    }
    Node* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<float> heard;
};

TEST_F(ScrollRectTest, NormalizedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-3);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 350, 1e-3);
    EXPECT_NEAR(heard.back(), 0.5f, 1e-4);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ScrollRectTest, ClampedContentNeverLeavesItsEnds) {
    scroll->movementType = MovementType::Clamped;
    Drag(Screen({0, 0}), Screen({0, -200}));  // pulling down at the top
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
    EventSystem::PointerUp(0, Screen({0, -200}));
    // Twenty steps add up to 1200 units of upward travel against a range of 700, so the clamp has
    // to hold on the later moves too.
    Drag(Screen({0, -100}), Screen({0, 1100}), 0, 20);  // far past the bottom end
    EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-3);
    EventSystem::PointerUp(0, Screen({0, 1100}));
    Frames(30);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
    // Content shorter than the view cannot move at all.
    content->SetSizeDelta({0, 100});
    scroll->SetVerticalNormalizedPosition(1);
    Drag(Screen({0, 0}), Screen({0, 100}));
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
}

TEST_F(ScrollRectTest, ElasticOverscrollSpringsBackAfterRelease) {
    Drag(Screen({0, 0}), Screen({0, -150}), 0, 10);
    float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -150);  // rubber band: less than the finger moved
    EventSystem::PointerUp(0, Screen({0, -150}));
    Frames(90);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5);
}

TEST_F(ScrollRectTest, AFlickKeepsMovingAndSlowsDown) {
    // A quick upward flick over a few frames.
    EventSystem::PointerDown(0, Screen({0, 0}));
    // One 1/60 s frame follows each move so that a speed can be measured: 20 units a frame is
    // about 1200 units per second.
    for (int i = 1; i <= 4; ++i) {
        EventSystem::PointerMove(0, Screen({0, 20.0f * i}));
        Frames(1);
    }
    EventSystem::PointerUp(0, Screen({0, 80}));
    float released = content->anchoredPosition().y;
    float speed = scroll->velocity.y;
    EXPECT_GT(speed, 100);
    Frames(10);
    EXPECT_GT(content->anchoredPosition().y, released + 10);
    EXPECT_LT(scroll->velocity.y, speed);
    Frames(600);
    EXPECT_EQ(scroll->velocity.y, 0);
    EXPECT_LE(content->anchoredPosition().y, 700.5f);  // settled inside the range
}

}  // namespace uitest
