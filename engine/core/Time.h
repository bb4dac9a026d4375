#pragma once
#include <cstdint>

namespace engine {

// Frame time. The frame loop advances it; everything that waits reads it.
class Time {
public:
    static float deltaTime() { return delta; }  // scaled
    static float unscaledDeltaTime() { return unscaledDelta; }
    static double time() { return scaledTime; }                // scaled seconds since start
    static double realtimeSinceStartup() { return realTime; }  // unscaled seconds since start
    static float timeScale() { return scale; }
    static void SetTimeScale(float s) { scale = s < 0 ? 0 : s; }
    static int64_t frameCount() { return frames; }

    // Called by the frame loop at the start of each frame.
    static void BeginFrame(float unscaledSeconds);
    static void Reset();
    // Puts the clocks where a recording found them, so that a replayed stretch of frames sees
    // the same times as the recorded one.
    static void Restore(double scaledSeconds, double realSeconds, int64_t frameCount, float timeScale) {
        scaledTime = scaledSeconds;
        realTime = realSeconds;
        frames = frameCount;
        SetTimeScale(timeScale);
    }

private:
    static inline float delta = 0;
    static inline float unscaledDelta = 0;
    static inline double scaledTime = 0;
    static inline double realTime = 0;
    static inline float scale = 1;
    static inline int64_t frames = 0;
};

}  // namespace engine
