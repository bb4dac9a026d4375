/*
 * Evaluates keyframed curves and loads them from JSON. Evaluate first brings a time outside the
 * keys back into their range by the wrap mode, then finds the two keys around it and blends them
 * with a cubic Hermite segment. That search relies on keys being in time order; the loader rejects
 * others, while code that fills the public key list has to keep the order itself.
 */
#include "engine/ui/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// A slope of 1 at both ends makes the cubic terms cancel, leaving value = time. The outer two
// tangents are 0 and have no effect, as Evaluate uses only those facing into a segment.
AnimationCurve AnimationCurve::Linear01() {
    AnimationCurve c;
    c.keys = {{0, 0, 0, 1}, {1, 1, 1, 0}};
    return c;
}

// Flat tangents at both ends give a slow start and a slow stop: from 0 to 1, a quarter of the way
// in time yields about 0.156.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    AnimationCurve c;
    c.keys = {{t0, v0, 0, 0}, {t1, v1, 0, 0}};
    return c;
}

namespace {
// Maps a time outside the keys to one inside [start, end]. Modes other than Loop and PingPong hold
// the nearest end.
float Wrap(float t, float start, float end, AnimationCurve::WrapMode mode) {
    float len = end - start;
    if (len <= 0) return start;
    switch (mode) {
        case AnimationCurve::WrapMode::Loop:
            // Rounding down makes this work before the start too: with keys from 1 to 3, both 6
            // and 0 map to 2.
            return start + (t - start - std::floor((t - start) / len) * len);
        case AnimationCurve::WrapMode::PingPong: {
            float x = std::fmod(t - start, 2 * len);
            // fmod keeps the sign of its input, so negative results are moved up by a full
            // there-and-back period. With keys from 0 to 2, time 3 gives 1 on the way back, and -1
            // becomes 3 and then also 1.
            if (x < 0) x += 2 * len;
            return start + (x <= len ? x : 2 * len - x);
        }
        default:
            return std::clamp(t, start, end);
    }
}
}  // namespace

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (keys.size() == 1) return keys[0].value;
    float start = keys.front().time, end = keys.back().time;
    // Times exactly on the first or last key are not wrapped, so a looping curve over 0 to 1 gives
    // its last value at 1 and its first value at 2.
    if (time < start)
        time = Wrap(time, start, end, preWrapMode);
    else if (time > end)
        time = Wrap(time, start, end, postWrapMode);
    // Finds the first key strictly later than time, so a time on a key starts that key's segment.
    // Where two keys share a time, the later one in the list wins, which makes a clean jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keys.begin()) return keys.front().value;
    if (next == keys.end()) return keys.back().value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // Tested before the blend because an infinite tangent times a zero weight would give NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;  // a stepped key
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    // Tangents are slopes per unit of time while t runs from 0 to 1, hence the factor dt. From (0,
    // 0) to (2, 4) with both slopes 2, time 1 gives 0.5 + 2 - 0.5 = 2.
    return h00 * a.value + h10 * a.outTangent * dt + h01 * b.value + h11 * b.inTangent * dt;
}

}  // namespace engine::ui

namespace engine {

namespace {
// Reports a failure at path m and leaves out unchanged; on success out holds the mode.
bool LoadWrap(const Json& j, ui::AnimationCurve::WrapMode& out, LoadContext& ctx, const std::string& m) {
    using W = ui::AnimationCurve::WrapMode;
    if (!j.is_string())
        return ctx.Fail(m, "expected Default, Once, Clamp, Loop, PingPong or ClampForever"), false;
    std::string s = j.get<std::string>();
    if (s == "Default")
        out = W::Default;
    else if (s == "Once" || s == "Clamp")
        out = W::Clamp;
    else if (s == "Loop")
        out = W::Loop;
    else if (s == "PingPong")
        out = W::PingPong;
    else if (s == "ClampForever")
        out = W::ClampForever;
    else
        return ctx.Fail(m, "unknown wrap mode '" + s + "'"), false;
    return true;
}
}  // namespace

bool FieldTraits<ui::AnimationCurve>::Load(const Json& j, ui::AnimationCurve& out, LoadContext& ctx,
                                           const std::string& m) {
    if (!j.is_object()) return ctx.Fail(m, "expected {\"keys\": [...]}"), false;
    // Filled on the side and copied to out at the very end, so a failed load leaves out as it was.
    // Members not given keep their defaults: both wraps clamp, and without keys the curve
    // evaluates to 0.
    ui::AnimationCurve c;
    for (auto& [key, value] : j.items()) {
        if (key == "preWrapMode") {
            if (!LoadWrap(value, c.preWrapMode, ctx, m + "/preWrapMode")) return false;
        } else if (key == "postWrapMode") {
            if (!LoadWrap(value, c.postWrapMode, ctx, m + "/postWrapMode")) return false;
        } else if (key == "keys") {
            if (!value.is_array()) return ctx.Fail(m + "/keys", "expected a list of keys"), false;
            for (size_t i = 0; i < value.size(); ++i) {
                const Json& k = value[i];
                ui::AnimationCurve::Keyframe f;
                std::string where = m + "/keys/" + std::to_string(i);
                if (k.is_array()) {
                    if (k.size() < 2 || k.size() > 4)
                        return ctx.Fail(where, "expected [time, value, in, out]"), false;
                    // The order of the array form. Tangents left out stay 0, so [0.5, 1] is a flat
                    // key at time 0.5.
                    float* dst[4] = {&f.time, &f.value, &f.inTangent, &f.outTangent};
                    for (size_t n = 0; n < k.size(); ++n) {
                        if (!k[n].is_number()) return ctx.Fail(where, "expected numbers"), false;
                        *dst[n] = k[n].get<float>();
                    }
                } else if (k.is_object()) {
                    // Members may be left out here as well. A missing time counts as 0, so after a
                    // key at 0.5 such a key fails the order check below.
                    for (auto& [name, v] : k.items()) {
                        if (!v.is_number()) return ctx.Fail(where + "/" + name, "expected a number"), false;
                        if (name == "time")
                            f.time = v.get<float>();
                        else if (name == "value")
                            f.value = v.get<float>();
                        else if (name == "inTangent")
                            f.inTangent = v.get<float>();
                        else if (name == "outTangent")
                            f.outTangent = v.get<float>();
                        else
                            return ctx.Fail(where + "/" + name, "unknown member"), false;
                    }
                } else {
                    return ctx.Fail(where, "expected a key"), false;
                }
                // Equal times pass, which is how a curve can jump from one value to another.
                if (!c.keys.empty() && f.time < c.keys.back().time)
                    return ctx.Fail(where, "keys must be in time order"), false;
                c.keys.push_back(f);
            }
        } else {
            return ctx.Fail(m + "/" + key, "unknown member"), false;
        }
    }
    out = c;
    return true;
}

}  // namespace engine
