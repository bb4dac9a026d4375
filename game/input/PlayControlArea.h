#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "game/input/MobileInputController.h"

// The match controls' own screen area in the HUD: it lies under the sticks and the HUD's
// widgets, takes the presses nothing above it takes and hands them to the PlayController, and
// names the widgets the controller owns (the sticks, their hints and the reload gauge).
class PlayControlArea : public engine::Component,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler {
public:
    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

    // Designer settings (paths inside the UI template).
    engine::Ref<MobileInputController> m_inpul_left;
    engine::Ref<MobileInputController> m_inpul_Right;
    engine::Ref<engine::Node> ButtonAttack;
    engine::Ref<engine::Node> ButtonJump;
    engine::Ref<engine::Node> leftGuide;
    engine::Ref<engine::Node> rightGuide;
    engine::Ref<engine::ui::Image> rightPadState;

protected:
    void Awake() override;
};
