/*
 * Turns sticks, touches, keyboard, mouse and gamepad into calls on one IControlTarget. In pad
 * mode, Update first lets the desktop devices drive the on-screen sticks, then reads the sticks
 * and sends OnStand or OnMove, and OnAim; a throw comes from the right stick's release, whose
 * callback leads to OnDragEnd. In touch mode, a press on the free area attacks a point on the
 * floor. rightDriver records which device drives the right stick, so mouse and gamepad do not take
 * it from each other; code that ends such a hold must reset it.
 */
#include "game/input/PlayController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/input/PlayCameraController.h"
#include "game/input/PlayControlArea.h"
#include "game/profile/UserDataManager.h"

namespace {
const engine::Registration<PlayController> registration("PlayController", [](auto& f) {
    f.Field("clickTime", &PlayController::clickTime).Field("mouseAimLength", &PlayController::mouseAimLength);
});

constexpr float kIdleLength = 0.05f;  // shorter stick readings stand the fighter still
constexpr float kTapLength = 0.3f;    // shorter releases throw at the nearest enemy
// Triggers report a range, so a reading from here up counts as a pressed button.
constexpr float kTriggerPress = 0.5f;
constexpr float kTouchRayLength = 500;

engine::Camera* PlayCamera() {
    PlayCameraController* cam = PlayCameraController::instance();
    return cam ? cam->GetCamera() : nullptr;
}

// About the vertical axis by YAW degrees: heading 0 along +z turns toward +x.
engine::Vec3 RotateYaw(const engine::Vec3& v, float yaw) {
    const float r = glm::radians(yaw);
    // With a yaw of 90, a forward push (0, 0, 1) becomes (1, 0, 0).
    return {v.x * std::cos(r) + v.z * std::sin(r), v.y, -v.x * std::sin(r) + v.z * std::cos(r)};
}

void SetVisible(const engine::Ref<engine::Node>& node, bool visible) {
    if (engine::Node* n = node.get()) n->SetActive(visible);
}
}  // namespace

// --- Modes and the fighter

void PlayController::OnSelectPadMode() {
    controlMode = ControlMode::pad;
    ShowSticks(true, true);
    ApplyMode();
}

void PlayController::OnSelectTouchMode() {
    controlMode = ControlMode::touch;
    CancelRightDrive();
    ShowSticks(true, false);
    ApplyMode();
}

// Sets up whichever sticks are known, so it runs on a mode change and again from AttachArea when
// the widgets arrive later.
void PlayController::ApplyMode() {
    if (controlMode == ControlMode::touch) {
        if (MobileInputController* left = m_inpul_left.get()) {
            // The stick's node can stay active, but this hides its base and knob and makes it
            // ignore drags and Drive.
            left->SetEnablePad(false);
            left->SetFinishDragEvent([self = engine::Ref<PlayController>(this)](engine::Vec2 dir) {
                if (self) self->OnDragEnd(dir);
            });
        }
        if (MobileInputController* right = m_inpul_Right.get()) right->SetFinishDragEvent({});
        return;
    }
    if (MobileInputController* left = m_inpul_left.get()) {
        left->SetEnablePad(true);
        left->SetFinishDragEvent({});  // the move stick throws only in touch mode
    }
    if (MobileInputController* right = m_inpul_Right.get()) {
        right->SetEnablePad(true);
        right->SetFinishDragEvent([self = engine::Ref<PlayController>(this)](engine::Vec2 dir) {
            if (self) self->OnDragEnd(dir);
        });
    }
}

void PlayController::SetCharacter(IControlTarget* target) {
    character.Reset(target);
    // A mouse or gamepad aim begun for the previous fighter ends here without a throw.
    CancelRightDrive();
    if (!target) {
        ShowSticks(false, false);
        SetJoystickGuide(false);
        return;
    }
    if (controlMode == ControlMode::pad) {
        ShowSticks(true, true);
        SetJoystickGuide(true);
        ShowHints(FirstRun(), FirstRun());
    } else {
        ShowSticks(true, false);
        SetJoystickGuide(false);
    }
}

void PlayController::SetEnable(bool enable) {
    // Kept even when no area is attached yet; AttachArea applies it to the one that comes.
    controlEnable = enable;
    if (!enable) CancelRightDrive();
    if (PlayControlArea* a = area.get()) a->node().SetActive(enable);
}

void PlayController::Stop() {
    CancelRightDrive();
    if (MobileInputController* left = m_inpul_left.get()) left->Stop();
    // CancelRightDrive ends only a driven hold, so a finger on the right stick has to be stopped
    // here.
    if (MobileInputController* right = m_inpul_Right.get()) right->Stop();
    onClick = false;
}

