#pragma once
#include <string>
#include <string_view>

namespace engine {

// Physical keys of a keyboard (the position of the key, so WASD stays WASD on any layout).
// Escape is also the device's back key.
// clang-format off
enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Return, Space, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash,
    BackQuote, KeypadEnter,
    Count
};
// clang-format on

// "Escape", "A", "Alpha1", "UpArrow", ... (the enumerator's name); KeyCode::None when unknown.
// Matching ignores case, and accepts a few common aliases ("Esc", "Enter", "Up", "1").
KeyCode KeyCodeFromName(std::string_view name);
std::string KeyName(KeyCode key);

// Buttons and axes of a game controller, in the common Xbox-style layout.
// clang-format off
enum class GamepadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};
// clang-format on

// Sticks run -1..1 with +y meaning up (away from the player); triggers 0..1.
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

}  // namespace engine
