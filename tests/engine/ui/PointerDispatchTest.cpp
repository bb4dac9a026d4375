#include <vector>

#include "UITestUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"

namespace uitest {

// Records every pointer event it gets.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    void Add(const char* what, const PointerEventData& d) {
        log->push_back(node().name() + " " + what + " " + std::to_string(d.pointerId));
    }
    void OnPointerDown(PointerEventData& d) override { Add("down", d); }
    void OnPointerUp(PointerEventData& d) override { Add("up", d); }
    void OnPointerClick(PointerEventData& d) override { Add("click", d); }
    void OnPointerEnter(PointerEventData& d) override { Add("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Add("exit", d); }
    void OnBeginDrag(PointerEventData& d) override { Add("begin", d); }
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData& d) override { Add("end", d); }
};

class PointerDispatchTest : public UIFixture {
protected:
    Recorder* Record(Node* n) {
        auto* r = n->AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    std::vector<std::string> log;
};

TEST_F(PointerDispatchTest, TheTopMostTargetInSiblingOrderTakesThePress) {
    Node* back = Widget(root, "Back", {0, 0}, {300, 300});
    Node* front = Widget(root, "Front", {50, 0}, {100, 100});
    Node* child = Widget(back, "BackChild", {-100, 0}, {60, 60});
    Node* label = Widget(front, "Label", {0, 0}, {100, 100}, false);  // no graphic: not a target
    for (Node* n : {back, front, child, label}) Record(n);

    EXPECT_EQ(EventSystem::Raycast(Screen({50, 0})), front);    // the later sibling is on top
    EXPECT_EQ(EventSystem::Raycast(Screen({-100, 0})), child);  // a child draws over its parent
    EXPECT_EQ(EventSystem::Raycast(Screen({0, 120})), back);
    EXPECT_EQ(EventSystem::Raycast(Screen({400, 0})), nullptr);

    front->SetSiblingIndex(0);
    EXPECT_EQ(EventSystem::Raycast(Screen({50, 0})), back);
    front->SetAsLastSibling();

    Tap(Screen({50, 0}));
    // Front takes the press and the click; the label under it is not a raycast target, and
    // the handler search starts at the hit.
    std::vector<std::string> want = {"Front enter 0", "Front down 0", "Front up 0", "Front click 0",
                                     "Front exit 0"};
    EXPECT_EQ(log, want);
}

TEST_F(PointerDispatchTest, GroupsMasksAndCanvasOrderDecideWhatIsHit) {
    Node* under = Widget(root, "Under", {0, 0}, {400, 400});
    Node* popup = Widget(root, "Popup", {0, 0}, {200, 200});
    auto* group = popup->AddComponent<CanvasGroup>();
    EXPECT_EQ(EventSystem::Raycast(Screen({0, 0})), popup);
    group->SetVisible(false);  // hidden: pointers pass through to what is below
    EXPECT_EQ(EventSystem::Raycast(Screen({0, 0})), under);
    group->SetVisible(true);

    // A mask clips its children for pointers as well.
    Node* view = Widget(root, "View", {300, 0}, {100, 100});
    view->AddComponent<RectMask>();
    Node* item = Widget(view, "Item", {0, 80}, {100, 100});  // half outside the view
    EXPECT_EQ(EventSystem::Raycast(Screen({300, 40})), item);
    EXPECT_EQ(EventSystem::Raycast(Screen({300, 110})), nullptr);

    // A second canvas with a higher sorting order is on top of the first.
    Node* overlay = Node::Create("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = 10;
    Node* dim = Widget(overlay, "Dim", {0, 0}, {50, 50});
    EXPECT_EQ(EventSystem::Raycast(Screen({0, 0})), dim);
    auto hits = EventSystem::RaycastAll(Screen({0, 0}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[1], popup);
    EXPECT_EQ(hits[2], under);
}

TEST_F(PointerDispatchTest, TwoPointersHoldTwoWidgetsAtOnce) {
    Node* left = Widget(root, "Left", {-400, -200}, {200, 200});
    Node* right = Widget(root, "Right", {400, -200}, {200, 200});
    Record(left);
    Record(right);
    EventSystem::PointerDown(0, Screen({-400, -200}));
    EventSystem::PointerDown(1, Screen({400, -200}));
    EXPECT_EQ(EventSystem::pressedPointers(), (std::vector<int>{0, 1}));
    // Each finger drags its own widget; lifting one leaves the other held.
    EventSystem::PointerMove(0, Screen({-350, -150}));
    EventSystem::PointerMove(1, Screen({450, -150}));
    EventSystem::PointerUp(0, Screen({-350, -150}));
    EXPECT_TRUE(EventSystem::IsPointerDown(1));
    EXPECT_FALSE(EventSystem::IsPointerDown(0));
    EventSystem::PointerUp(1, Screen({450, -150}));
    std::vector<std::string> want = {"Left enter 0", "Left down 0",   "Right enter 1", "Right down 1",
                                     "Left begin 0", "Right begin 1", "Left up 0",     "Left click 0",
                                     "Left end 0",   "Left exit 0",   "Right up 1",    "Right click 1",
                                     "Right end 1",  "Right exit 1"};
    EXPECT_EQ(log, want);
}

TEST_F(PointerDispatchTest, ReleasingOutsideOrDraggingAwayCancelsTheClick) {
    Node* list = Widget(root, "List", {0, 0}, {400, 400});
    Record(list);  // takes drags
    Node* b = Widget(list, "Button", {0, 0}, {100, 100});
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });

    Tap(CentreOf(b));
    EXPECT_EQ(clicks, 1);
    // Released off the button: no click.
    EventSystem::PointerDown(0, CentreOf(b));
    EXPECT_TRUE(button->isPressed());
    EventSystem::PointerUp(0, Screen({150, 150}));
    EXPECT_EQ(clicks, 1);
    // Dragged past the threshold: the list takes the drag and the button is released unclicked.
    log.clear();
    Drag(CentreOf(b), CentreOf(b) + Vec2(0, 30));
    EXPECT_FALSE(button->isPressed());
    EventSystem::PointerUp(0, CentreOf(b) + Vec2(0, 30));
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "List begin 0"), log.end());
    // A disabled button is tinted and ignores taps.
    button->SetInteractable(false);
    Tap(CentreOf(b));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->GetComponent<Image>()->tint, button->disabledColor);
}

