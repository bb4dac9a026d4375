#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class PlayCharacter;

// The melee hit volume of an NPC model: touching another fighter's model hits it.
class PlayCharacterAttackCollider : public engine::Component {
public:
    void SetPlayCharacter(PlayCharacter* owner);

    engine::Ref<PlayCharacter> character;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
