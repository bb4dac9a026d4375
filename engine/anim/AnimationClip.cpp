/*
 * Reads animation clips from JSON and samples their tracks at a given time. Load looks a name up
 * in the cache or reads its file, and FromJson checks the data through Parser and builds the clip;
 * the field loader at the end accepts either a name or an inline object. Parsing enforces what
 * playback relies on: key times strictly increase, each key has the right number of values and
 * events are sorted by time. The first error found is the one reported, with its path in the JSON.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Content.h"

namespace engine {
namespace {

// Bends the blend factor f, which runs from 0 to 1. Step stays at 0 and so holds the earlier key
// until the next one is reached; Smooth eases in and out, turning 0.25 into about 0.156 and
// leaving 0.5 as it is.
float Shape(Interpolation mode, float f) {
    switch (mode) {
        case Interpolation::Step:
            return 0.0f;
        case Interpolation::Smooth:
            return f * f * (3.0f - 2.0f * f);
        case Interpolation::Linear:
            break;
    }
    return f;
}

// Finds the keys around T and the blend factor between them.
template <class V>
void Bracket(const std::vector<Keyframe<V>>& keys, float t, Interpolation mode, size_t& a, size_t& b,
             float& f) {
    // Needs at least one key. Times before the first key or after the last hold that key's value,
    // with no extrapolation. A single key is fully handled by these two tests.
    if (t <= keys.front().time) {
        a = b = 0;
        f = 0;
        return;
    }
    if (t >= keys.back().time) {
        a = b = keys.size() - 1;
        f = 0;
        return;
    }
    // The first key later than t. As t lies strictly between the first and last key here, b is at
    // least 1 and within the list. For keys at 0, 1 and 3 and t = 1.5, b is 2, a is 1 and the
    // linear factor is 0.5 / 2 = 0.25. At exactly t = 1 the factor is 0, so a stepped track
    // switches on the key's own time.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const Keyframe<V>& k) { return x < k.time; });
    b = static_cast<size_t>(it - keys.begin());
    a = b - 1;
    float span = keys[b].time - keys[a].time;
    f = Shape(mode, span > 0 ? (t - keys[a].time) / span : 1.0f);
}

Vec3 SampleVec(const std::vector<Keyframe<Vec3>>& keys, float t, Interpolation mode) {
    size_t a, b;
    float f;
    Bracket(keys, t, mode, a, b, f);
    return glm::mix(keys[a].value, keys[b].value, f);
}

// Each check returns false after recording an error, and callers pass that straight up. It only
// refers to the caller's strings, so it must not outlive them.
struct Parser {
    const std::string& file;
    std::string& error;

    bool Fail(const std::string& path, const std::string& message) {
        // Only the first message is kept, as it is the one closest to the cause.
        if (error.empty()) error = file + ": " + path + ": " + message;
        return false;
    }
    bool Number(const Json& j, const std::string& path, float& out) {
        if (!j.is_number()) return Fail(path, "expected a number");
        out = j.get<float>();
        // A number such as 1e39 is valid JSON but too large for a float.
        if (!std::isfinite(out)) return Fail(path, "expected a finite number");
        return true;
    }
    bool Floats(const Json& j, const std::string& path, std::vector<float>& out) {
        if (!j.is_array()) return Fail(path, "expected a list of numbers");
        out.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            float v;
            if (!Number(j[i], path + "/" + std::to_string(i), v)) return false;
            out.push_back(v);
        }
        return true;
    }
    // One key: [time, [values]] or {"time": t, "value": [values]}.
    bool Key(const Json& j, const std::string& path, float& time, std::vector<float>& values) {
        if (j.is_array() && j.size() == 2)
            return Number(j[0], path + "/0", time) && Floats(j[1], path + "/1", values);
        if (j.is_object()) {
            // Unknown members are refused, so a misspelt name shows up as an error and isn't
            // silently ignored.
            for (auto& [k, v] : j.items())
                if (k != "time" && k != "value") return Fail(path + "/" + k, "unknown member");
            if (!j.contains("time") || !j.contains("value"))
                return Fail(path, "a key needs \"time\" and \"value\"");
            return Number(j["time"], path + "/time", time) && Floats(j["value"], path + "/value", values);
        }
        return Fail(path, "expected [time, [values]] or {\"time\", \"value\"}");
    }
    template <class V, class Make>
    bool Keys(const Json& j, const std::string& path, size_t arity, std::vector<Keyframe<V>>& out,
              Make make) {
        if (!j.is_array() || j.empty()) return Fail(path, "expected a non-empty list of keys");
        for (size_t i = 0; i < j.size(); ++i) {
            std::string kp = path + "/" + std::to_string(i);
            float time;
            std::vector<float> values;
            if (!Key(j[i], kp, time, values)) return false;
            // Must come before make, which indexes the values without checking how many there are.
            if (values.size() != arity) return Fail(kp, "expected " + std::to_string(arity) + " values");
            if (time < 0) return Fail(kp, "key time is negative");
            // Equal times are refused as well: Bracket searches by time and needs a gap to divide
            // by. The first key has nothing to be compared with.
            if (!out.empty() && time <= out.back().time) return Fail(kp, "key times must increase");
            out.push_back({time, make(values)});
        }
        return true;
    }
    bool Track(const Json& j, const std::string& path, AnimationTrack& track) {
        if (!j.is_object()) return Fail(path, "expected a track object");
        for (auto& [key, value] : j.items()) {
            std::string mp = path + "/" + key;
            if (key == "path") {
                if (!value.is_string()) return Fail(mp, "expected a node path");
                track.path = value.get<std::string>();
            } else if (key == "interpolation") {
                // A value that isn't a string ends in the same error as an unknown mode.
                std::string mode = value.is_string() ? value.get<std::string>() : "";
                if (mode == "linear")
                    track.interpolation = Interpolation::Linear;
                else if (mode == "step")
                    track.interpolation = Interpolation::Step;
                else if (mode == "smooth")
                    track.interpolation = Interpolation::Smooth;
                else
                    return Fail(mp, "expected \"linear\", \"step\" or \"smooth\"");
            } else if (key == "position") {
                if (!Keys(value, mp, 3, track.position, [](auto& v) { return Vec3(v[0], v[1], v[2]); }))
                    return false;
            } else if (key == "scale") {
                if (!Keys(value, mp, 3, track.scale, [](auto& v) { return Vec3(v[0], v[1], v[2]); }))
                    return false;
            } else if (key == "rotation") {
                // The first key decides: three angles or a quaternion.
                bool quat = value.is_array() && !value.empty() &&
                            ((value[0].is_array() && value[0].size() == 2 && value[0][1].is_array() &&
                              value[0][1].size() == 4) ||
                             (value[0].is_object() && value[0].contains("value") &&
                              value[0]["value"].is_array() && value[0]["value"].size() == 4));
                // The file lists a quaternion as x, y, z, w, while the constructor takes w first,
                // so [0, 0, 0, 1] becomes the identity. Normalizing makes up for rounded values in
                // the file. Later keys must have as many values as the first; a malformed first
                // key goes down the angle branch, which reports it.
                bool ok = quat ? Keys(value, mp, 4, track.rotationQuat,
                                      [](auto& v) { return glm::normalize(Quat(v[3], v[0], v[1], v[2])); })
                               : Keys(value, mp, 3, track.rotationEuler,
                                      [](auto& v) { return Vec3(v[0], v[1], v[2]); });
                if (!ok) return false;
            } else {
                return Fail(mp, "unknown member");
            }
        }
        // Such a track would bind to a node and never move it.
        if (track.position.empty() && !track.HasRotation() && track.scale.empty())
            return Fail(path, "the track has no position, rotation or scale keys");
        return true;
    }
};

template <class V>
float LastTime(const std::vector<Keyframe<V>>& keys) {
    // Zero for an empty list leaves the maximum in FromJson unaffected.
    return keys.empty() ? 0.0f : keys.back().time;
}

// Keyed by the name passed to Load, which can differ from the name inside the file. The clips are
// const because callers get copies.
std::unordered_map<std::string, std::shared_ptr<const AnimationClip>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> cache;
    return cache;
}

}  // namespace

Vec3 AnimationTrack::SamplePosition(float t) const {
    // Needs position keys; Animation::Sample tests for them first.
    return SampleVec(position, t, interpolation);
}
Vec3 AnimationTrack::SampleScale(float t) const {
    return SampleVec(scale, t, interpolation);
}

Quat AnimationTrack::SampleRotation(float t) const {
    // Angles take precedence if both lists are filled. They are blended one by one as plain
    // numbers, so halfway from 350 to 10 degrees is 180, the long way round; quaternion keys don't
    // have this effect.
    if (!rotationEuler.empty()) return EulerToQuat(SampleVec(rotationEuler, t, interpolation));
    size_t a, b;
    float f;
    Bracket(rotationQuat, t, interpolation, a, b, f);
    return glm::slerp(rotationQuat[a].value, rotationQuat[b].value, f);
}

bool AnimationClip::HasEvent(int eventId) const {
    return std::any_of(eventList.begin(), eventList.end(),
                       [&](const AnimEvent& e) { return e.id == eventId; });
}

void AnimationClip::AddEvent(float time, std::string_view eventName) {
    AnimEvent e;
    e.id = AnimEvent::Id(eventName);
    // Points into the table of names, so copies of the clip can share it.
    e.name = &AnimEvent::NameOf(e.id);
    e.time = time;
    // Keeps the list sorted, as delivery stops at the first event that is still to come. A new
    // event goes after those with the same time: adding another at 0.5 to 0.2 and 0.5 puts it
    // last, so events at one moment fire in the order they were added.
    auto at = std::upper_bound(eventList.begin(), eventList.end(), time,
                               [](float t, const AnimEvent& x) { return t < x.time; });
    eventList.insert(at, e);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& json, const std::string& file,
                                                       const std::string& defaultName, std::string& error) {
    // Fail keeps an error that is already there, so one left over from an earlier call would hide
    // the new one.
    error.clear();
    Parser p{file, error};
    // The comma records the error and then yields null as the result.
    if (!json.is_object()) return p.Fail("", "expected a clip object"), nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = defaultName;
    // Tells a length given as 0 from no length at all.
    bool hasLength = false;
    for (auto& [key, value] : json.items()) {
        std::string mp = "/" + key;
        if (key == "name") {
            if (!value.is_string() || value.get<std::string>().empty())
                return p.Fail(mp, "expected a clip name"), nullptr;
            clip->name = value.get<std::string>();
        } else if (key == "length") {
            if (!p.Number(value, mp, clip->length)) return nullptr;
            if (clip->length < 0) return p.Fail(mp, "the length is negative"), nullptr;
            hasLength = true;
        } else if (key == "loop") {
            if (!value.is_boolean()) return p.Fail(mp, "expected true or false"), nullptr;
            clip->loop = value.get<bool>();
        } else if (key == "tracks") {
            if (!value.is_array()) return p.Fail(mp, "expected a list of tracks"), nullptr;
            for (size_t i = 0; i < value.size(); ++i) {
                AnimationTrack track;
                // A failure anywhere drops the whole clip, so no half-read one gets out.
                if (!p.Track(value[i], mp + "/" + std::to_string(i), track)) return nullptr;
                clip->tracks.push_back(std::move(track));
            }
        } else if (key == "events") {
            if (!value.is_array()) return p.Fail(mp, "expected a list of events"), nullptr;
            for (size_t i = 0; i < value.size(); ++i) {
                const Json& e = value[i];
                std::string ep = mp + "/" + std::to_string(i);
                if (!e.is_object()) return p.Fail(ep, "expected {\"time\", \"name\"}"), nullptr;
                // An event without a time fires at the clip's start; a name is required.
                float time = 0;
                std::string name;
                for (auto& [ek, ev] : e.items()) {
                    if (ek == "time") {
                        if (!p.Number(ev, ep + "/time", time)) return nullptr;
                    } else if (ek == "name") {
                        if (!ev.is_string() || ev.get<std::string>().empty())
                            return p.Fail(ep + "/name", "expected an event name"), nullptr;
                        name = ev.get<std::string>();
                    } else {
                        return p.Fail(ep + "/" + ek, "unknown member"), nullptr;
                    }
                }
                if (name.empty()) return p.Fail(ep, "an event needs a \"name\""), nullptr;
                if (time < 0) return p.Fail(ep + "/time", "event time is negative"), nullptr;
                clip->AddEvent(time, name);
            }
        } else {
            return p.Fail(mp, "unknown member"), nullptr;
        }
    }
    // Done after the loop because members can come in any order, so the length may be read before
    // the tracks and events it is checked against.
    float last = 0;
    for (const AnimationTrack& t : clip->tracks)
        last = std::max({last, LastTime(t.position), LastTime(t.rotationEuler), LastTime(t.rotationQuat),
                         LastTime(t.scale)});
    for (const AnimEvent& e : clip->eventList) last = std::max(last, e.time);
    // Without a length the clip ends at its last key or event: keys up to 0.8 and an event at 1.0
    // give 1.0. A stated length may be longer, which holds the last pose, but not shorter, as what
    // lies beyond would never play. The small margin allows for float rounding.
    if (!hasLength)
        clip->length = last;
    else if (last > clip->length + 1e-5f)
        return p.Fail("/length", "keys or events lie beyond the clip's length"), nullptr;
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& name, std::string& error) {
    error.clear();
    auto& cache = Cache();
    // Each caller gets its own copy, so events it adds don't show up in other players' clips.
    if (auto it = cache.find(name); it != cache.end()) return std::make_shared<AnimationClip>(*it->second);
    // The name becomes part of a path, so one that could lead out of the clip folder is refused.
    if (name.empty() || name.find("..") != std::string::npos) {
        error = "animation clip '" + name + "': not a clip name";
        return nullptr;
    }
    std::string file = "anims/" + name + ".json";
    auto text = Content::ReadText(file);
    if (!text) {
        error = file + ": animation clip not found";
        return nullptr;
    }
    // With exceptions turned off, a syntax error gives a discarded value, tested next.
    Json json = Json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        error = file + ": not valid JSON";
        return nullptr;
    }
    auto clip = FromJson(json, file, name, error);
    if (!clip) return nullptr;
    // Only clips that loaded are kept; a name that failed is read again on the next call.
    cache[name] = clip;
    return std::make_shared<AnimationClip>(*clip);
}

void AnimationClip::ClearCache() {
    // Copies already handed out stay valid; the next Load of a name reads its file again.
    Cache().clear();
}

bool FieldTraits<std::shared_ptr<AnimationClip>>::Load(const Json& j, std::shared_ptr<AnimationClip>& out,
                                                       LoadContext& ctx, const std::string& m) {
    std::string error;
    if (j.is_string())
        out = AnimationClip::Load(j.get<std::string>(), error);
    else if (j.is_object()) {
        // Clips are played by name, so an inline clip must have one.
        if (!j.contains("name")) return ctx.Fail(m, "an inline clip needs a \"name\""), false;
        out = AnimationClip::FromJson(j, "inline clip", "", error);
    } else
        return ctx.Fail(m, "expected a clip name or a clip object"), false;
    // Both branches leave out null on failure, so the error from a named or an inline clip is
    // passed on here, along with the field's name.
    if (!out) return ctx.Fail(m, error), false;
    return true;
}

}  // namespace engine
