/*
 * Turns a drag on the stick's area into an output vector of length 1 at most. Create measures the
 * resting place and the travel radius; a press or Drive then sets the drag's origin, DragTo places
 * the knob and writes PointPosition, and Update copies that to Horizontal and Vertical. Release
 * ends a hold and reports the knob's offset through finishDrag, while Stop ends it without a
 * report. A pointer's hold and a driven hold exclude each other, and the pointer wins.
 */
#include "game/input/MobileInputController.h"

#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace {
const engine::Registration<MobileInputController> registration("MobileInputController", [](auto& f) {
    f.Field("Background", &MobileInputController::Background)
        .Field("Knob", &MobileInputController::Knob)
        .Field("dragAdjust", &MobileInputController::dragAdjust);
});

// The mouse steers a stick with its left button only; the right button aims from the fighter.
bool IsStickPress(const engine::ui::PointerEventData& data) {
    if (data.pointerId != engine::Input::kMousePointerId) return true;
    return engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonDown(0);
}
}  // namespace

void MobileInputController::Start() {
    Create();
}

void MobileInputController::Create() {
    // Start, OnPointerDown and Drive all call this, so the measuring is done whichever comes
    // first. The flag is set only once a Background is found, so a failed try is repeated on the
    // next call.
    if (created) return;
    engine::ui::RectTransform* base = Background.get();
    if (!base) {
        engine::Log::Error("MobileInputController " + node().name() + ": no Background");
        return;
    }
    engine::Vec3 rootScale{1, 1, 1};
    if (engine::ui::Canvas* canvas = engine::ui::Canvas::Of(node())) {
        canvas->Layout();  // a stick first shown mid-frame reads where the layout puts its base
        rootScale = canvas->node().localScale();
    }
    engine::Vec3 p = base->node().position();
    InitPos = {p.x, p.y};
    const engine::Vec2 size = base->size();
    // The travel is 80% of half the base, brought to the canvas root's scale: a base 200 wide at
    // scale 0.5 gives 200 * 0.5 * 0.5 * 0.8 = 40.
    controllerSize = {size.x * 0.5f * rootScale.x * 0.8f, size.y * 0.5f * rootScale.y * 0.8f};
    char line[96];
    std::snprintf(line, sizeof line, "Controller Size (%.1f, %.1f)", controllerSize.x, controllerSize.y);
    engine::Log::Info(line);
    created = true;
    // The stick area's extent: left, right, bottom, top in UI world units.
    if (auto* area = node().GetComponent<engine::ui::RectTransform>()) {
        engine::Vec3 corners[4];
        area->GetWorldCorners(corners);
        boundary = {corners[0].x, corners[2].x, corners[0].y, corners[2].y};
    }
}

void MobileInputController::Update() {
    // The outputs follow PointPosition only here, so a Drive or Release shows in them after the
    // next Update; Stop clears them at once.
    Horizontal = PointPosition.x;
    Vertical = PointPosition.y;
    if (dragAdjust && (dragOver.x != 0 || dragOver.y != 0)) {
        if (engine::ui::RectTransform* base = Background.get()) {
            engine::Vec3 p = base->node().position() + engine::Vec3(dragOver.x, dragOver.y, 0);
            base->node().SetPosition(p);
            // The drag origin moves with the base, so the next DragTo measures from the new
            // centre.
            startBackgroundPosition = p;
        }
    }
}

engine::Vec3 MobileInputController::ScreenToUI(engine::Vec2 screen) const {
    if (engine::ui::Canvas* canvas = engine::ui::Canvas::Of(node())) return canvas->ScreenToWorld(screen);
    return {screen.x, screen.y, 0};
}

void MobileInputController::OnPointerDown(engine::ui::PointerEventData& data) {
    Create();
    if (!useJoypad || IsHeld() || !IsStickPress(data)) return;
    engine::ui::RectTransform* base = Background.get();
    if (!base) return;
    if (driven) {
        // A finger takes over from the keys: the driven hold ends without a throw.
        driven = false;
        Rest();
    }
    activePointer = data.pointerId;
    engine::Vec3 pointer = ScreenToUI(data.position);
    engine::Vec3 p = base->node().position();
    base->node().SetPosition({pointer.x, pointer.y, p.z});
    startBackgroundPosition = base->node().position();
    // The origin is now the pointer's own place, so this centres the knob and gives output 0; the
    // output grows only as the pointer moves.
    DragTo(pointer);
}

void MobileInputController::OnInitializePotentialDrag(engine::ui::PointerEventData& data) {
    data.useDragThreshold = false;  // the knob follows from the first pixel
}

void MobileInputController::OnDrag(engine::ui::PointerEventData& data) {
    if (!useJoypad || data.pointerId != activePointer) return;
    DragTo(ScreenToUI(data.position));
}

