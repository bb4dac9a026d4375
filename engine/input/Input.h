#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

// One pointer event. Screen positions are in pixels of the drawable, origin at the bottom-left
// corner, y up (as cameras' screen points are).
struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type = Type::Down;
    int pointerId = 0;  // kMousePointerId for the mouse, 0, 1, 2, ... for touch fingers
    Vec2 position{0, 0};
    Vec2 delta{0, 0};     // movement since this pointer's previous event
    int mouseButton = 0;  // for mouse down/up: 0 left, 1 right, 2 middle
};

// The current state of one pointer that is down.
struct PointerState {
    int pointerId = 0;
    Vec2 position{0, 0};
    Vec2 pressPosition{0, 0};
};

// One input event as a recording keeps it, to be fed again later through InjectRecord (replays).
// The fields a kind does not use stay 0 or empty.
struct InputRecord {
    enum class Kind : uint8_t {
        Key,          // code = key, flag = down
        KeyRepeat,    // code = key
        Text,         // text
        Composition,  // text
        Pointer,      // code = PointerEvent::Type, id = pointer, button, position
        MouseMove,    // position
        Scroll,       // position = delta
        PadButton,    // id = pad, code = button, flag = down
        PadAxis,      // id = pad, code = axis, value
        PadConnect,   // id = pad, flag = connected
        ReleaseAll,   // every held key, button and finger goes up
        Command,      // text: not input but a tool's change between two frames, kept in recordings
        Count
    };
    Kind kind = Kind::Key;
    int code = 0;
    int id = 0;
    int button = 0;
    bool flag = false;
    float value = 0;
    Vec2 position{0, 0};
    std::string text;
};

// Per-frame input: keys, mouse, touch, game controllers and the named axes. Events that arrive
// between two frames (from SDL or injected) become the state of the next frame, so a key pressed
// once reads GetKeyDown() == true for exactly one frame, headless or windowed alike.
class Input {
public:
    static constexpr int kMousePointerId = -1;

    // Keys.
    static bool GetKey(KeyCode key);      // held this frame
    static bool GetKeyDown(KeyCode key);  // went down since the previous frame
    static bool GetKeyUp(KeyCode key);    // went up since the previous frame
    // Went down, or was auto-repeated by the system while held, since the previous frame
    // (text editing: a held Backspace keeps deleting).
    static bool GetKeyRepeat(KeyCode key);
    static bool anyKeyDown();
    // UTF-8 text typed since the previous frame (text input, not key presses).
    static const std::string& inputString();
    // The text an input method is composing but has not committed yet (Korean syllables being
    // built); "" when none. It stays until the method changes or commits it.
    static const std::string& compositionString();

    // Mouse: button 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static Vec2 mouseScrollDelta();

    // Pointers (the mouse while a button is down, and every touching finger).
    static const std::vector<PointerEvent>& pointerEvents();  // this frame's, in arrival order
    static const std::vector<PointerState>& pointers();       // pointers down now
    static int touchCount();                                  // fingers down now

    // Game controllers (every connected pad counts; hot-plugged pads join and leave).
    static int gamepadCount();
    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);
    static float GetGamepadAxis(GamepadAxis axis);  // the largest deflection of any pad

    // Named axes, -1..1: "Horizontal" and "Vertical" (arrow keys, WASD, the left stick and the
    // d-pad), "AimHorizontal" and "AimVertical" (the right stick). GetAxisRaw gives the keys as
    // -1, 0 or 1 and the stick past its dead zone; GetAxis eases keys in and out over a few
    // frames. An unknown name logs an error once and reads 0.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    // Text input mode (on-screen keyboards, IME): the UI turns it on while a field has focus.
    static void SetTextInputActive(bool active);
    static bool textInputActive();

    // Injection for tests and the automation driver; same path as real device events.
    static void InjectKey(KeyCode key, bool down);
    static void InjectKeyRepeat(KeyCode key);
    static void InjectText(std::string_view utf8);
    static void InjectComposition(std::string_view utf8);
    static void InjectPointer(PointerEvent::Type type, Vec2 screenPosition, int pointerId = kMousePointerId,
                              int mouseButton = 0);
    static void InjectMouseMove(Vec2 screenPosition);
    static void InjectScroll(Vec2 delta);
    static void InjectGamepadButton(GamepadButton button, bool down, int pad = 0);
    static void InjectGamepadAxis(GamepadAxis axis, float value, int pad = 0);
    static void InjectGamepadConnected(int pad, bool connected);

    // Hears every event as it becomes a frame's state (at the frame's first query), with the
    // frame number; none to stop. Replays record through it.
    static void SetRecorder(std::function<void(int64_t frame, const InputRecord& event)> recorder);
    // Queues a recorded event for the next frame, as the device once sent it; false (nothing
    // queued) for a record that no device could have sent.
    static bool InjectRecord(const InputRecord& event);
    static bool ValidRecord(const InputRecord& event);
    // With MUTED the devices' own events are dropped and only injected ones count (replays).
    static void SetDevicesMuted(bool muted);
    static bool devicesMuted();
    // Forgets every key, pointer, pad and queued event (tests; losing the window focus).
    static void Reset();
};

}  // namespace engine
