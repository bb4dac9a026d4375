#pragma once
#include <memory>
#include <string>

namespace engine {

// The game's window: an SDL window with an OpenGL 3.3 core context, vsync (or a 60 Hz limiter
// where the driver has none) and the screen saver held off. Its event pump handles quit,
// resizing and the fullscreen toggles (F11, Alt+Enter) and passes input events to the input
// module.
class Window {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool resizable = true;
        bool hidden = false;  // benchmarks and tools render without showing a window
        std::string title = "Arena";
    };

    // Opens the window; nullptr with ERROR set when SDL or the GL context fails.
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    // The open window, or nullptr.
    static Window* Current();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending events; false once the user closed the window.
    bool PumpEvents();
    // Shows the rendered frame (writing the armed screenshot first) and waits for the next
    // refresh. Returns false when an armed screenshot could not be written.
    bool Present();
    // The next Present writes the frame to PATH as PNG.
    void ArmScreenshot(const std::string& path);
    bool screenshotArmed() const { return !screenshotPath.empty(); }

    void SetFullscreen(bool fullscreen);
    bool fullscreen() const;
    int drawableWidth() const;
    int drawableHeight() const;
    bool vsync() const { return hasVsync; }

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string screenshotPath;
    bool hasVsync = false;
};

}  // namespace engine
