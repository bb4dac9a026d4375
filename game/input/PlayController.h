#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "game/core/SceneSingleton.h"
#include "game/input/IControlTarget.h"
#include "game/input/MobileInputController.h"

class PlayControlArea;

enum class ControlMode : int { touch = 0, pad = 1 };

// The match controls: the two on-screen sticks (left moves, right aims, letting go of the right
// one throws), or in touch mode a throw at the touched point of the floor. Every frame in pad
// mode the sticks' outputs become the fighter's commands. On a desktop the keyboard and a
// gamepad's left stick drive the left stick; the mouse (right button anywhere, left button on
// the free area) and a gamepad's right stick drive the right one, and letting go throws, exactly
// as a finger does. The widgets live in the HUD under a PlayControlArea, which attaches itself.
class PlayController : public SceneSingleton<PlayController> {
public:
    void OnSelectPadMode();
    void OnSelectTouchMode();
    ControlMode GetControlMode() const { return controlMode; }
    // The fighter the controls steer (none between matches: the sticks hide).
    void SetCharacter(IControlTarget* target);
    // Shows or hides the whole control area with its sticks.
    void SetEnable(bool enable);
    // Both sticks back to rest at once, without a throw.
    void Stop();
    // The right stick's reload gauge: FILLAMOUNT is the share of the reload still to run.
    void RightPadState(float fillAmount);
    // Throws at the nearest enemy.
    void OnAttack();
    void OnJump() {}
    // The right stick's release: throws along DIR (a short one at the nearest enemy).
    void OnDragEnd(engine::Vec2 dir);
    engine::Vec3 GetMoveKnobPoint() const;
    engine::Vec3 GetAttackKnobPoint() const;

    // The HUD's joystick guide follows the controls: the HUD installs what switches it.
    void SetJoystickGuideHandler(std::function<void(bool)> handler);
    bool IsJoystickGuideEnable() const { return joystickGuideEnable; }

    // The control area's presses and releases (touch mode, and the mouse's left button in pad mode).
    void OnAreaPointerDown(const engine::ui::PointerEventData& data);
    void OnAreaPointerUp(const engine::ui::PointerEventData& data);
    // Called by the area when it is created: the controller takes its widgets.
    void AttachArea(PlayControlArea& area);

    ControlMode controlMode = ControlMode::pad;
    bool controlEnable = false;
    engine::Ref<MobileInputController> m_inpul_left;
    engine::Ref<MobileInputController> m_inpul_Right;
    engine::Ref<engine::Node> ButtonAttack, ButtonJump;
    engine::Ref<engine::Node> leftGuide, rightGuide;
    engine::Ref<engine::ui::Image> rightPadState;
    engine::Ref<IControlTarget> character;
    engine::Vec3 touchPos{0, 0, 0};
    engine::Vec3 move{0, 0, 0};
    bool onClick = false;

    // Desktop settings: a mouse press shorter than clickTime seconds (real time) is a click
    // that throws at the nearest enemy; the mouse aims at full length mouseAimLength world units
    // from the fighter and shorter inside.
    float clickTime = 0.25f;
    float mouseAimLength = 2.0f;

protected:
    void Start() override;
    void Update() override;

private:
    enum class RightDriver { none, mouse, pad };

    // The sticks' input and release callbacks for the current mode.
    void ApplyMode();
    void ShowSticks(bool left, bool right);
    void ShowHints(bool left, bool right);
    void SetJoystickGuide(bool enable);
    bool FirstRun() const;
    void UpdateDesktop();
    void UpdateMouseAim();
    void UpdatePadAim();
    void BeginMouseAim(int button);
    void EndMouseAim();
    void CancelRightDrive();
    // The floor point under SCREEN on the fighter's height, seen by the play camera.
    bool PointerOnFloor(engine::Vec2 screen, const engine::Vec3& height, engine::Vec3& point) const;

    engine::Ref<PlayControlArea> area;
    bool started = false;
    bool leftShown = false, rightShown = false;
    bool joystickGuideEnable = false;
    std::function<void(bool)> joystickGuideHandler;

    RightDriver rightDriver = RightDriver::none;
    int mouseButton = -1;
    float mouseAimStart = 0;
    engine::Vec2 padAim{0, 0};
    bool padAimCharged = false;  // the pad's stick went past the tap length during this hold
    bool padAimSpent = false;    // a button threw this hold's aim already
    bool triggerHeld = false;
};
