/*
 * Advances the clocks once per frame; a scale of 0 freezes scaled time while real time and the
 * frame count go on.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::BeginFrame(float unscaledSeconds) {
    unscaledDelta = unscaledSeconds;
    delta = unscaledSeconds * scale;
    scaledTime += delta;
    realTime += unscaledSeconds;
    ++frames;
}

void Time::Reset() {
    delta = unscaledDelta = 0;
    scaledTime = realTime = 0;
    scale = 1;
    frames = 0;
}

}  // namespace engine