void PlayController::RightPadState(float fillAmount) {
    if (engine::ui::Image* gauge = rightPadState.get())
        gauge->fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
}

void PlayController::OnAttack() {
    // A zero vector is shorter than the 0.3 tap limit, so the target takes it as a tap.
    if (IControlTarget* c = character.get()) c->OnAttack(engine::Vec3(0));
}

void PlayController::OnDragEnd(engine::Vec2 dir) {
    if (IControlTarget* c = character.get()) c->OnAttack(engine::Vec3(dir.x, 0, dir.y));
}

engine::Vec3 PlayController::GetMoveKnobPoint() const {
    MobileInputController* left = m_inpul_left.get();
    return left ? left->Coordinate() : engine::Vec3(0);
}

engine::Vec3 PlayController::GetAttackKnobPoint() const {
    MobileInputController* right = m_inpul_Right.get();
    return right ? right->CoordinateNormal() : engine::Vec3(0);
}

void PlayController::SetJoystickGuideHandler(std::function<void(bool)> handler) {
    joystickGuideHandler = std::move(handler);
    // A handler set late learns the current state at once instead of waiting for the next change.
    if (joystickGuideHandler) joystickGuideHandler(joystickGuideEnable);
}

void PlayController::SetJoystickGuide(bool enable) {
    joystickGuideEnable = enable;
    if (joystickGuideHandler) joystickGuideHandler(enable);
}

void PlayController::AttachArea(PlayControlArea& a) {
    area = &a;
    m_inpul_left = a.m_inpul_left;
    m_inpul_Right = a.m_inpul_Right;
    ButtonAttack = a.ButtonAttack;
    ButtonJump = a.ButtonJump;
    leftGuide = a.leftGuide;
    rightGuide = a.rightGuide;
    rightPadState = a.rightPadState;
    // The widgets take the state chosen before they existed.
    ApplyMode();
    ShowSticks(leftShown, rightShown);
    const bool hints = character && controlMode == ControlMode::pad && FirstRun();
    ShowHints(hints, hints);
    a.node().SetActive(controlEnable);
}

void PlayController::ShowSticks(bool left, bool right) {
    // The wish is remembered even without widgets, and AttachArea replays it.
    leftShown = left;
    rightShown = right;
    if (MobileInputController* l = m_inpul_left.get()) {
        // Stopped before it is hidden, so a hidden stick keeps no hold or output and throws
        // nothing.
        if (!left) l->Stop();
        l->node().SetActive(left);
    }
    if (MobileInputController* r = m_inpul_Right.get()) {
        if (!right) r->Stop();
        r->node().SetActive(right);
    }
}

void PlayController::ShowHints(bool left, bool right) {
    SetVisible(leftGuide, left);
    SetVisible(rightGuide, right);
}

bool PlayController::FirstRun() const {
    UserDataManager* user = UserDataManager::instance();
    // Without a user manager this counts as no first run, and the hints stay hidden.
    return user && user->GetBattleCount() == 0;
}

// --- Every frame

void PlayController::Start() {
    started = true;
    ShowSticks(false, false);  // until a mode or a fighter shows them
}

void PlayController::Update() {
    // Runs before the mode check so that touch mode or a lost fighter still ends a driven hold.
    // Drive sets only the stick's PointPosition; the values read below follow in the stick's own
    // Update, so input may arrive a frame later.
    UpdateDesktop();
    IControlTarget* c = character.get();
    if (controlMode != ControlMode::pad || !c) return;
    MobileInputController* left = m_inpul_left.get();
    MobileInputController* right = m_inpul_Right.get();

    move = left ? engine::Vec3(left->Horizontal, 0, left->Vertical) : engine::Vec3(0);
    const bool idle = glm::length(move) < kIdleLength;
    if (idle) {
        c->OnStand();
    } else {
        engine::Camera* camera = PlayCamera();
        // Pushing up walks away from the camera whichever way it faces; without a camera the yaw
        // counts as 0. Turning keeps the length, so the idle test above holds for the turned
        // vector too.
        engine::Vec3 m = RotateYaw(move, camera ? camera->node().eulerAngles().y : 0.0f);
        if (glm::length(m) > 1) m = glm::normalize(m);  // a half-pushed stick walks at half speed
        c->OnMove(m);
    }
    const bool firstRun = FirstRun();
    if (firstRun) SetVisible(leftGuide, idle);

    // Unlike the move, the aim is passed on in the stick's own axes, as OnDragEnd does with the
    // release.
    engine::Vec3 a = right ? engine::Vec3(right->Horizontal, 0, right->Vertical) : engine::Vec3(0);
    c->OnAim(a);
    if (firstRun) SetVisible(rightGuide, glm::length(a) < kIdleLength);
}

