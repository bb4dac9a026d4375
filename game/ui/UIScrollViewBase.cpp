/*
 * Keeps track of the item nearest the view and glides the content to centre it. Update chooses the
 * selection from positions alone, so it also follows the content during a drag or a glide. The end
 * of a drag and the left and right buttons both measure a distance to contentsCenter and pass it
 * to StartSnap. All glides share moveCenterCo, and starting one stops the one before.
 */
#include "game/ui/UIScrollViewBase.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/ScrollRect.h"

namespace {
const engine::Registration<UIScrollViewBase> registration("UIScrollViewBase", [](auto& f) {
    f.Field("contentsParent", &UIScrollViewBase::contentsParent)
        .Field("contentsCenter", &UIScrollViewBase::contentsCenter)
        .Field("item", &UIScrollViewBase::item)
        .Field("totalItemCount", &UIScrollViewBase::totalItemCount);
});
}  // namespace

engine::Node* UIScrollViewBase::GetSelectItem(int) {
    return nullptr;
}

void UIScrollViewBase::ChangeSelectItem(int) {}

void UIScrollViewBase::OnEnable() {
    if (contentsParent) moveCenter = contentsParent->localPosition();
    // With the selection cleared, the next Update that finds an item in range reports it through
    // ChangeSelectItem, even if it is the same one as before.
    selectItem.Reset();
}

void UIScrollViewBase::Start() {
    if (auto* scroll = GetComponent<engine::ui::ScrollRect>())
        scrollType = scroll->horizontal ? scrollDir::horizontal : scrollDir::vertical;
}

void UIScrollViewBase::Update() {
    const float p = node().position()[Axis()];
    int nearest = -1;
    // Starting at the range limit, with a strict comparison below, excludes items 100 units away
    // or more.
    float nearestDistance = kSelectRange;
    engine::Node* nearestItem = nullptr;
    for (int i = 0; i < totalItemCount; ++i) {
        engine::Node* candidate = GetSelectItem(i);
        if (!candidate || !candidate->activeInHierarchy()) continue;
        float d = std::abs(candidate->position()[Axis()] - p);
        if (d < nearestDistance) {  // ties keep the lower index
            nearestDistance = d;
            nearest = i;
            nearestItem = candidate;
        }
    }
    // With no item in range the previous selection stands. Comparing nodes makes ChangeSelectItem
    // run once per change, not every frame.
    if (nearestItem && nearestItem != selectItem.get()) {
        selectItem = nearestItem;
        selectIndex = nearest;
        ChangeSelectItem(nearest);
    }
}

void UIScrollViewBase::OnBeginDrag(engine::ui::PointerEventData&) {
    drag = true;
    moving = false;
    // A glide still running would pull the content against the drag.
    if (moveCenterCo) StopRoutine(moveCenterCo);
}

void UIScrollViewBase::OnEndDrag(engine::ui::PointerEventData&) {
    drag = false;
    if (!selectItem) return;
    float distance = DistanceToCenter(*selectItem);
    if (std::abs(distance) > kSnapEpsilon) StartSnap(distance);
}

float UIScrollViewBase::DistanceToCenter(const engine::Node& target) const {
    // A distance of 0 is below the snap threshold, so a view without a centre node never glides.
    if (!contentsCenter) return 0;
    return contentsCenter->position()[Axis()] - target.position()[Axis()];
}

void UIScrollViewBase::StartSnap(float distance) {
    if (!contentsParent) return;
    if (moveCenterCo) StopRoutine(moveCenterCo);
    moving = true;
    moveCenterCo = StartRoutine(MoveCenter(distance));
}

engine::Routine UIScrollViewBase::MoveCenter(float distance) {
    engine::Ref<engine::Node> content = contentsParent;
    if (!content) co_return;
    const int axis = Axis();
    // The goal is fixed when the glide starts, so a selection change on the way does not redirect
    // it. Moving the content by the item's distance puts the item on the centre.
    const float target = content->position()[axis] + distance;
    float elapsed = 0;
    for (;;) {
        co_await engine::Wait(kSnapStep);
        if (!content) co_return;
        engine::Vec3 p = content->position();
        // Each step covers a tenth of what is left: 100 units become 90, then 81. The glide ends
        // within 0.1 units of the goal or after about a second; from 100 units the time limit
        // comes first, with less than 0.2 units left.
        p[axis] = p[axis] + (target - p[axis]) * 0.1f;
        content->SetPosition(p);
        elapsed += kSnapStep;
        if (std::abs(target - p[axis]) < kSnapEpsilon || elapsed > 1.0f) co_return;
    }
}

void UIScrollViewBase::SelectBeside(int step) {
    // Past either end GetSelectItem has nothing to give, and the index stays where it was.
    engine::Node* next = GetSelectItem(selectIndex + step);
    if (!next) return;
    // The index moves at once, so a second press before Update has changed the selection goes one
    // item further. ChangeSelectItem is left to Update, when the item becomes the nearest.
    selectIndex += step;
    float distance = DistanceToCenter(*next);
    if (std::abs(distance) > kSnapEpsilon) StartSnap(distance);
}

void UIScrollViewBase::OnSelectLeft() {
    SelectBeside(-1);
}

void UIScrollViewBase::OnSelectRight() {
    SelectBeside(1);
}
