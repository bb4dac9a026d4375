#pragma once
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventHandlers.h"

enum class scrollDir : int { horizontal = 0, vertical = 1 };

// A scroll view that snaps: every frame the item nearest to the view's own position (within 100
// units along the scroll axis) becomes the selected one, and when a drag ends the content glides
// until that item sits on contentsCenter. Derived views supply the items (GetSelectItem) and react
// to a new selection (ChangeSelectItem); the base has none, so on its own it selects nothing.
class UIScrollViewBase : public engine::Component,
                         public engine::ui::IBeginDragHandler,
                         public engine::ui::IEndDragHandler {
public:
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;
    // Item INDEX, or none when there is no such item.
    virtual engine::Node* GetSelectItem(int index);
    virtual void ChangeSelectItem(int index);

    // The buttons: the item before (after) the selected one comes to the centre.
    void OnSelectLeft();
    void OnSelectRight();
    void OnSelectUpper() {}
    void OnSelectLower() {}

    static constexpr float kSelectRange = 100;
    static constexpr float kSnapEpsilon = 0.1f;
    static constexpr float kSnapStep = 1.0f / 60;

    engine::Ref<engine::Node> contentsParent;
    engine::Ref<engine::Node> contentsCenter;
    engine::TemplateRef item;
    int totalItemCount = 0;
    engine::Ref<engine::Node> selectItem;
    int selectIndex = -1;
    bool drag = false;
    bool moving = false;
    engine::Vec3 moveCenter{0, 0, 0};
    engine::RoutineHandle moveCenterCo;
    scrollDir scrollType = scrollDir::horizontal;

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    int Axis() const { return scrollType == scrollDir::horizontal ? 0 : 1; }
    // Along the axis, from ITEM to contentsCenter.
    float DistanceToCenter(const engine::Node& item) const;
    void StartSnap(float distance);
    void SelectBeside(int step);
    engine::Routine MoveCenter(float distance);
};
