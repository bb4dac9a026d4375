#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

// Plays sounds on its node: one main clip (Play, loop, Stop) plus any number of overlapping
// one-shots. isPlaying() stays true for the clip's length, with or without an audio device.
// Disabling or destroying the source stops what it plays.
//
// Template: {"AudioSource": {"clip": "click", "volume": 0.8, "loop": false, "playOnAwake": false}}
class AudioSource : public Component {
public:
    // Designer settings.
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;  // 0..1
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;          // play the clip whenever the source becomes enabled
    bool ignoreListenerPause = false;  // keeps sounding while AudioListener is paused

    // Plays the clip from its start, replacing what the main voice played.
    void Play();
    // Plays ONESHOT once over whatever else sounds, at volume × VOLUMESCALE.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    float time() const;  // seconds into the main clip
    // Applies a changed volume or mute at once (otherwise it applies on the next update).
    void SetVolume(float v);

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    float Gain(float scale = 1) const { return mute ? 0.0f : volume * scale; }
    void ApplyVolume();

    struct OneShot {
        AudioMixer::VoiceId id;
        float scale;
    };
    AudioMixer::VoiceId mainVoice = 0;
    std::vector<OneShot> oneShots;
    float appliedVolume = 1;
    bool appliedMute = false;
    bool paused = false;
};

}  // namespace engine