// --- Touch mode and the free area

void PlayController::OnAreaPointerDown(const engine::ui::PointerEventData& data) {
    const bool mouse = data.pointerId == engine::Input::kMousePointerId;
    if (controlMode == ControlMode::pad) {
        // On a desktop the left button on the free area aims like the right button.
        if (mouse && (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonDown(0)))
            BeginMouseAim(0);
        return;
    }
    onClick = true;
    IControlTarget* c = character.get();
    engine::Camera* camera = PlayCamera();
    if (!c || !camera) return;
    engine::Ray ray = camera->ScreenPointToRay(engine::Vec3(data.position, 0));
    engine::RaycastHit hit;
    // Only the Floor layer is hit; a press that misses it attacks nothing and leaves touchPos as
    // it was.
    if (!engine::Physics::Raycast(ray.origin, ray.direction, kTouchRayLength,
                                  engine::Layers::GetMask("Floor"), hit))
        return;
    touchPos = hit.point;
    // The target gets a world position here, where pad mode sends a stick direction.
    c->OnAttack(touchPos);
}

void PlayController::OnAreaPointerUp(const engine::ui::PointerEventData& data) {
    if (controlMode == ControlMode::pad) {
        // Only an aim begun with the left button on this area ends here. A right-button aim is
        // ended by UpdateMouseAim, which polls the button.
        if (data.pointerId == engine::Input::kMousePointerId && rightDriver == RightDriver::mouse &&
            mouseButton == 0)
            EndMouseAim();
        return;
    }
    onClick = false;
    if (IControlTarget* c = character.get()) c->OnAttackStop();
}

// --- Keyboard, mouse and gamepad

void PlayController::UpdateDesktop() {
    MobileInputController* left = m_inpul_left.get();
    if (left && !left->IsHeld()) {
        engine::Vec2 keys{engine::Input::GetAxisRaw("Horizontal"), engine::Input::GetAxisRaw("Vertical")};
        // A finger on the stick wins over the keys. Once the keys are let go, or the controls are
        // disabled, the driven hold is released; in pad mode the left stick has no finish
        // callback, so this only centres it.
        if (controlEnable && character && (keys.x != 0 || keys.y != 0))
            left->Drive(keys);
        else if (left->IsDriven())
            left->ReleaseDrive();
    }
    if (controlMode != ControlMode::pad || !character || !controlEnable) {
        // Tested each frame, so losing the fighter, the mode or the controls in mid-aim drops the
        // aim without a throw.
        CancelRightDrive();
        return;
    }
    if (engine::Input::GetMouseButtonDown(1) && rightDriver == RightDriver::none) BeginMouseAim(1);
    if (rightDriver == RightDriver::mouse) UpdateMouseAim();
    // Called even while the mouse aims, because it must keep triggerHeld current; otherwise a
    // trigger held through the mouse aim would count as a fresh press afterwards.
    UpdatePadAim();
    if (engine::Input::GetKeyDown(engine::KeyCode::Space) && rightDriver == RightDriver::none) OnAttack();
}

void PlayController::BeginMouseAim(int button) {
    MobileInputController* right = m_inpul_Right.get();
    if (!character || !right || right->IsHeld() || rightDriver != RightDriver::none) return;
    rightDriver = RightDriver::mouse;
    mouseButton = button;
    mouseAimStart = static_cast<float>(engine::Time::realtimeSinceStartup());
    UpdateMouseAim();
}

void PlayController::UpdateMouseAim() {
    MobileInputController* right = m_inpul_Right.get();
    // IControlTarget offers no position, so the fighter's node is reached through Component; a
    // target that is not a component cannot be aimed for with the mouse.
    auto* fighter = dynamic_cast<engine::Component*>(character.get());
    if (!right || !fighter) {
        CancelRightDrive();
        return;
    }
    if (mouseButton == 1 && !engine::Input::GetMouseButton(1)) {
        EndMouseAim();
        return;
    }
    const engine::Vec3 from = fighter->node().position();
    engine::Vec3 point;
    engine::Vec2 value{0, 0};
    if (PointerOnFloor(engine::Input::mousePosition(), from, point)) {
        // mouseAimLength is the floor distance of a full aim: at 5, a pointer 2 units to the right
        // gives (0.4, 0). The lower limit prevents a division by zero. A pointer that misses the
        // plane leaves the aim at zero.
        value = engine::Vec2(point.x - from.x, point.z - from.z) / std::max(mouseAimLength, 0.01f);
        if (glm::length(value) > 1) value = glm::normalize(value);
    }
    right->Drive(value);
}

