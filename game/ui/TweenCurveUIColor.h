/*
 * Declares the image colour tween, whose origin field carries the colour from OnPlay to Rollback.
 */
#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "game/ui/TweenCurve.h"

// Blends a UI image's colour from From to To.
class TweenCurveUIColor : public TweenCurve {
public:
    engine::Ref<engine::ui::Image> target;
    engine::Color From{1, 1, 1, 1};
    engine::Color To{1, 1, 1, 1};
    engine::Color origin{1, 1, 1, 1};

    void Awake() override;

protected:
    void Rollback() override;
    void OnUpdate(float factor) override;
    bool OnPlay() override;
    // Nothing to release: the last blended colour stays unless a rollback follows.
    void OnStop() override {}
};
