/*
 * Turns SDL keyboard, text, mouse, touch and controller events into the engine's own key codes,
 * units and pointer ids, and hands them to Input through its Inject calls. HandleSdlEvent is the
 * dispatcher: small translators map codes and positions, and events without a counterpart are
 * dropped. One shared SdlState remembers the open controllers and the fingers now touching, since
 * both need a stable id from their first event to their last. BeginInputFrame has to run before
 * events are polled, because its first call starts the controller subsystem that produces the pad
 * events.
 */
#include "engine/input/SdlInput.h"

#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputInternal.h"

namespace engine {
namespace {

// Controllers are keyed by SDL's instance id, and the map owns the open handles until the pad is
// removed. A finger entry lives from its down event to its up event, or until the window loses
// focus.
struct SdlState {
    bool initialised = false;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers;  // SDL finger -> our pointer id
};

SdlState& St() {
    static SdlState state;
    return state;
}

// Letters, digits 1 to 9 and F1 to F12 are consecutive in both enums, so an offset is enough:
// SDL_SCANCODE_D is A + 3, which gives KeyCode::A + 3 = D. Reordering those enumerators in KeyCode
// would break this without a compile error. Keys with no counterpart give None, which the caller
// drops.
KeyCode FromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL places 0 after 9, whereas KeyCode has Alpha0 before Alpha1, so zero can't be part of
        // the digit range above.
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // the device's back key
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_INSERT:
            return KeyCode::Insert;
        case SDL_SCANCODE_HOME:
            return KeyCode::Home;
        case SDL_SCANCODE_END:
            return KeyCode::End;
        case SDL_SCANCODE_PAGEUP:
            return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyCode::PageDown;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return KeyCode::Quote;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::BackQuote;
        default:
            return KeyCode::None;
    }
}

// The enum has no "none" value, so OK carries the failure. When it is false the returned A is a
// filler and must not be used.
GamepadButton FromSdlButton(Uint8 b, bool& ok) {
    ok = true;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DPadRight;
        default:
            ok = false;
            return GamepadButton::A;
    }
}

// SDL reports stick y growing downwards; ours grows upwards.
void InjectAxis(SDL_JoystickID pad, Uint8 sdlAxis, Sint16 raw) {
    // A Sint16 reaches -32768 but only 32767, so each side has its own divisor and both ends land
    // exactly on -1 and 1. For example -16384 becomes -0.5. A stick pushed fully up reports -32768
    // on its y axis, which gives v = -1 and is injected as +1.
    float v = raw >= 0 ? raw / 32767.0f : raw / 32768.0f;
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            Input::InjectGamepadAxis(GamepadAxis::LeftX, v, pad);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            Input::InjectGamepadAxis(GamepadAxis::LeftY, -v, pad);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            Input::InjectGamepadAxis(GamepadAxis::RightX, v, pad);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            Input::InjectGamepadAxis(GamepadAxis::RightY, -v, pad);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            Input::InjectGamepadAxis(GamepadAxis::LeftTrigger, v, pad);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            Input::InjectGamepadAxis(GamepadAxis::RightTrigger, v, pad);
            break;
        default:
            break;
    }
}

// An event may carry window id 0 or the id of a window that no longer exists, so the window under
// the mouse and then the one with keyboard focus stand in. The result can still be null, and
// callers must check it.
SDL_Window* WindowOf(Uint32 windowId) {
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!w) w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    return w;
}

// Window coordinates (top-left origin, in window units) to drawable pixels, bottom-left origin.
Vec2 ToScreen(Uint32 windowId, float x, float y) {
    SDL_Window* w = WindowOf(windowId);
    // Without a window there is no size to scale or flip by, so the position passes through
    // unchanged.
    if (!w) return {x, y};
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GetWindowSizeInPixels(w, &pw, &ph);
    // On a high-density display the pixel size exceeds the window size. With a 800x600 window of
    // 1600x1200 pixels both scales are 2, so (100, 50) becomes (200, 1200 - 100) = (200, 1100). A
    // zero-sized window falls back to a scale of 1 instead of dividing by zero.
    float sx = ww > 0 ? static_cast<float>(pw) / ww : 1.0f;
    float sy = wh > 0 ? static_cast<float>(ph) / wh : 1.0f;
    return {x * sx, static_cast<float>(ph) - y * sy};
}

// Touch coordinates are 0..1 over the window.
Vec2 TouchToScreen(Uint32 windowId, float nx, float ny) {
    SDL_Window* w = WindowOf(windowId);
    if (!w) return {nx, ny};
    int pw = 1, ph = 1;
    SDL_GetWindowSizeInPixels(w, &pw, &ph);
    // The flip happens before scaling: (0.25, 0.25) on 1600x1200 pixels gives (400, 900).
    return {nx * static_cast<float>(pw), (1.0f - ny) * static_cast<float>(ph)};
}