void PlayController::EndMouseAim() {
    MobileInputController* right = m_inpul_Right.get();
    const float held = static_cast<float>(engine::Time::realtimeSinceStartup()) - mouseAimStart;
    // Cleared before ReleaseDrive, whose callback reaches the target's OnAttack, so code run from
    // there finds the right stick free.
    rightDriver = RightDriver::none;
    mouseButton = -1;
    if (!right) return;
    // UpdateMouseAim has already pushed the knob toward the pointer, so a short press has to
    // centre it first, or the release would throw that way.
    if (held < clickTime) right->Drive({0, 0});  // a click: the nearest enemy
    right->ReleaseDrive();
}

// A push takes the right stick for the gamepad, and either a button or the stick's return to zero
// throws. padAim holds the direction to throw, padAimCharged says it has once reached the tap
// limit, and padAimSpent blocks a second throw until the stick has come back to zero.
void PlayController::UpdatePadAim() {
    MobileInputController* right = m_inpul_Right.get();
    if (!right) return;
    engine::Vec2 stick{engine::Input::GetAxisRaw("AimHorizontal"), engine::Input::GetAxisRaw("AimVertical")};
    if (glm::length(stick) > 1) stick = glm::normalize(stick);
    const float trigger = std::max(engine::Input::GetGamepadAxis(engine::GamepadAxis::LeftTrigger),
                                   engine::Input::GetGamepadAxis(engine::GamepadAxis::RightTrigger));
    // Only the step from below the limit to above it counts, so a held trigger fires once.
    const bool triggerDown = trigger >= kTriggerPress && !triggerHeld;
    triggerHeld = trigger >= kTriggerPress;
    const bool button = triggerDown ||
                        engine::Input::GetGamepadButtonDown(engine::GamepadButton::LeftShoulder) ||
                        engine::Input::GetGamepadButtonDown(engine::GamepadButton::RightShoulder);
    const bool deflected = stick.x != 0 || stick.y != 0;

    if (rightDriver == RightDriver::pad) {
        if (deflected && !padAimSpent) {
            // The throw keeps the last clear aim: a stick springing back passes through short readings.
            if (glm::length(stick) >= kTapLength) {
                padAim = stick;
                padAimCharged = true;
            } else if (!padAimCharged && glm::length(stick) > glm::length(padAim)) {
                padAim = stick;
            }
            right->Drive(padAimCharged && glm::length(stick) < kTapLength ? padAim : stick);
        }
        if (button && !padAimSpent) {
            // The release reports where the knob stands, so the knob is put on padAim first. If a
            // finger has taken the stick over, both calls do nothing.
            right->Drive(padAim);
            right->ReleaseDrive();
            padAimSpent = true;
        } else if (!deflected) {
            if (!padAimSpent) {
                right->Drive(padAim);
                right->ReleaseDrive();
            }
            // The gamepad gives the stick up only at zero, whether the aim was thrown now or
            // already spent.
            rightDriver = RightDriver::none;
        }
        return;
    }
    if (rightDriver != RightDriver::none || right->IsHeld()) return;
    if (deflected) {
        rightDriver = RightDriver::pad;
        padAim = stick;
        padAimCharged = glm::length(stick) >= kTapLength;
        padAimSpent = button;
        right->Drive(stick);
        if (button) right->ReleaseDrive();  // pushed and fired at once
    } else if (button) {
        OnAttack();
    }
}

void PlayController::CancelRightDrive() {
    if (rightDriver == RightDriver::none) return;
    rightDriver = RightDriver::none;
    mouseButton = -1;
    // Stop rather than ReleaseDrive, so finishDrag is not called and nothing is thrown; the
    // IsDriven test leaves a finger's hold alone.
    if (MobileInputController* right = m_inpul_Right.get(); right && right->IsDriven()) right->Stop();
}

bool PlayController::PointerOnFloor(engine::Vec2 screen, const engine::Vec3& height,
                                    engine::Vec3& point) const {
    engine::Camera* camera = PlayCamera();
    if (!camera) return false;
    engine::Ray ray = camera->ScreenPointToRay(engine::Vec3(screen, 0));
    // A ray almost level with the plane would meet it extremely far away or not at all.
    if (std::fabs(ray.direction.y) < 1e-5f) return false;
    // Meets the horizontal plane at the given height without physics, so it also works beyond the
    // floor's edge: from y 10 with a direction y of -0.5 down to height 0, t is 20. A negative t
    // lies behind the ray's start.
    const float t = (height.y - ray.origin.y) / ray.direction.y;
    if (t < 0) return false;
    point = ray.origin + ray.direction * t;
    return true;
}
