#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class WeaponThrow;

// Names the weapon a collider belongs to.
class WeaponCollider : public engine::Component {
public:
    WeaponThrow* GetBaseObject() const;

    engine::Ref<WeaponThrow> baseObject;
};
