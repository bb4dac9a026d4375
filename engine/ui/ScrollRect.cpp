/*
 * Moves a content rectangle under a view rectangle in answer to drags, the wheel, code and time.
 * The drag and wheel handlers work out a wanted anchored position, correct it with CalculateOffset
 * where the movement type asks for it, and write it through SetContentPosition, which ignores axes
 * that are switched off. LateUpdate runs the spring and the inertia while no drag is on; during a
 * drag it samples the content's speed, so a release carries on from there. These paths end in
 * NotifyIfMoved, which calls the listeners only when the position differs from the last one
 * reported.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace engine::ui {

const Registration<ScrollRect> scrollRectReg("ScrollRect", [](auto& f) {
    f.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
});

namespace {
// Shrinks an overshoot to a part that keeps its sign and stays below viewSize however far the pull
// goes. With a view of 100, an overshoot of 100 gives about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards TARGET (the same easing as the common SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // The step reached or passed the target: stop exactly on it. The velocity comes out as 0,
    // since result now equals target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        velocity = (result - target) / dt;
    }
    return result;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return node().GetComponent<RectTransform>();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = viewRect();
    if (!v) return {};
    Rect r = v->rect();
    return {r.min(), r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    Vec3 corners[4];
    c->GetWorldCorners(corners);
    // Starts inside out, so the first corner sets both min and max.
    Bounds b{Vec2(std::numeric_limits<float>::max()), Vec2(std::numeric_limits<float>::lowest())};
    for (auto& w : corners) {
        Vec2 p = v->WorldToLocal(w);
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    // Content smaller than the view behaves as if it filled the view around its pivot.
    Bounds view = ViewBounds();
    // For example, a content 40 tall in a view 100 tall has 60 to spare: with pivot y 1 all of it
    // goes below, so the content rests at the top.
    Vec2 diff = view.size() - b.size();
    for (int a = 0; a < 2; ++a)
        if (diff[a] > 0) {
            b.min[a] -= diff[a] * c->pivot()[a];
            b.max[a] += diff[a] * (1 - c->pivot()[a]);
        }
    return b;
}

// Returns what must be added, after a move by DELTA, to bring the content's edge back to the
// view's. With a view from 0 to 100 and content from -20 to 180, a move of 50 opens a gap of 30 on
// the left, so x is -30. The padding in ContentBounds means that, rounding aside, only one side of
// an axis can be open.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset(0, 0);
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view = ViewBounds();
    Bounds b = ContentBounds();
    b.min += delta;
    b.max += delta;
    if (horizontal) {
        if (b.min.x > view.min.x)
            offset.x = view.min.x - b.min.x;
        else if (b.max.x < view.max.x)
            offset.x = view.max.x - b.max.x;
    }
    if (vertical) {
        if (b.max.y < view.max.y)
            offset.y = view.max.y - b.max.y;
        else if (b.min.y > view.min.y)
            offset.y = view.min.y - b.min.y;
    }
    return offset;
}

Vec2 ScrollRect::normalizedPosition() {
    Bounds view = ViewBounds();
    Bounds b = ContentBounds();
    Vec2 out(0, 0);
    for (int a = 0; a < 2; ++a) {
        float range = b.size()[a] - view.size()[a];
        // Without overhang there is nothing to divide by, so the answer is just one end or the
        // other.
        if (range <= 0.0001f) {
            out[a] = view.min[a] > b.min[a] ? 1.0f : 0.0f;
            continue;
        }
        out[a] = (view.min[a] - b.min[a]) / range;
    }
    return out;
}

// Each axis is placed and notified on its own, so listeners can run twice, the first time with
// only the horizontal move made.
void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetHorizontalNormalizedPosition(position.x);
    SetVerticalNormalizedPosition(position.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalizedAxis(0, v);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalizedAxis(1, v);
}

// Places the content so that V (0 at the left/bottom end, 1 at the right/top) of its overhang
// along AXIS lies before the view; a new position stops any inertia on that axis.
void ScrollRect::SetNormalizedAxis(int axis, float v) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds view = ViewBounds();
    Bounds b = ContentBounds();
    float range = b.size()[axis] - view.size()[axis];
    // With a view from 0 to 100 and an overhang of 100, V 0.5 puts the content's lower edge at
    // -50. V is not clamped here.
    float wantMin = view.min[axis] - v * range;
    Vec2 p = c->anchoredPosition();
    p[axis] += wantMin - b.min[axis];
    SetContentPosition(p);
    velocity[axis] = 0;
    NotifyIfMoved();
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 now = c->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position != now) c->SetAnchoredPosition(position);
}

void ScrollRect::NotifyIfMoved() {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 p = c->anchoredPosition();
    // notifiedOnce lets the first report through even when the content sits at (0, 0), the initial
    // lastNotified.
    if (notifiedOnce && p == lastNotified) return;
    notifiedOnce = true;
    // Stored before the calls, so a listener that sets the same position again does not start
    // another round.
    lastNotified = p;
    Vec2 n = normalizedPosition();
    // Iterates over a copy, so a listener may add or remove listeners meanwhile.
    auto listeners = onValueChanged;
    for (auto& l : listeners)
        if (l) l(n);
}

Vec2 ScrollRect::LocalPointer(const PointerEventData& data) const {
    RectTransform* v = viewRect();
    return v ? v->WorldToLocal(data.worldPosition) : Vec2(0, 0);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    // The first pointer owns the drag until it ends; a second one cannot reset the start points.
    if (!content || dragging) return;
    dragging = true;
    dragPointer = data.pointerId;
    pointerStart = LocalPointer(data);
    contentStart = content->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging || data.pointerId != dragPointer || !content) return;
    // Measured from the start of the drag rather than the last event, so corrections at an edge do
    // not add up and the content stays under the pointer.
    Vec2 delta = LocalPointer(data) - pointerStart;
    Vec2 position = contentStart + delta;
    Vec2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // The offset has put the content on the edge; this lets part of the overshoot back in. An
    // offset of -30 in a view of 100 leaves the content about 14 past the edge.
    if (movementType == MovementType::Elastic) {
        Bounds view = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.size().y);
    }
    SetContentPosition(position);
    NotifyIfMoved();
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.pointerId == dragPointer) dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!content) return;
    // Wheel up (positive y) shows what is above: the content moves down.
    Vec2 d(-data.scrollDelta.x, -data.scrollDelta.y);
    // A view that scrolls one way also takes the wheel's other axis when that is the stronger: in
    // a horizontal view, wheel up by 1 gives d = (1, 0) and moves the content right.
    if (vertical && !horizontal && std::abs(d.x) > std::abs(d.y)) d = {0, -d.x};
    if (horizontal && !vertical && std::abs(d.y) > std::abs(d.x)) d = {-d.y, 0};
    Vec2 position = content->anchoredPosition() + d * scrollSensitivity;
    // Only Clamped is corrected at once; Elastic may overshoot here and is pulled back by
    // LateUpdate.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentPosition(position);
    NotifyIfMoved();
}

void ScrollRect::Start() {
    if (content) prevPosition = content->anchoredPosition();
    havePrev = true;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    // Unscaled, so scrolling does not depend on the game's time scale. The code below divides by
    // dt, hence the return on 0.
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    Vec2 offset = CalculateOffset({0, 0});
    if (!dragging && (offset != Vec2(0, 0) || velocity != Vec2(0, 0))) {
        Vec2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if ((a == 0 && !horizontal) || (a == 1 && !vertical)) {
                velocity[a] = 0;
                continue;
            }
            // Past an edge the spring takes over from inertia, starting from the current velocity,
            // and aims at the position where the edge meets the view.
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity[a];
                position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
                velocity[a] = speed;
            } else if (inertia) {
                // The power makes the slowdown independent of frame rate: at rate 0.135, a
                // velocity of 1000 is 135 after one second. Below 1 it is cut to 0, or it would
                // creep on.
                velocity[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[a]) < 1) velocity[a] = 0;
                position[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    if (dragging && inertia && havePrev) {
        // Blended to even out jerky pointer input: a frame of 0.02 s gives the new sample a weight
        // of 0.2, and frames of 0.1 s or more take it whole.
        Vec2 v = (c->anchoredPosition() - prevPosition) / dt;
        velocity = glm::mix(velocity, v, std::min(1.0f, dt * 10));
    }
    // Updated outside drags too, so the first sample of a drag covers one frame's movement only.
    prevPosition = c->anchoredPosition();
    havePrev = true;
    NotifyIfMoved();
}

}  // namespace engine::ui
