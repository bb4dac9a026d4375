#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

// One on-screen stick. Its node is the stick's touch area: a finger that goes down there moves
// the base under it, and the knob follows the finger within the travel radius. Each stick holds
// one pointer at a time (the finger that pressed it), so two thumbs steer two sticks. The
// keyboard, a gamepad or the mouse can drive the same outputs through Drive/ReleaseDrive while
// no finger holds the stick.
class MobileInputController : public engine::Component,
                              public engine::ui::IPointerDownHandler,
                              public engine::ui::IInitializePotentialDragHandler,
                              public engine::ui::IDragHandler,
                              public engine::ui::IPointerUpHandler {
public:
    void SetEnablePad(bool enable);
    void SetFinishDragEvent(std::function<void(engine::Vec2)> finish) { finishDrag = std::move(finish); }
    // Back to rest at once; the finger that held the stick must press again to steer it.
    void Stop();
    engine::Vec3 Coordinate() const;
    engine::Vec3 CoordinateNormal() const;

    // Sets the output to VALUE (clamped to length 1) as a finger would by dragging; ignored while
    // a finger holds the stick or the stick is disabled.
    void Drive(engine::Vec2 value);
    // Lets go of a driven stick as a lifted finger does (the release callback gets the offset).
    void ReleaseDrive();
    bool IsDriven() const { return driven; }
    // A finger (or the mouse) holds the stick.
    bool IsHeld() const { return activePointer != kNoPointer; }

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

    // Designer settings.
    engine::Ref<engine::ui::RectTransform> Background;
    engine::Ref<engine::ui::RectTransform> Knob;
    bool dragAdjust = false;  // the base follows a finger that drags beyond the rim

    float Horizontal = 0, Vertical = 0;  // the output, each -1..1
    engine::Vec4 boundary{0, 0, 0, 0};
    engine::Vec3 startBackgroundPosition{0, 0, 0};
    engine::Vec2 PointPosition{0, 0};
    engine::Vec2 InitPos{0, 0};
    engine::Vec2 controllerSize{1, 1};
    engine::Vec3 dragOver{0, 0, 0};
    engine::Vec3 moveOver{0, 0, 0};
    bool useJoypad = true;
    std::function<void(engine::Vec2)> finishDrag;

protected:
    void Start() override;
    void OnDisable() override { Stop(); }
    void Update() override;

private:
    static constexpr int kNoPointer = -1000;

    // Measures the resting base and the knob's travel, once, before the stick is first used.
    void Create();
    engine::Vec3 ScreenToUI(engine::Vec2 screen) const;
    void DragTo(const engine::Vec3& pointer);
    void Release();
    void Rest();
    void ShowParts(bool show);

    int activePointer = kNoPointer;
    bool driven = false;
    bool created = false;
};