// Gives the small pointer id of a finger. SDL's finger ids can be arbitrary large numbers and are
// distinct only within one touch device, hence the pair as key. An unknown finger gets a new id
// when CREATE is set and otherwise -2, which the caller treats as "ignore".
int FingerId(const SDL_TouchFingerEvent& e, bool create) {
    auto& fingers = St().fingers;
    auto key = std::make_pair(e.touchId, e.fingerId);
    if (auto it = fingers.find(key); it != fingers.end()) return it->second;
    if (!create) return -2;
    // The smallest free id, so the first finger is 0 and a lifted id is reused.
    int id = 0;
    // Tries 0, 1, 2 and so on until no finger holds the candidate. With ids 0 and 2 in use, 0 is
    // taken and 1 is free, so 1 is chosen. The break leaves before the loop's increment, so id
    // still names the free value.
    for (bool used = true; used; ++id) {
        used = false;
        for (auto& [k, v] : fingers)
            if (v == id) used = true;
        if (!used) break;
    }
    fingers[key] = id;
    return id;
}

// Takes a device index, which is only a position in SDL's current list and shifts as pads come and
// go. The instance id read from the opened pad stays the same while it is connected, so that is
// what the map and Input use.
void OnControllerAdded(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::Error(std::string("Game controller could not be opened: ") + SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    auto& controllers = St().controllers;
    if (controllers.count(id)) {  // already open (SDL reports pads present at start-up too)
        // Opening a pad a second time adds a reference to the same SDL handle. This close gives
        // back the extra one and leaves the stored handle open.
        SDL_GameControllerClose(gc);
        return;
    }
    controllers[id] = gc;
    const char* name = SDL_GameControllerName(gc);
    Log::Info(std::string("Game controller connected: ") + (name ? name : "unknown"));
    Input::InjectGamepadConnected(id, true);
}

// Takes an instance id, unlike OnControllerAdded. A pad that was never opened successfully isn't
// in the map, so no disconnect is reported for it.
void OnControllerRemoved(SDL_JoystickID id) {
    auto& controllers = St().controllers;
    auto it = controllers.find(id);
    if (it == controllers.end()) return;
    SDL_GameControllerClose(it->second);
    controllers.erase(it);
    Log::Info("Game controller disconnected");
    Input::InjectGamepadConnected(id, false);
}

}  // namespace

void BeginInputFrame() {
    SdlState& s = St();
    if (s.initialised) return;
    // Set before the attempt, so a failing controller subsystem is logged once rather than every
    // frame. Keyboard, mouse and touch don't depend on it and the text handler below is installed
    // either way.
    s.initialised = true;
    // The subsystem may already be running if the program initialised SDL with it, in which case
    // it is left as it is.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Error(std::string("Game controllers are unavailable: ") + SDL_GetError());
    detail::SetTextInputHandler([](bool on) {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    });
}

void HandleSdlEvent(const SDL_Event& e) {
    // A replay plays the recorded input only: the watcher's keys and pointer change nothing.
    if (Input::devicesMuted()) return;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (KeyCode k = FromScancode(e.key.keysym.scancode); k != KeyCode::None) {
                // While a key is held the system sends further key-down events marked as repeats.
                // They take a separate path so that holding a key doesn't count as pressing it
                // again.
                if (!e.key.repeat)
                    Input::InjectKey(k, e.type == SDL_KEYDOWN);
                else if (e.type == SDL_KEYDOWN)
                    Input::InjectKeyRepeat(k);
            }
            break;
        case SDL_TEXTINPUT:
            Input::InjectText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            Input::InjectComposition(e.edit.text);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger already reported it
            Input::InjectMouseMove(
                ToScreen(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // Left, right and middle become 0, 1 and 2, which differs from SDL's own order of
            // left, middle, right. Extra buttons become -1 and are dropped.
            int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                         : e.button.button == SDL_BUTTON_RIGHT  ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
            if (button < 0) break;
            Input::InjectPointer(
                e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up,
                ToScreen(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                Input::kMousePointerId, button);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With "natural" scrolling SDL reports the values reversed and marks them as flipped;
            // multiplying by -1 turns them back. The precise fields keep the fractions that
            // touchpads and fine wheels send.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::InjectScroll(Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse already reported it
            // Only a down event may create an id. A move or lift of an unknown finger, for
            // instance one still on the screen when focus loss cleared the map, gets -2 and is
            // skipped, so no move or up is injected without its down.
            int id = FingerId(e.tfinger, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            Vec2 pos = TouchToScreen(e.tfinger.windowID, e.tfinger.x, e.tfinger.y);
            auto type = e.type == SDL_FINGERDOWN     ? PointerEvent::Type::Down
                        : e.type == SDL_FINGERMOTION ? PointerEvent::Type::Move
                                                     : PointerEvent::Type::Up;
            // The up event goes out before the entry is erased: the id is read from the entry, and
            // it may be handed to the next finger as soon as the entry is gone.
            Input::InjectPointer(type, pos, id);
            if (e.type == SDL_FINGERUP) St().fingers.erase({e.tfinger.touchId, e.tfinger.fingerId});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device this field is a device index; for removal, buttons and axes it
            // is an instance id.
            OnControllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            OnControllerRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool ok = false;
            GamepadButton b = FromSdlButton(e.cbutton.button, ok);
            if (ok) Input::InjectGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN, e.cbutton.which);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            InjectAxis(e.caxis.which, e.caxis.axis, e.caxis.value);
            break;
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has the focus may never arrive here, which
            // would leave keys or pointers held. The finger map is cleared along with them so that
            // ids start from 0 again.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                detail::ReleaseAllInput();
                St().fingers.clear();
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
