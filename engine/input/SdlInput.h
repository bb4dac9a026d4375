#pragma once
// Engine-internal: the window's event pump feeds SDL events to the input module. Game code
// includes engine/input/Input.h instead.
#include <SDL.h>

namespace engine {

// Call once per frame before polling events; opens the controller subsystem on first use.
void BeginInputFrame();
// Call for every polled event; events that are not input are ignored.
void HandleSdlEvent(const SDL_Event& event);

}  // namespace engine
