#pragma once
// Shared between Input.cpp and the SDL back end; not for game code.
#include <functional>

namespace engine::detail {

// Installed by the SDL back end: turns the platform's text input (IME) on or off.
void SetTextInputHandler(std::function<void(bool)> handler);
// Releases every held key, mouse button, finger and pad button (the window lost focus), so
// nothing stays stuck down; the releases arrive as ordinary up events next frame.
void ReleaseAllInput();

}  // namespace engine::detail
