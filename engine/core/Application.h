#pragma once
#include <functional>
#include <string>

namespace engine {

// Process-level state: quitting, pause and resume, frame-rate and screen-sleep requests.
// The frame drivers (headless and windowed) read the requests; the game writes them.
class Application {
public:
    static void Quit();  // asks the driver to stop after this frame; tells every component first
    static bool isQuitting() { return quitting; }
    static bool quitRequested() { return quitFlag; }
    static void SetPaused(bool paused);  // background/foreground: OnApplicationPause everywhere
    static bool isPaused() { return paused; }
    static int targetFrameRate;
    static bool screenNeverSleeps;
    static bool headless;
    // Opens a web address (SDL in a window; a log line headless). The platform layer sets it.
    static std::function<void(const std::string&)> openUrl;
    static void OpenURL(const std::string& url);
    static void ResetForTests();

private:
    static inline bool quitting = false;
    static inline bool quitFlag = false;
    static inline bool paused = false;
};

}  // namespace engine
