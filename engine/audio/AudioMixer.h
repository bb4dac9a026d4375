#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// The voices that are sounding and the device that hears them. With a window the SDL audio
// device pulls mixed samples on its own thread; headless (or when no device opens) a silent
// device moves every voice on by the frames' unscaled time, so a clip is "playing" for exactly
// its length either way. Sources talk to it; game code uses AudioSource and AudioListener.
class AudioMixer {
public:
    using VoiceId = uint32_t;

    static AudioMixer& Get();

    VoiceId Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop, bool ignoreListenerPause);
    void Stop(VoiceId id);
    void SetVolume(VoiceId id, float volume);
    void SetPaused(VoiceId id, bool paused);
    bool IsActive(VoiceId id);          // started, not stopped and not yet finished
    float PositionSeconds(VoiceId id);  // 0 when not active
    int activeVoiceCount();

    // Adds FRAMES stereo frames at RATE into OUT and moves the voices on (the device thread).
    void Mix(float* out, int frames, int rate);
    // Moves every unpaused voice on by SECONDS without sound (the silent device).
    void Advance(double seconds);

    bool silent() const { return !deviceOpen; }
    // Stops every voice and goes back to the silent device's clock (tests).
    void Reset();

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in clip frames
        float volume = 1;
        bool loop = false;
        bool paused = false;
        bool ignoreListenerPause = false;
    };

    AudioMixer() = default;
    // Opens the device on first use, and advances the silent clock to now.
    void Sync();
    Voice* Find(VoiceId id);
    void AdvanceLocked(double seconds);
    static bool Step(Voice& v, double clipFrames);  // false when the voice has finished

    std::mutex mutex;
    std::vector<Voice> voices;
    VoiceId nextId = 1;
    bool deviceTried = false;
    bool deviceOpen = false;
    double silentClock = -1;
};

}  // namespace engine