TEST_F(PointerDispatchTest, SliderFollowsThePointerAlongItsTrack) {
    Node* s = Widget(root, "Slider", {0, 0}, {200, 20});
    Node* fillArea = Widget(s, "FillArea", {0, 0}, {200, 20}, false);
    Node* fill = Widget(fillArea, "Fill", {0, 0}, {0, 0});
    fill->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    auto* slider = s->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> heard;
    slider->onValueChanged.push_back([&](float v) { heard.push_back(v); });

    EventSystem::PointerDown(0, Screen({-50, 0}));  // a quarter along
    EXPECT_FLOAT_EQ(slider->value, 3);              // 2.5 rounded to a whole number
    EventSystem::PointerMove(0, Screen({40, 0}));
    EventSystem::PointerMove(0, Screen({500, 0}));  // past the end: clamped
    EventSystem::PointerUp(0, Screen({500, 0}));
    EXPECT_FLOAT_EQ(slider->value, 10);
    EXPECT_EQ(fill->GetComponent<RectTransform>()->anchorMax(), Vec2(1, 1));
    slider->SetValue(-5);
    EXPECT_FLOAT_EQ(slider->value, 0);
    EXPECT_EQ(fill->GetComponent<RectTransform>()->size().x, 0);
    EXPECT_EQ(heard, (std::vector<float>{3, 7, 10, 0}));
}

}  // namespace uitest
