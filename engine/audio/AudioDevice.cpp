/*
 * Opens a stereo float output through SDL and passes each buffer request to the mix function it
 * was given. The function and the rate are stored before playback is unpaused, because the
 * callback reads them on SDL's audio thread.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine::detail {
namespace {
void (*mixFn)(float*, int, int) = nullptr;
int deviceRate = 48000;

void Callback(void*, Uint8* stream, int len) {
    // Mixing adds to the buffer, so it must start as silence. A stereo frame takes 8 bytes: 8192
    // bytes are 1024 frames.
    std::memset(stream, 0, static_cast<size_t>(len));
    if (mixFn) mixFn(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)), deviceRate);
}
}  // namespace

bool OpenAudioDevice(void (*mix)(float* out, int frames, int rate)) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("Audio is unavailable, sounds play silently: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    mixFn = mix;
    // Only the rate may differ from the request; SDL converts format and channels.
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        Log::Error(std::string("No audio device opened, sounds play silently: ") + SDL_GetError());
        return false;
    }
    deviceRate = have.freq;
    SDL_PauseAudioDevice(device, 0);
    Log::Info("Audio device opened at " + std::to_string(have.freq) + " Hz");
    return true;
}

}  // namespace engine::detail
