/*
 * Keeps the list of sounding voices and moves them through their clips, either by mixing for the
 * device or by elapsed time when there is none. One mutex guards the voices, as the device thread
 * runs Mix while game code starts and changes them. Most calls from game code run Sync first, so
 * the silent clock has caught up before a voice is added, paused or queried.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Atomic because the listener's setters do not take the mixer's mutex, while the device thread
// reads both values.
std::atomic<bool> listenerPaused{false};
std::atomic<float> masterVolume{1.0f};

void MixThunk(float* out, int frames, int rate) {
    AudioMixer::Get().Mix(out, frames, rate);
}
}  // namespace

void AudioListener::SetPause(bool paused) {
    listenerPaused = paused;
}
bool AudioListener::pause() {
    return listenerPaused;
}
void AudioListener::SetVolume(float volume) {
    masterVolume = std::clamp(volume, 0.0f, 1.0f);
}
float AudioListener::volume() {
    return masterVolume;
}

AudioMixer& AudioMixer::Get() {
    // Never destroyed: the device thread may still pull samples while the process exits.
    static AudioMixer* mixer = new AudioMixer();
    return *mixer;
}

// Call with the mutex held. The device is tried once; after a failure the mixer stays silent. With
// a device open, Mix alone moves the voices.
void AudioMixer::Sync() {
    if (!deviceTried) {
        deviceTried = true;
        if (!Application::headless) deviceOpen = detail::OpenAudioDevice(&MixThunk);
    }
    if (deviceOpen) return;
    double now = Time::realtimeSinceStartup();
    // The first call only records the time. Later, a clock at 2.0 and a now of 2.5 move the voices
    // on by 0.5 seconds.
    if (silentClock < 0 || now < silentClock) {  // first use, or the clock was reset
        silentClock = now;
        return;
    }
    AdvanceLocked(now - silentClock);
    silentClock = now;
}

AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    for (Voice& v : voices)
        if (v.id == id) return &v;
    return nullptr;
}

AudioMixer::VoiceId AudioMixer::Start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                                      bool ignoreListenerPause) {
    // Id 0 means no voice. Clips without frames are refused, as Mix reads a frame before stepping
    // and Step takes a remainder by the length.
    if (!clip || clip->frames() == 0) return 0;
    std::lock_guard lock(mutex);
    // Catches up before the voice is added, so it is not charged for time that passed before it
    // started.
    Sync();
    Voice v;
    v.id = nextId++;
    if (nextId == 0) nextId = 1;
    v.clip = std::move(clip);
    v.volume = std::max(0.0f, volume);
    v.loop = loop;
    v.ignoreListenerPause = ignoreListenerPause;
    voices.push_back(std::move(v));
    return voices.back().id;
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex);
    std::erase_if(voices, [&](const Voice& v) { return v.id == id; });
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex);
    if (Voice* v = Find(id)) v->volume = std::max(0.0f, volume);
}

void AudioMixer::SetPaused(VoiceId id, bool paused) {
    std::lock_guard lock(mutex);
    // Elapsed time must be counted under the old pause state, so this comes before the flag
    // changes.
    Sync();
    if (Voice* v = Find(id)) v->paused = paused;
}

bool AudioMixer::IsActive(VoiceId id) {
    if (id == 0) return false;
    std::lock_guard lock(mutex);
    Sync();
    return Find(id) != nullptr;
}

float AudioMixer::PositionSeconds(VoiceId id) {
    std::lock_guard lock(mutex);
    Sync();
    Voice* v = Find(id);
    return v ? static_cast<float>(v->position / v->clip->sampleRate()) : 0.0f;
}

int AudioMixer::activeVoiceCount() {
    std::lock_guard lock(mutex);
    Sync();
    return static_cast<int>(voices.size());
}

// With 100 frames, moving 10 on from 95 gives 105: a loop continues at 5, keeping the overshoot,
// and any other voice ends.
bool AudioMixer::Step(Voice& v, double clipFrames) {
    v.position += clipFrames;
    auto total = static_cast<double>(v.clip->frames());
    if (v.position < total) return true;
    if (!v.loop) return false;
    v.position = std::fmod(v.position, total);
    return true;
}

// Expects the mutex to be held, since Sync calls it under the lock and the mutex is not recursive.
// Paused voices keep their place.
void AudioMixer::AdvanceLocked(double seconds) {
    if (seconds <= 0) return;
    bool listener = listenerPaused;
    std::erase_if(voices, [&](Voice& v) {
        if (v.paused || (listener && !v.ignoreListenerPause)) return false;
        return !Step(v, seconds * v.clip->sampleRate());
    });
}

void AudioMixer::Advance(double seconds) {
    std::lock_guard lock(mutex);
    AdvanceLocked(seconds);
}

void AudioMixer::Mix(float* out, int frames, int rate) {
    std::lock_guard lock(mutex);
    bool listener = listenerPaused;
    float master = masterVolume;
    std::erase_if(voices, [&](Voice& v) {
        if (v.paused || (listener && !v.ignoreListenerPause)) return false;
        const AudioClip& clip = *v.clip;
        const float* s = clip.samples().data();
        const size_t total = clip.frames();
        const int ch = clip.channels();
        const size_t right = ch > 1 ? 1 : 0;
        // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz device moves 0.5 each time.
        const double step = static_cast<double>(clip.sampleRate()) / rate;
        const float gain = v.volume * master;
        for (int i = 0; i < frames; ++i) {
            auto a = static_cast<size_t>(v.position);
            // Blends two neighbouring frames: position 10.25 takes three quarters of frame 10 and
            // one quarter of 11. After the last frame a loop blends into frame 0, and other voices
            // hold the last one.
            size_t b = a + 1 < total ? a + 1 : (v.loop ? 0 : a);
            auto f = static_cast<float>(v.position - static_cast<double>(a));
            const float* fa = s + a * static_cast<size_t>(ch);
            const float* fb = s + b * static_cast<size_t>(ch);
            out[2 * i] += (fa[0] + (fb[0] - fa[0]) * f) * gain;
            out[2 * i + 1] += (fa[right] + (fb[right] - fa[right]) * f) * gain;
            if (!Step(v, step)) return true;
        }
        return false;
    });
    // Clamped only after all voices are summed, so 0.8 and 0.7 give 1.0 instead of 1.5.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::Reset() {
    std::lock_guard lock(mutex);
    // nextId is left alone, so ids handed out earlier do not match the voices started next.
    voices.clear();
    silentClock = -1;
}

}  // namespace engine
