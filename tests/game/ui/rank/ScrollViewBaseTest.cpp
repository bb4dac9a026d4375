#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/EventHandlers.h"
#include "game/ui/UIScrollViewBase.h"
#include "tests/support/FreshGame.h"

namespace {
// A snapping view over plain nodes placed along x.
class ItemView : public UIScrollViewBase {
public:
    engine::Node* GetSelectItem(int index) override {
        return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)]
                                                                    : nullptr;
    }
    void ChangeSelectItem(int index) override { changes.push_back(index); }
    std::vector<engine::Node*> items;
    std::vector<int> changes;
};

void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
}
}  // namespace

TEST(ScrollViewBaseTest, TheNearestItemIsSelectedAndADragEndSnapsItToTheCentre) {
    FreshGame fresh;
    engine::Node* root = engine::Node::Create("View");
    engine::Node* content = engine::Node::Create("Content", root);
    engine::Node* center = engine::Node::Create("Center", root);
    auto* view = root->AddComponent<ItemView>();
    view->contentsParent = content;
    view->contentsCenter = center;
    for (float x : {0.0f, 150.0f, 300.0f}) {
        engine::Node* item = engine::Node::Create("Item", content);
        item->SetLocalPosition({x, 0, 0});
        view->items.push_back(item);
    }
    view->totalItemCount = 3;
    Frames(1);
    EXPECT_EQ(view->selectIndex, 0);
    EXPECT_EQ(view->changes, std::vector<int>{0});

    // Dragged so that the second item is 40 units right of the centre: it is selected, and the
    // release glides the content until it sits on the centre.
    content->SetLocalPosition({-110, 0, 0});
    Frames(1);
    EXPECT_EQ(view->selectIndex, 1);
    engine::ui::PointerEventData data;
    view->OnBeginDrag(data);
    view->OnEndDrag(data);
    Frames(90);
    EXPECT_NEAR(view->items[1]->position().x, 0, 0.5f);
    EXPECT_EQ(view->changes, (std::vector<int>{0, 1}));

    // The right button brings the next item to the centre; past the last there is nothing to go to.
    view->OnSelectRight();
    Frames(90);
    EXPECT_EQ(view->selectIndex, 2);
    EXPECT_NEAR(view->items[2]->position().x, 0, 0.5f);
    view->OnSelectRight();
    EXPECT_EQ(view->selectIndex, 2);
}

TEST(ScrollViewBaseTest, TheBaseViewHasNoItemsAndSelectsNothing) {
    FreshGame fresh;
    auto* view = engine::Node::Create("View")->AddComponent<UIScrollViewBase>();
    view->totalItemCount = 5;
    Frames(2);
    EXPECT_EQ(view->selectIndex, -1);
    EXPECT_FALSE(view->selectItem);
}
