#pragma once

namespace engine {

// The size of the game's screen in pixels. The window keeps it equal to its drawable size;
// headless runs keep the configured size (1280x720 unless set), so camera conversions give the
// same answers with or without a window.
class Screen {
public:
    static int width() { return screenWidth; }
    static int height() { return screenHeight; }
    static float aspect() { return screenHeight > 0 ? static_cast<float>(screenWidth) / screenHeight : 1.0f; }
    // Sizes below 1 pixel are raised to 1.
    static void SetSize(int width, int height);
    static bool fullScreen() { return isFullScreen; }
    static void SetFullScreenFlag(bool value) { isFullScreen = value; }

    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

private:
    static inline int screenWidth = kDefaultWidth;
    static inline int screenHeight = kDefaultHeight;
    static inline bool isFullScreen = false;
};

}  // namespace engine
