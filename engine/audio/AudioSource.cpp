/*
 * Plays a component's sounds by holding voice ids of the shared mixer: one main voice for the clip
 * and a list of one-shots that may overlap it. The mixer owns playback and position, while this
 * side tells it about starts, stops, pauses and gain. Update compares the volume and mute fields
 * with the values last applied, so direct writes to them also reach running voices.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {
namespace {
const Registration<AudioSource> reg("AudioSource", [](auto& f) {
    f.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
});
}  // namespace

void AudioSource::Play() {
    AudioMixer& mixer = AudioMixer::Get();
    // Restarts rather than layers the main voice; one-shots play on. Without a clip, Play just
    // ends the main voice.
    if (mainVoice) mixer.Stop(mainVoice);
    mainVoice = 0;
    paused = false;
    if (!clip) return;
    appliedVolume = volume;
    appliedMute = mute;
    mainVoice = mixer.Start(clip, Gain(), loop, ignoreListenerPause);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioMixer& mixer = AudioMixer::Get();
    // Finished one-shots are dropped here, so the list does not keep growing with each shot.
    std::erase_if(oneShots, [&](const OneShot& s) { return !mixer.IsActive(s.id); });
    if (AudioMixer::VoiceId id =
            mixer.Start(std::move(oneShot), Gain(volumeScale), false, ignoreListenerPause))
        oneShots.push_back({id, volumeScale});
}

void AudioSource::Stop() {
    AudioMixer& mixer = AudioMixer::Get();
    if (mainVoice) mixer.Stop(mainVoice);
    for (const OneShot& s : oneShots) mixer.Stop(s.id);
    mainVoice = 0;
    oneShots.clear();
    paused = false;
}

// Voices stay in the mixer with their position, so UnPause carries on from the same place.
void AudioSource::Pause() {
    paused = true;
    AudioMixer& mixer = AudioMixer::Get();
    if (mainVoice) mixer.SetPaused(mainVoice, true);
    for (const OneShot& s : oneShots) mixer.SetPaused(s.id, true);
}

void AudioSource::UnPause() {
    paused = false;
    AudioMixer& mixer = AudioMixer::Get();
    if (mainVoice) mixer.SetPaused(mainVoice, false);
    for (const OneShot& s : oneShots) mixer.SetPaused(s.id, false);
}

bool AudioSource::isPlaying() const {
    AudioMixer& mixer = AudioMixer::Get();
    // No check for 0 is needed, as IsActive answers false for it.
    if (mixer.IsActive(mainVoice)) return true;
    return std::any_of(oneShots.begin(), oneShots.end(),
                       [&](const OneShot& s) { return mixer.IsActive(s.id); });
}

float AudioSource::time() const {
    return AudioMixer::Get().PositionSeconds(mainVoice);
}

void AudioSource::SetVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::ApplyVolume() {
    appliedVolume = volume;
    appliedMute = mute;
    AudioMixer& mixer = AudioMixer::Get();
    if (mainVoice) mixer.SetVolume(mainVoice, Gain());
    for (const OneShot& s : oneShots) mixer.SetVolume(s.id, Gain(s.scale));
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Stop();
}

void AudioSource::Update() {
    // The mixer's lock is taken only when something changed. A new clip or loop value is not
    // compared here and waits for the next Play.
    if (volume != appliedVolume || mute != appliedMute) ApplyVolume();
}

}  // namespace engine
