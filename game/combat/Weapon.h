#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class PlayCharacter;

// A melee hit volume: touching a fighter of another side hits it for the bound fighter.
class Weapon : public engine::Component {
public:
    void SetPlayCharacter(PlayCharacter* owner);

    engine::Ref<PlayCharacter> character;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
