#pragma once
// Engine-internal: the SDL audio device behind AudioMixer.

namespace engine::detail {

// Opens the default output device pulling from MIX; false (with a log line) when none opens.
bool OpenAudioDevice(void (*mix)(float* out, int frames, int rate));

}  // namespace engine::detail
