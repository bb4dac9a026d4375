#pragma once

namespace engine {

// The global audio controls: a pause that freezes and silences every source (except those set to
// ignore it), and a master volume.
class AudioListener {
public:
    static void SetPause(bool paused);
    static bool pause();
    static void SetVolume(float volume);  // 0..1
    static float volume();
};

}  // namespace engine
