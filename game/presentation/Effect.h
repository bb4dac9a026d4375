#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/presentation/EffectManager.h"

// One pooled effect object. Its particle systems sit on its direct children.
class Effect : public engine::Component {
public:
    EffectManager::EffectType GetEffectType() const { return effectType; }
    void SetEffectType(EffectManager::EffectType type) { effectType = type; }

    // Plays every child particle system; with DESTROYAUTO the effect goes back to the pool once
    // the longest of their durations has passed (game time). Status effects (heal, slow,
    // poison) play without it and are returned by their owner.
    void StartPlay(bool destroyAuto);
    // The longest duration of the direct children's particle systems.
    float LongestDuration() const;

    // Designer settings.
    EffectManager::EffectType effectType = EffectManager::EffectType::None;
    float selfDestroyTime = 0;

private:
    engine::Routine ReturnAfter(float seconds);
    engine::RoutineHandle returnRoutine;
};
