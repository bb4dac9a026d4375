#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/ui/TweenCurve.h"

// Fades a UI text: its remembered colour with alpha blended from From to To.
class TweenCurveUITextAlpha : public TweenCurve {
public:
    engine::Ref<engine::ui::Text> target;
    float From = 0;
    float To = 1;
    engine::Color origin{1, 1, 1, 1};

    void Awake() override;

protected:
    void Rollback() override;
    void OnUpdate(float factor) override;
    bool OnPlay() override;
    void OnStop() override {}
};
