#include <string>
#include <vector>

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

// Layout is incremental: these check that every kind of change reaches the widgets it moves.
class IncrementalLayoutTest : public UIFixture {
protected:
    // A panel whose lower-left corner is its pivot, so its children's anchor references are
    // away from the origin and a widget left unlaid-out shows.
    Node* Panel(Node* parent, const char* name, Vec2 pos, Vec2 size) {
        Node* n = Widget(parent, name, pos, size);
        n->GetComponent<RectTransform>()->SetPivot({0, 0});
        return n;
    }
};

TEST_F(IncrementalLayoutTest, AResizeReachesEveryWidgetItMoves) {
    // A panel with a stretched header that carries a badge in its top-right corner, and a
    // centred icon: resizing the panel moves all three, through the header's own new size.
    Node* panel = Panel(root, "Panel", {0, 0}, {400, 300});
    Node* header = Widget(panel, "Header", {0, 0}, {0, 40});
    auto* headerRt = header->GetComponent<RectTransform>();
    headerRt->SetAnchors({0, 1}, {1, 1});
    headerRt->SetPivot({0.5f, 1});
    Node* badge = Widget(header, "Badge", {-5, -5}, {20, 20});
    auto* badgeRt = badge->GetComponent<RectTransform>();
    badgeRt->SetAnchors({1, 1}, {1, 1});
    badgeRt->SetPivot({1, 1});
    Node* icon = Widget(panel, "Icon", {0, 0}, {50, 50});

    panel->GetComponent<RectTransform>()->SetSizeDelta({600, 200});
    EXPECT_EQ(header->localPosition(), Vec3(300, 200, 0));
    EXPECT_FLOAT_EQ(headerRt->size().x, 600);
    EXPECT_EQ(badge->localPosition(), Vec3(295, -5, 0));
    EXPECT_EQ(icon->localPosition(), Vec3(300, 100, 0));

    // A tween that moved the badge is kept as its new anchored position through the next resize.
    badge->SetLocalPosition({280, -10, 0});
    panel->GetComponent<RectTransform>()->SetSizeDelta({500, 200});
    EXPECT_EQ(badge->localPosition(), Vec3(230, -10, 0));
    EXPECT_EQ(badgeRt->anchoredPosition(), Vec2(-20, -10));
}

TEST_F(IncrementalLayoutTest, AWidgetMovedUnderAnotherParentIsLaidOutThere) {
    Node* left = Panel(root, "Left", {-300, 0}, {200, 200});
    Node* right = Panel(root, "Right", {300, 0}, {100, 400});
    Node* item = Widget(left, "Item", {10, 0}, {20, 20});
    EXPECT_EQ(item->localPosition(), Vec3(110, 100, 0));

    // Pooled items move parents and are put back at their anchor, as the goods lists do it.
    item->SetParent(right, false);
    Frames(1);
    EXPECT_EQ(item->localPosition(), Vec3(60, 200, 0));
    EXPECT_EQ(item->GetComponent<RectTransform>()->anchoredPosition(), Vec2(10, 0));

    // The same while the item is switched off: it is laid out all the same, as before.
    item->SetActive(false);
    item->SetParent(left, false);
    Frames(1);
    EXPECT_EQ(item->localPosition(), Vec3(110, 100, 0));
}

TEST_F(IncrementalLayoutTest, AWidgetMadeSwitchedOffIsLaidOutBeforeItComesOn) {
    Node* panel = Panel(root, "Panel", {0, 0}, {200, 100});
    Frames(1);  // the new canvas's first pass is done
    Node* hidden = panel->CreateChild("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<RectTransform>();  // not awake while switched off
    Frames(1);
    EXPECT_EQ(hidden->localPosition(), Vec3(100, 50, 0));
}

TEST_F(IncrementalLayoutTest, ACanvasThatComesOnLaysOutWhatChangedWhileItWasOff) {
    Node* second = Node::Create("Second");
    second->AddComponent<Canvas>();
    Node* left = Panel(second, "Left", {-300, 0}, {200, 200});
    Node* right = Panel(second, "Right", {300, 0}, {100, 400});
    Node* item = Widget(left, "Item", {0, 0}, {20, 20});
    second->SetActive(false);
    item->SetParent(right, false);
    Frames(1);
    second->SetActive(true);
    Frames(1);
    EXPECT_EQ(item->localPosition(), Vec3(50, 200, 0));
}

TEST_F(IncrementalLayoutTest, AWidgetFollowsItsParentGainingOrLosingARectangle) {
    // A stretched item under a plain holder node: an empty parent rectangle.
    Node* holder = root->CreateChild("Holder");
    Node* item = Widget(holder, "Item", {10, 0}, {-20, -20});
    auto* itemRt = item->GetComponent<RectTransform>();
    itemRt->SetAnchors({0, 0}, {1, 1});
    Frames(1);
    EXPECT_EQ(itemRt->size(), Vec2(-20, -20));

    auto* holderRt = holder->AddComponent<RectTransform>();
    holderRt->SetPivot({0, 0});
    holderRt->SetSizeDelta({200, 100});
    EXPECT_EQ(itemRt->size(), Vec2(180, 80));
    EXPECT_EQ(item->localPosition(), Vec3(110, 50, 0));

    DestroyImmediate(holderRt);
    Frames(1);
    EXPECT_EQ(itemRt->size(), Vec2(-20, -20));
    EXPECT_EQ(item->localPosition(), Vec3(10, 0, 0));
}

TEST_F(LayoutTest, ActiveCanvasesComeTopMostFirst) {
    // The fixture's canvas plus three more: a higher order, a later root with the same order,
    // one switched off and one nested inside another.
    Node* high = Node::Create("High");
    high->AddComponent<Canvas>()->sortingOrder = 5;
    Node* later = Node::Create("Later");
    Canvas* laterCanvas = later->AddComponent<Canvas>();
    Node* off = Node::Create("Off");
    off->AddComponent<Canvas>();
    off->SetActive(false);
    Node* nested = later->CreateChild("Nested");
    nested->AddComponent<Canvas>()->sortingOrder = 9;
    auto names = [] {
        std::vector<std::string> out;
        for (Canvas* c : Canvas::ActiveCanvases()) out.push_back(c->node().name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"High", "Later", "Canvas"}));

    later->SetSiblingIndex(0);  // now the earliest root: under the fixture's canvas
    EXPECT_EQ(names(), (std::vector<std::string>{"High", "Canvas", "Later"}));
    laterCanvas->SetEnabled(false);  // its nested canvas is a root canvas now
    off->SetActive(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Nested", "High", "Off", "Canvas"}));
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
