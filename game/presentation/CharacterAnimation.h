#pragma once
#include <memory>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "game/presentation/CharacterAnimType.h"

// The animation player of a fighter model. At creation it hands the model's clips to the node's
// Animation, giving every clip an "OnAnimEnd" event at its end unless it already has one, so the
// fighter always learns when an attack or a hit reaction is over.
class CharacterAnimation : public engine::Component {
public:
    // Plays clip ANIMINDEX (a CharacterAnimType number) from its start at SPEED.
    void Play(int animIndex, float speed);
    void Play(CharacterAnimType type, float speed) { Play(static_cast<int>(type), speed); }

    engine::Node* GetWeaponDummy() const { return weaponDummy.get(); }
    engine::Node* GetWeaponEffectDummy() const { return weaponEffectDummy.get(); }
    engine::Animation* GetAnimation() const { return player.get(); }

    // Designer settings.
    engine::Ref<engine::Node> weaponDummy;
    engine::Ref<engine::Node> weaponEffectDummy;
    std::vector<std::shared_ptr<engine::AnimationClip>> animation;  // indexed by CharacterAnimType

    // The clips in the same order, filled at creation.
    std::vector<std::shared_ptr<engine::AnimationClip>> animList;
    int currrentAnimIndex = 0;

protected:
    void Awake() override;

private:
    engine::Ref<engine::Animation> player;
};
