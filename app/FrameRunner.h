#pragma once
#include <string>

// Runs frames of the game: headless (fixed delta, no window) or windowed (a real window,
// vsync, rendering). The automation script driver steps the game through this interface.
class FrameRunner {
public:
    virtual ~FrameRunner() = default;
    // One frame of the game loop; false once the game has asked to quit or the window closed.
    virtual bool Frame() = 0;
    // One frame with the time step DELTA whatever the clock says (replays).
    virtual bool FrameWith(float delta) = 0;
    // Writes the next presented frame as PNG; false (with a log line) when it cannot.
    virtual bool Screenshot(const std::string& path) = 0;
    virtual float FrameDelta() const = 0;
};