void MobileInputController::OnPointerUp(engine::ui::PointerEventData& data) {
    if (data.pointerId != activePointer) return;
    // The hold ends before Release, so a finishDrag handler already sees the stick as free.
    activePointer = kNoPointer;
    Release();
}

void MobileInputController::DragTo(const engine::Vec3& pointer) {
    engine::ui::RectTransform* base = Background.get();
    if (!base) return;
    engine::Vec3 offset = pointer - startBackgroundPosition;
    offset.z = 0;
    engine::Vec3 d = offset;
    const float length = glm::length(offset);
    // The x radius limits the travel in every direction. With radius 40, an offset of (60, 80) has
    // length 100 and is cut to (24, 32); on a square base the output is then (0.6, 0.8), and
    // dragOver keeps the remaining (36, 48).
    if (length > controllerSize.x && length > 0) d = offset * (controllerSize.x / length);
    if (engine::ui::RectTransform* knob = Knob.get()) knob->node().SetPosition(base->node().position() + d);
    PointPosition = {d.x / controllerSize.x, d.y / controllerSize.y};
    // With a base that is not square, dividing y by its own radius can push the length past 1.
    if (glm::length(PointPosition) > 1) PointPosition = glm::normalize(PointPosition);
    if (length > controllerSize.x) {
        dragOver = offset - d;
    } else {
        dragOver.x = 0;
        dragOver.y = 0;
    }
}

void MobileInputController::Release() {
    engine::Vec2 v{0, 0};
    if (engine::ui::RectTransform* knob = Knob.get()) {
        // Read before Rest, which puts the knob back on the base. The callback comes last, when
        // the outputs are cleared, so what it does to the stick is not undone here.
        engine::Vec3 k = knob->node().position() - startBackgroundPosition;
        v = engine::Vec2(k.x, k.y) / controllerSize.x;
    }
    Rest();
    dragOver.x = 0;
    dragOver.y = 0;
    PointPosition = {0, 0};
    if (finishDrag) finishDrag(v);
}

void MobileInputController::Rest() {
    // Before Create has run, InitPos is still (0, 0), and resting would move the base there. Stop
    // can get here that early, through OnDisable or SetEnablePad.
    if (!created) return;
    if (engine::ui::RectTransform* base = Background.get()) {
        engine::Vec3 p = base->node().position();
        base->node().SetPosition({InitPos.x, InitPos.y, p.z});
        if (engine::ui::RectTransform* knob = Knob.get()) knob->node().SetPosition(base->node().position());
    }
}

void MobileInputController::Stop() {
    activePointer = kNoPointer;
    driven = false;
    Rest();
    dragOver = {0, 0, 0};
    PointPosition = {0, 0};
    Horizontal = Vertical = 0;
}

void MobileInputController::Drive(engine::Vec2 value) {
    Create();
    if (!useJoypad || IsHeld()) return;
    engine::ui::RectTransform* base = Background.get();
    if (!base) return;
    if (glm::length(value) > 1) value = glm::normalize(value);
    driven = true;
    // Unlike a press, driving leaves the base where it stands. Each call starts again from that
    // centre, so a caller can repeat it every frame, and a zero value still counts as a hold until
    // it is released.
    startBackgroundPosition = base->node().position();
    DragTo(startBackgroundPosition + engine::Vec3(value.x * controllerSize.x, value.y * controllerSize.y, 0));
    PointPosition = value;  // exact, whatever the knob's rounding or an unsquare base
}

void MobileInputController::ReleaseDrive() {
    if (!driven) return;
    driven = false;
    Release();
}

void MobileInputController::SetEnablePad(bool enable) {
    if (!enable) Stop();  // a disabled stick keeps no output, so nothing is released later
    useJoypad = enable;
    ShowParts(enable);
}

void MobileInputController::ShowParts(bool show) {
    if (engine::ui::RectTransform* base = Background.get()) base->node().SetActive(show);
    if (engine::ui::RectTransform* knob = Knob.get()) knob->node().SetActive(show);
}

engine::Vec3 MobileInputController::Coordinate() const {
    return {PointPosition.x * controllerSize.x * 1.5f, PointPosition.y * controllerSize.y * 1.5f, 0};
}

// Keeps only the direction, at full reach: for output (0.3, 0.4) and a size of 40 by 40 this gives
// (36, 48, 0), where Coordinate gives (18, 24, 0). The length test keeps a resting stick from
// being normalized.
engine::Vec3 MobileInputController::CoordinateNormal() const {
    engine::Vec2 n = glm::length(PointPosition) > 0 ? glm::normalize(PointPosition) : engine::Vec2(0, 0);
    return {n.x * controllerSize.x * 1.5f, n.y * controllerSize.y * 1.5f, 0};
}
