#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/AnimationCurve.h"

// Drives a value along a designer curve over time: every frame while playing, the curve time
// advances by the frame time x curveSpeed and the curve's value there is applied as the factor.
// A curve that ends after its last key stops the tween there; looping curves run until stopped.
class TweenCurve : public engine::Component {
public:
    enum class Style { Once = 0, Loop = 1, PingPong = 2 };

    bool rollbackOrigin = false;
    bool autoPlay = false;
    float curveSpeed = 1.0f;
    engine::ui::AnimationCurve animationCurve = engine::ui::AnimationCurve::Linear01();
    std::function<void()> stopCallBack;

    // Starts from curve time 0; a playing tween restarts only with OVERLAY.
    void Play(bool overlay);
    // Stops; the stop callback runs if it was playing; restores the remembered value with
    // ROLLBACK or rollbackOrigin.
    void Stop(bool rollback);
    void SetStopCallback(std::function<void()> callback) { stopCallBack = std::move(callback); }
    bool isPlay() const { return playing; }
    float curveTime() const { return time; }

protected:
    virtual void Rollback() = 0;
    virtual void OnUpdate(float factor) = 0;
    // Remembers the current value; false when there is nothing to animate.
    virtual bool OnPlay() = 0;
    virtual void OnStop() = 0;

    void Start() override;
    void Update() override;

    bool playing = false;
    float time = 0;
};

// The designer fields every tween shares.
template <class T>
void RegisterTweenFields(engine::FieldSet<T>& f) {
    f.Field("rollbackOrigin", static_cast<bool T::*>(&T::rollbackOrigin))
        .Field("autoPlay", static_cast<bool T::*>(&T::autoPlay))
        .Field("curveSpeed", static_cast<float T::*>(&T::curveSpeed))
        .Field("animationCurve", static_cast<engine::ui::AnimationCurve T::*>(&T::animationCurve));
}
