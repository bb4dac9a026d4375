/*
 * Queues input events and turns them into per-frame state that the queries read. The Inject calls
 * and ReleaseAllInput only stage an event. The first query of a new frame goes through Sync, which
 * clears the one-frame values, hands the queue in arrival order to the recorder and to Apply, and
 * finally eases the keyboard axes. Later queries in that frame find the work done and read the
 * same values. Apart from the mute flag, everything lives in one shared State, and nothing locks
 * it, so staging and querying must not overlap on different threads.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <set>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputInternal.h"

namespace engine {
namespace {

// These serve both as array sizes and as exclusive upper bounds in the range checks, so Count has
// to stay the last enumerator of its enum.
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
constexpr size_t kButtons = static_cast<size_t>(GamepadButton::Count);
constexpr size_t kAxes = static_cast<size_t>(GamepadAxis::Count);
constexpr int kMouseButtons = 3;
// Applies to the named axes only; GetGamepadAxis returns the deflection without this cut.
constexpr float kStickDeadZone = 0.2f;
// How fast a keyboard axis eases towards its target and back to rest, in units per second.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;

// Events wait here until the next frame's first query turns them into that frame's state.
struct KeyEv {
    KeyCode key;
    bool down;
};
struct TextEv {
    std::string text;
};
struct CompositionEv {
    std::string text;
};
struct KeyRepeatEv {
    KeyCode key;
};
// For a finger, button decides nothing and is only copied into the resulting PointerEvent.
struct PointerEv {
    PointerEvent::Type type;
    Vec2 position;
    int id;
    int button;
};
struct MouseMoveEv {
    Vec2 position;
};
struct ScrollEv {
    Vec2 delta;
};
struct PadButtonEv {
    int pad;
    GamepadButton button;
    bool down;
};
struct PadAxisEv {
    int pad;
    GamepadAxis axis;
    float value;
};
struct PadConnectEv {
    int pad;
    bool connected;
};
// Carries no list of what to release: ReleaseAll looks that up when the event is applied, after
// the events queued before it have taken effect.
struct ReleaseAllEv {};
using Event = std::variant<KeyEv, KeyRepeatEv, TextEv, CompositionEv, PointerEv, MouseMoveEv, ScrollEv,
                           PadButtonEv, PadAxisEv, PadConnectEv, ReleaseAllEv>;

// Lasts from frame to frame until the pad disconnects or Reset runs; the axes keep their last
// reported value because devices report changes, not frames.
struct Pad {
    std::bitset<kButtons> held;
    std::array<float, kAxes> axes{};
};

struct SmoothAxis {
    float value = 0;
    // Moves value towards target by at most rate * dt. With dt 0.1 the step is 0.3, so a held key
    // reads 0.3, 0.6, 0.9 and then exactly 1, because the remaining 0.1 is within one step.
    // Reversing from 0.6 to a target of -1 first drops to 0 and reads -0.3 in the same step.
    void Step(float target, float dt) {
        if (target != 0 && value != 0 && (target > 0) != (value > 0)) value = 0;  // snap on reversal
        float rate = target != 0 ? kAxisSensitivity : kAxisGravity;
        float step = rate * dt;
        // Landing on the target when it is within one step keeps the value from swinging around
        // it.
        if (std::fabs(target - value) <= step)
            value = target;
        else
            value += target > value ? step : -step;
    }
};

struct State {
    std::vector<Event> staged;
    // Starts at -1 so that the first query applies the queue even when the frame counter is still
    // 0.
    int64_t appliedFrame = -1;

    // keyHeld carries over between frames; the other three are cleared by Sync and describe one
    // frame only.
    std::bitset<kKeys> keyHeld, keyDown, keyUp, keyRepeat;
    std::string text;
    // Not cleared per frame, unlike text: a composition stands until another one replaces it or
    // text is committed.
    std::string composition;

    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    Vec2 mousePos{0, 0};
    Vec2 scroll{0, 0};

    // events holds one frame's pointer history, while pointers lists what is down now and carries
    // over.
    std::vector<PointerEvent> events;
    std::vector<PointerState> pointers;

    // Ordered by pad id, so loops over the pads visit them in the same order each time.
    std::map<int, Pad> pads;
    // Merged over all pads, so a press on a second pad counts as a new press even while the first
    // pad holds the same button.
    std::bitset<kButtons> padDown, padUp;

    SmoothAxis smoothH, smoothV;
    // The transparent std::less<> lets GetAxisRaw look up a string_view without building a string
    // for each call.
    std::set<std::string, std::less<>> warnedAxes;

    bool textInput = false;
    std::function<void(bool)> textInputHandler;
    std::function<void(int64_t, const InputRecord&)> recorder;
};

// The function-local static is built on first use, so calls made during other static
// initialisation still find it constructed.
State& S() {
    static State state;
    return state;
}

// The result points into the pointers vector, so adding or erasing a pointer invalidates it.
PointerState* FindPointer(int id) {
    for (auto& p : S().pointers)
        if (p.pointerId == id) return &p;
    return nullptr;
}

// Updates the held state and the pointer list, then records the event for this frame. An early
// return means the event changes nothing a listener should hear about, so it is left out of the
// events list.
void ApplyPointer(const PointerEv& e) {
    State& s = S();
    bool mouse = e.id == Input::kMousePointerId;
    PointerState* p = FindPointer(e.id);
    // The previous position has to be read before anything is updated, since delta depends on it.
    // A mouse with no button down falls back to mousePos; a finger that just landed uses its own
    // position and gets delta 0. A finger going from (10, 10) to (14, 10) reports (4, 0).
    Vec2 last = p ? p->position : (mouse ? s.mousePos : e.position);
    PointerEvent out{e.type, e.id, e.position, e.position - last, e.button};
    if (mouse) s.mousePos = e.position;
    switch (e.type) {
        case PointerEvent::Type::Down: {
            if (mouse) {
                if (e.button < 0 || e.button >= kMouseButtons) return;
                bool wasHeld = s.mouseHeld[static_cast<size_t>(e.button)];
                s.mouseHeld[static_cast<size_t>(e.button)] = true;
                if (!wasHeld)
                    s.mouseDown[static_cast<size_t>(e.button)] = true;
                else
                    return;  // a repeated press of a held button is not a new press
            }
            // Position and press position start out equal. A second mouse button pressed while the
            // first is held adds no entry, because the mouse is one pointer however many buttons
            // are down.
            if (!p)
                s.pointers.push_back({e.id, e.position, e.position});
            else if (!mouse)
                return;  // a finger that is already down cannot go down again
            break;
        }
        case PointerEvent::Type::Move:
            // A mouse move without a button held still goes into the events list, but it creates
            // no entry in pointers.
            if (!p && !mouse) return;  // a finger that is not down has no position
            if (p) p->position = e.position;
            break;
        case PointerEvent::Type::Up: {
            if (mouse) {
                if (e.button < 0 || e.button >= kMouseButtons) return;
                if (!s.mouseHeld[static_cast<size_t>(e.button)]) return;
                s.mouseHeld[static_cast<size_t>(e.button)] = false;
                s.mouseUp[static_cast<size_t>(e.button)] = true;
                // The mouse pointer stays listed until its last button goes up. With left and
                // right held, releasing right reports an Up event and keeps the pointer; releasing
                // left then removes it.
                bool anyHeld = std::any_of(s.mouseHeld.begin(), s.mouseHeld.end(), [](bool b) { return b; });
                if (anyHeld) {
                    if (p) p->position = e.position;
                    break;
                }
            } else if (!p) {
                return;
            }
            std::erase_if(s.pointers, [&](const PointerState& ps) { return ps.pointerId == e.id; });
            break;
        }
    }
    s.events.push_back(out);
}

// Keeps one held set per pad and reports only real changes, so a repeated down or up for the same
// pad sets no flag.
void ApplyPad(const PadButtonEv& e) {
    State& s = S();
    auto it = s.pads.find(e.pad);
    if (it == s.pads.end()) it = s.pads.emplace(e.pad, Pad{}).first;  // a pad seen before its connect event
    auto b = static_cast<size_t>(e.button);
    if (it->second.held[b] == e.down) return;
    it->second.held[b] = e.down;
    (e.down ? s.padDown : s.padUp)[b] = true;
}

// Declared early because ReleaseAll and Apply call each other.
void Apply(const Event& ev);

// Everything held when the release arrives goes up, through the ordinary event path.
void ReleaseAll() {
    State& s = S();
    for (size_t k = 0; k < kKeys; ++k)
        if (s.keyHeld[k]) Apply(KeyEv{static_cast<KeyCode>(k), false});
    // Copied first because each Up erases its entry from s.pointers, which would upset a loop
    // running over that vector.
    std::vector<PointerState> fingers;
    for (const PointerState& p : s.pointers)
        if (p.pointerId != Input::kMousePointerId) fingers.push_back(p);
    for (const PointerState& p : fingers)
        Apply(PointerEv{PointerEvent::Type::Up, p.position, p.pointerId, 0});
    for (int b = 0; b < kMouseButtons; ++b)
        if (s.mouseHeld[static_cast<size_t>(b)])
            Apply(PointerEv{PointerEvent::Type::Up, s.mousePos, Input::kMousePointerId, b});
    // ApplyPad finds each of these pads already in the map and inserts nothing, so this loop over
    // the map stays valid.
    for (auto& [id, pad] : s.pads)
        for (size_t b = 0; b < kButtons; ++b)
            if (pad.held[b]) Apply(PadButtonEv{id, static_cast<GamepadButton>(b), false});
}

// Applies one event to the state. Down and up flags are set, not toggled, so a key tapped between
// two frames reads true for both GetKeyDown and GetKeyUp while GetKey reads false.
void Apply(const Event& ev) {
    State& s = S();
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, KeyEv>) {
                auto k = static_cast<size_t>(e.key);
                // None is never marked as held, and a down for a held key or an up for a released
                // one is dropped, so it cannot fake a second press.
                if (e.key == KeyCode::None || k >= kKeys || s.keyHeld[k] == e.down) return;
                s.keyHeld[k] = e.down;
                (e.down ? s.keyDown : s.keyUp)[k] = true;
                // The first press counts as a repeat too, so text editing can rely on GetKeyRepeat
                // alone.
                if (e.down) s.keyRepeat[k] = true;
            } else if constexpr (std::is_same_v<T, KeyRepeatEv>) {
                auto k = static_cast<size_t>(e.key);
                // A repeat for a key that is not held, such as one that arrives after ReleaseAll,
                // is ignored.
                if (k < kKeys && s.keyHeld[k]) s.keyRepeat[k] = true;
            } else if constexpr (std::is_same_v<T, TextEv>) {
                s.text += e.text;
                s.composition.clear();  // committing ends the composition
            } else if constexpr (std::is_same_v<T, CompositionEv>) {
                s.composition = e.text;
            } else if constexpr (std::is_same_v<T, PointerEv>) {
                ApplyPointer(e);
            } else if constexpr (std::is_same_v<T, MouseMoveEv>) {
                ApplyPointer({PointerEvent::Type::Move, e.position, Input::kMousePointerId, 0});
            } else if constexpr (std::is_same_v<T, ScrollEv>) {
                s.scroll += e.delta;
            } else if constexpr (std::is_same_v<T, PadButtonEv>) {
                ApplyPad(e);
            } else if constexpr (std::is_same_v<T, PadAxisEv>) {
                auto a = static_cast<size_t>(e.axis);
                // operator[] creates the pad when an axis value arrives before its connect event,
                // as ApplyPad does for buttons.
                if (a < kAxes) s.pads[e.pad].axes[a] = std::clamp(e.value, -1.0f, 1.0f);
            } else if constexpr (std::is_same_v<T, ReleaseAllEv>) {
                ReleaseAll();
            } else if constexpr (std::is_same_v<T, PadConnectEv>) {
                if (e.connected) {
                    s.pads.try_emplace(e.pad);
                    return;
                }
                auto it = s.pads.find(e.pad);
                if (it == s.pads.end()) return;
                // Buttons held at the moment of unplugging are reported as released, otherwise a
                // listener would wait for an up that cannot come once the pad is erased.
                for (size_t b = 0; b < kButtons; ++b)
                    if (it->second.held[b]) s.padUp[b] = true;
                s.pads.erase(it);
            }
        },
        ev);
}

// Opposite directions cancel out to 0, and two keys for the same direction still give 1, not 2.
float DigitalAxis(KeyCode plusA, KeyCode plusB, KeyCode minusA, KeyCode minusB, GamepadButton plusPad,
                  GamepadButton minusPad) {
    bool plus = Input::GetKey(plusA) || Input::GetKey(plusB) || Input::GetGamepadButton(plusPad);
    bool minus = Input::GetKey(minusA) || Input::GetKey(minusB) || Input::GetGamepadButton(minusPad);
    return static_cast<float>(plus) - static_cast<float>(minus);
}

float HorizontalKeys() {
    return DigitalAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow,
                       GamepadButton::DPadRight, GamepadButton::DPadLeft);
}
float VerticalKeys() {
    return DigitalAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow, GamepadButton::DPadUp,
                       GamepadButton::DPadDown);
}

// The range above the dead zone is not rescaled: 0.19 gives 0, while 0.25 stays 0.25.
float Stick(GamepadAxis axis) {
    float v = Input::GetGamepadAxis(axis);
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

// Picks the stronger deflection and keeps its sign: 0.4 and -0.7 give -0.7. On a tie the first
// argument wins, so keys at 1 beat a stick at -1.
float Larger(float a, float b) {
    return std::fabs(a) >= std::fabs(b) ? a : b;
}

// The counterpart of InjectRecord: the field each kind uses here must match what ValidRecord
// checks and InjectRecord reads back. The axis value is stored as it came, before Apply clamps it.
InputRecord ToRecord(const Event& ev) {
    InputRecord r;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            using K = InputRecord::Kind;
            if constexpr (std::is_same_v<T, KeyEv>) {
                r.kind = K::Key, r.code = static_cast<int>(e.key), r.flag = e.down;
            } else if constexpr (std::is_same_v<T, KeyRepeatEv>) {
                r.kind = K::KeyRepeat, r.code = static_cast<int>(e.key);
            } else if constexpr (std::is_same_v<T, TextEv>) {
                r.kind = K::Text, r.text = e.text;
            } else if constexpr (std::is_same_v<T, CompositionEv>) {
                r.kind = K::Composition, r.text = e.text;
            } else if constexpr (std::is_same_v<T, PointerEv>) {
                r.kind = K::Pointer, r.code = static_cast<int>(e.type), r.id = e.id, r.button = e.button;
                r.position = e.position;
            } else if constexpr (std::is_same_v<T, MouseMoveEv>) {
                r.kind = K::MouseMove, r.position = e.position;
            } else if constexpr (std::is_same_v<T, ScrollEv>) {
                r.kind = K::Scroll, r.position = e.delta;
            } else if constexpr (std::is_same_v<T, PadButtonEv>) {
                r.kind = K::PadButton, r.id = e.pad, r.code = static_cast<int>(e.button), r.flag = e.down;
            } else if constexpr (std::is_same_v<T, PadAxisEv>) {
                r.kind = K::PadAxis, r.id = e.pad, r.code = static_cast<int>(e.axis), r.value = e.value;
            } else if constexpr (std::is_same_v<T, PadConnectEv>) {
                r.kind = K::PadConnect, r.id = e.pad, r.flag = e.connected;
            } else if constexpr (std::is_same_v<T, ReleaseAllEv>) {
                r.kind = K::ReleaseAll;
            }
        },
        ev);
    return r;
}

// Turns the staged events into this frame's state the first time anything asks in a new frame.
void Sync() {
    State& s = S();
    int64_t frame = Time::frameCount();
    if (frame == s.appliedFrame) return;
    // Must be set before the work below, because HorizontalKeys and VerticalKeys use the public
    // queries, which call Sync again and would otherwise recurse without end.
    s.appliedFrame = frame;
    s.keyDown.reset();
    s.keyUp.reset();
    s.keyRepeat.reset();
    s.text.clear();
    s.mouseDown = {};
    s.mouseUp = {};
    s.scroll = {0, 0};
    s.events.clear();
    s.padDown.reset();
    s.padUp.reset();
    std::vector<Event> staged;
    // Taking the queue out first means an event staged by the recorder lands in the next frame's
    // queue and does not disturb this loop.
    staged.swap(s.staged);
    for (const Event& e : staged) {
        // The recorder hears the event before Apply judges it, so ignored events are recorded too.
        // A release of everything is recorded as one ReleaseAll, not as the single ups it causes,
        // and a replay works them out again.
        if (s.recorder) s.recorder(frame, ToRecord(e));
        Apply(e);
    }
    float dt = Time::unscaledDeltaTime();
    // Runs after the whole queue so that the easing sees the keys as they stand this frame, and
    // runs once per synced frame however often GetAxis is called.
    s.smoothH.Step(HorizontalKeys(), dt);
    s.smoothV.Step(VerticalKeys(), dt);
}

void Stage(Event e) {
    S().staged.push_back(std::move(e));
}

}  // namespace

// Like the other state queries, it syncs before reading, so whichever is called first in a frame
// brings the state up to date. A key outside the range reads false.
bool Input::GetKey(KeyCode key) {
    Sync();
    auto k = static_cast<size_t>(key);
    return k < kKeys && S().keyHeld[k];
}
bool Input::GetKeyDown(KeyCode key) {
    Sync();
    auto k = static_cast<size_t>(key);
    return k < kKeys && S().keyDown[k];
}
bool Input::GetKeyUp(KeyCode key) {
    Sync();
    auto k = static_cast<size_t>(key);
    return k < kKeys && S().keyUp[k];
}
bool Input::GetKeyRepeat(KeyCode key) {
    Sync();
    auto k = static_cast<size_t>(key);
    return k < kKeys && S().keyRepeat[k];
}
// Mouse and pad buttons count as keys here; finger touches do not.
bool Input::anyKeyDown() {
    Sync();
    const State& s = S();
    return s.keyDown.any() || s.padDown.any() ||
           std::any_of(s.mouseDown.begin(), s.mouseDown.end(), [](bool b) { return b; });
}
// Returns a reference to live state that the next frame's Sync clears, so copy the text to keep it
// longer.
const std::string& Input::inputString() {
    Sync();
    return S().text;
}
const std::string& Input::compositionString() {
    Sync();
    return S().composition;
}

bool Input::GetMouseButton(int button) {
    Sync();
    return button >= 0 && button < kMouseButtons && S().mouseHeld[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) {
    Sync();
    return button >= 0 && button < kMouseButtons && S().mouseDown[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) {
    Sync();
    return button >= 0 && button < kMouseButtons && S().mouseUp[static_cast<size_t>(button)];
}
Vec2 Input::mousePosition() {
    Sync();
    return S().mousePos;
}
Vec2 Input::mouseScrollDelta() {
    Sync();
    return S().scroll;
}

const std::vector<PointerEvent>& Input::pointerEvents() {
    Sync();
    return S().events;
}
const std::vector<PointerState>& Input::pointers() {
    Sync();
    return S().pointers;
}
int Input::touchCount() {
    Sync();
    return static_cast<int>(
        std::count_if(S().pointers.begin(), S().pointers.end(),
                      [](const PointerState& p) { return p.pointerId != kMousePointerId; }));
}

// Includes pads known only from a button or axis event that came before their connect event.
int Input::gamepadCount() {
    Sync();
    return static_cast<int>(S().pads.size());
}
bool Input::GetGamepadButton(GamepadButton button) {
    Sync();
    auto b = static_cast<size_t>(button);
    if (b >= kButtons) return false;
    for (const auto& [id, pad] : S().pads)
        if (pad.held[b]) return true;
    return false;
}
bool Input::GetGamepadButtonDown(GamepadButton button) {
    Sync();
    auto b = static_cast<size_t>(button);
    return b < kButtons && S().padDown[b];
}
// True when any one pad lets go, even if GetGamepadButton still reads true because another pad
// holds the button.
bool Input::GetGamepadButtonUp(GamepadButton button) {
    Sync();
    auto b = static_cast<size_t>(button);
    return b < kButtons && S().padUp[b];
}
float Input::GetGamepadAxis(GamepadAxis axis) {
    Sync();
    auto a = static_cast<size_t>(axis);
    if (a >= kAxes) return 0;
    float best = 0;
    // The sign survives the comparison, and equal deflections keep the value of the lower pad id.
    for (const auto& [id, pad] : S().pads) best = Larger(best, pad.axes[a]);
    return best;
}

// Names are compared exactly, including case. The two aim axes have no keys behind them.
float Input::GetAxisRaw(std::string_view name) {
    Sync();
    if (name == "Horizontal") return Larger(HorizontalKeys(), Stick(GamepadAxis::LeftX));
    if (name == "Vertical") return Larger(VerticalKeys(), Stick(GamepadAxis::LeftY));
    if (name == "AimHorizontal") return Stick(GamepadAxis::RightX);
    if (name == "AimVertical") return Stick(GamepadAxis::RightY);
    State& s = S();
    if (s.warnedAxes.find(name) == s.warnedAxes.end()) {
        // Remembering the name limits the error to once per name, even if the axis is read each
        // frame; Reset empties this list.
        s.warnedAxes.emplace(name);
        Log::Error("Input axis " + std::string(name) + " is not set up");
    }
    return 0;
}

// Only the keyboard and d-pad part is eased; the stick is already gradual and goes in directly.
float Input::GetAxis(std::string_view name) {
    Sync();
    if (name == "Horizontal") return Larger(S().smoothH.value, Stick(GamepadAxis::LeftX));
    if (name == "Vertical") return Larger(S().smoothV.value, Stick(GamepadAxis::LeftY));
    return GetAxisRaw(name);
}

// Acts at once and does not wait for the next frame like the staged events; the handler is called
// even when the value did not change.
void Input::SetTextInputActive(bool active) {
    State& s = S();
    s.textInput = active;
    if (s.textInputHandler) s.textInputHandler(active);
}
bool Input::textInputActive() {
    return S().textInput;
}

void Input::InjectKey(KeyCode key, bool down) {
    Stage(KeyEv{key, down});
}
void Input::InjectKeyRepeat(KeyCode key) {
    Stage(KeyRepeatEv{key});
}
// An empty string is passed on, since that is how a composition is cancelled.
void Input::InjectComposition(std::string_view utf8) {
    Stage(CompositionEv{std::string(utf8)});
}
void Input::InjectText(std::string_view utf8) {
    // Empty text adds nothing but would still end a running composition in Apply, so it is dropped
    // here.
    if (!utf8.empty()) Stage(TextEv{std::string(utf8)});
}
void Input::InjectPointer(PointerEvent::Type type, Vec2 screenPosition, int pointerId, int mouseButton) {
    Stage(PointerEv{type, screenPosition, pointerId, mouseButton});
}
void Input::InjectMouseMove(Vec2 screenPosition) {
    Stage(MouseMoveEv{screenPosition});
}
void Input::InjectScroll(Vec2 delta) {
    Stage(ScrollEv{delta});
}
void Input::InjectGamepadButton(GamepadButton button, bool down, int pad) {
    Stage(PadButtonEv{pad, button, down});
}
void Input::InjectGamepadAxis(GamepadAxis axis, float value, int pad) {
    Stage(PadAxisEv{pad, axis, value});
}
void Input::InjectGamepadConnected(int pad, bool connected) {
    Stage(PadConnectEv{pad, connected});
}

namespace {
// Kept outside State, so Reset leaves it as it is. The Inject calls do not look at it.
bool devicesMutedFlag = false;
}
void Input::SetDevicesMuted(bool muted) {
    devicesMutedFlag = muted;
}
bool Input::devicesMuted() {
    return devicesMutedFlag;
}

// Takes effect at the next Sync, so events already waiting in the queue are heard as well.
void Input::SetRecorder(std::function<void(int64_t, const InputRecord&)> recorder) {
    S().recorder = std::move(recorder);
}

// Checks every number that InjectRecord casts to an enum or that ends up as an index. Pointer ids
// run from -1 for the mouse to 64, pad ids from 0 to 15.
bool Input::ValidRecord(const InputRecord& r) {
    using K = InputRecord::Kind;
    // std::clamp leaves a NaN as it is, and a non-finite position would stay in the state, so both
    // are turned away here.
    auto finite = [](Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    const bool keyOk = r.code > static_cast<int>(KeyCode::None) && r.code < static_cast<int>(kKeys);
    const bool padOk = r.id >= 0 && r.id < 16;
    switch (r.kind) {
        case K::Key:
        case K::KeyRepeat:
            return keyOk;
        case K::Text:
        case K::Composition:
        case K::ReleaseAll:
        // Valid as part of a recording, although InjectRecord queues nothing for it and returns
        // false.
        case K::Command:
            return true;
        case K::Pointer:
            return r.code >= 0 && r.code <= static_cast<int>(PointerEvent::Type::Up) && finite(r.position) &&
                   r.id >= kMousePointerId && r.id <= 64 && r.button >= 0 && r.button < kMouseButtons;
        case K::MouseMove:
        case K::Scroll:
            return finite(r.position);
        case K::PadButton:
            return padOk && r.code >= 0 && r.code < static_cast<int>(kButtons);
        case K::PadAxis:
            return padOk && r.code >= 0 && r.code < static_cast<int>(kAxes) && std::isfinite(r.value);
        case K::PadConnect:
            return padOk;
        case K::Count:
            break;
    }
    return false;
}

bool Input::InjectRecord(const InputRecord& r) {
    using K = InputRecord::Kind;
    // The casts below rely on this check having passed.
    if (!ValidRecord(r)) return false;
    switch (r.kind) {
        case K::Key:
            Stage(KeyEv{static_cast<KeyCode>(r.code), r.flag});
            break;
        case K::KeyRepeat:
            Stage(KeyRepeatEv{static_cast<KeyCode>(r.code)});
            break;
        case K::Text:
            Stage(TextEv{r.text});
            break;
        case K::Composition:
            Stage(CompositionEv{r.text});
            break;
        case K::Pointer:
            Stage(PointerEv{static_cast<PointerEvent::Type>(r.code), r.position, r.id, r.button});
            break;
        case K::MouseMove:
            Stage(MouseMoveEv{r.position});
            break;
        case K::Scroll:
            Stage(ScrollEv{r.position});
            break;
        case K::PadButton:
            Stage(PadButtonEv{r.id, static_cast<GamepadButton>(r.code), r.flag});
            break;
        case K::PadAxis:
            Stage(PadAxisEv{r.id, static_cast<GamepadAxis>(r.code), r.value});
            break;
        case K::PadConnect:
            Stage(PadConnectEv{r.id, r.flag});
            break;
        case K::ReleaseAll:
            Stage(ReleaseAllEv{});
            break;
        case K::Command:  // the recording's reader runs these itself
        case K::Count:
            return false;
    }
    return true;
}

// Drops everything without any up events; ReleaseAllInput is the choice when listeners need to see
// the releases.
void Input::Reset() {
    State& s = S();
    // The handler and the recorder are installed by others, so they are carried over the wipe.
    auto handler = std::move(s.textInputHandler);
    auto recorder = std::move(s.recorder);
    s = State{};
    s.textInputHandler = std::move(handler);
    s.recorder = std::move(recorder);
    // Without this, the -1 of a fresh State would make the next query apply newly injected events
    // within the current frame.
    s.appliedFrame = Time::frameCount();  // what is injected from now on belongs to the next frame
}

namespace detail {

void SetTextInputHandler(std::function<void(bool)> handler) {
    S().textInputHandler = std::move(handler);
}

// Queued like any other event, so it releases only what is held once the events before it have
// been applied.
void ReleaseAllInput() {
    Stage(ReleaseAllEv{});
}

}  // namespace detail
}  // namespace engine
