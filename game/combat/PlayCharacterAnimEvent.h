#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class PlayCharacter;

// A model's link to its fighter; the events themselves go through PlayCharacterAttribute.
class PlayCharacterAnimEvent : public engine::Component {
public:
    engine::Ref<PlayCharacter> characterMain;
};
