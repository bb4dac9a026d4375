#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

// The sounds of a thrown weapon.
class WeaponSound : public engine::Component {
public:
    std::shared_ptr<const engine::AudioClip> ActiveSND;  // when thrown
    std::shared_ptr<const engine::AudioClip> HitSND;     // on a hit
};
