#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimEvent.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"

namespace engine {

// How a track moves between two keys.
enum class Interpolation { Linear, Step, Smooth };

template <class V>
struct Keyframe {
    float time = 0;
    V value{};
};

// The keys of one node of the animated hierarchy. Rotations are either Euler angles in degrees
// (interpolated per angle, so 0 -> 360 is a full turn) or quaternions (interpolated the short way).
struct AnimationTrack {
    std::string path;  // from the animated node, "/"-separated; "" is the node itself
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe<Vec3>> position;
    std::vector<Keyframe<Vec3>> rotationEuler;
    std::vector<Keyframe<Quat>> rotationQuat;
    std::vector<Keyframe<Vec3>> scale;

    Vec3 SamplePosition(float t) const;
    Quat SampleRotation(float t) const;
    Vec3 SampleScale(float t) const;
    bool HasRotation() const { return !rotationEuler.empty() || !rotationQuat.empty(); }
};

// A clip: a length, keyframed tracks on child nodes and named events at times.
//
// JSON (content/anims/NAME.json, or inline in a template):
//   { "name": "fighter_attack", "length": 0.8, "loop": false,
//     "tracks": [ { "path": "Body/ArmR", "interpolation": "linear",
//                   "position": [[0, [0, 1, 0]], [0.4, [0, 1.2, 0]]],
//                   "rotation": [[0, [0, 0, 0]], [0.3, [-90, 0, 0]]],      (Euler, or [x, y, z, w])
//                   "scale":    [[0, [1, 1, 1]]] } ],
//     "events": [ { "time": 0.35, "name": "OnAnimThrow" } ] }
// "length" defaults to the last key or event; keys and events must lie within it and key times
// must increase. Unknown members are errors.
class AnimationClip {
public:
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    const std::vector<AnimEvent>& events() const { return eventList; }
    bool HasEvent(int eventId) const;
    bool HasEvent(std::string_view eventName) const { return HasEvent(AnimEvent::Id(eventName)); }
    // Adds an event, keeping events in time order (equal times keep insertion order).
    void AddEvent(float time, std::string_view eventName);
    void ClearEvents() { eventList.clear(); }

    // Parses JSON; nullptr with an error naming FILE and the JSON path.
    static std::shared_ptr<AnimationClip> FromJson(const Json& json, const std::string& file,
                                                   const std::string& defaultName, std::string& error);
    // A fresh copy of content/anims/NAME.json (parsed once, then copied, so that a model may
    // add events to its own clips); nullptr with an error.
    static std::shared_ptr<AnimationClip> Load(const std::string& name, std::string& error);
    // Forgets the parsed clips (content reloads and tests).
    static void ClearCache();

private:
    std::vector<AnimEvent> eventList;
};

// A clip field in a template: a clip name under content/anims/, or an inline clip object.
template <>
struct FieldTraits<std::shared_ptr<AnimationClip>> {
    static bool Load(const Json& j, std::shared_ptr<AnimationClip>& out, LoadContext& ctx,
                     const std::string& m);
};

}  // namespace engine
