#pragma once
#include <string>

#include "game/core/SceneSingleton.h"

// Gameplay recording and sharing. Never set up by the game, so it stays not ready.
class MegacoolVantor : public SceneSingleton<MegacoolVantor> {
public:
    // Ready when the Android API level in OSDESCRIPTION (the three characters after its first
    // "-") is 20 or more. On this platform the description never carries one.
    void Setup(const std::string& osDescription);
    bool IsReady() const { return ready; }
    void StartRecording() {
        if (ready) startRecording = true;
    }
    void StopRecording() {}
    void Share() {}

    bool ready = false;
    bool startRecording = false;
};
