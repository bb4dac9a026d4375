#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

// Plays its sound through the player's voice pool whenever its object is enabled.
class SoundActive : public engine::Component {
public:
    std::shared_ptr<const engine::AudioClip> clip;

protected:
    void OnEnable() override;
};
