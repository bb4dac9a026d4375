#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {

class Canvas;

// Routes pointers to widgets. Each pointer id (the mouse, every finger) is tracked on its own,
// so two thumbs can hold two sticks. A press goes to the top-most raycast target under the
// pointer (later siblings and higher canvases are on top); moving past the drag threshold
// starts a drag, which cancels the press's click when another widget takes the drag.
// Every frame it reads engine::Input's pointer, key and text events; tests and the automation
// driver may also call it directly.
class EventSystem {
public:
    // Pointer events at screen positions (pixels, origin bottom-left).
    static void PointerDown(int pointerId, Vec2 screen);
    static void PointerMove(int pointerId, Vec2 screen);
    static void PointerUp(int pointerId, Vec2 screen);
    static void Scroll(int pointerId, Vec2 screen, Vec2 delta);
    // Keyboard and text input for the focused widget.
    static void Key(const std::string& keyName);
    static void TextInput(const std::string& utf8);
    static void TextEditing(const std::string& composition);

    // The top-most raycast target at SCREEN, or none.
    static Node* Raycast(Vec2 screen);
    // Every raycast target at SCREEN, top-most first.
    static std::vector<Node*> RaycastAll(Vec2 screen);

    static void SetFocus(Component* focusable);  // must implement IFocusable, or null
    static Component* focused();
    // Pointers that are down now.
    static std::vector<int> pressedPointers();
    static bool IsPointerDown(int pointerId);

    // Screen distance (pixels at the reference resolution) a pointer must move to start a drag.
    static float dragThreshold;

    // Reads this frame's engine::Input events (installed as an input hook on first use).
    static void PollInput();
    // Canvases keep the input hook installed while any of them lives.
    static void RetainInputHook();
    static void ReleaseInputHook();
    // Forgets every pointer and the focus (tests, scene loads).
    static void Reset();
};

}  // namespace engine::ui
