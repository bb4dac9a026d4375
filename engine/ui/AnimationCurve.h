#pragma once
#include <vector>

#include "engine/core/ComponentRegistry.h"

namespace engine::ui {

// A designer-drawn curve: keys with in and out tangents, evaluated as cubic Hermite segments,
// with what happens before the first and after the last key (clamp, loop or ping-pong).
class AnimationCurve {
public:
    struct Keyframe {
        float time = 0, value = 0, inTangent = 0, outTangent = 0;
    };
    enum class WrapMode { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

    std::vector<Keyframe> keys;
    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    // The straight line from (0, 0) to (1, 1).
    static AnimationCurve Linear01();
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;
    bool empty() const { return keys.empty(); }
    float lastTime() const { return keys.empty() ? 0 : keys.back().time; }
    // True when the curve holds its last value after the last key (no loop, no ping-pong).
    bool EndsAfterLastKey() const {
        return postWrapMode != WrapMode::Loop && postWrapMode != WrapMode::PingPong;
    }
};

}  // namespace engine::ui

namespace engine {
// {"keys": [[time, value, inTangent, outTangent], ...], "preWrapMode": "Clamp",
//  "postWrapMode": "Loop"}; keys may also be {"time", "value", "inTangent", "outTangent"} objects.
template <>
struct FieldTraits<ui::AnimationCurve> {
    static bool Load(const Json& j, ui::AnimationCurve& out, LoadContext& ctx, const std::string& m);
};
}  // namespace engine
