#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Node;

// Plays one clip at a time on its node's hierarchy. Each frame the clip's time moves on by the
// frame's (scaled) time × speed, the pose of every track's node is set, and the events passed
// since the previous frame go, in time order, to every component of this node that implements
// AnimEventReceiver; an event is delivered once per play (once per cycle for a looping clip), even
// when one long frame skips over it. A clip that does not loop stops on its last pose.
//
// Template: {"Animation": {"clips": ["fighter_stand", {inline clip}], "clip": "fighter_stand"}}
class Animation : public Component {
public:
    // Designer settings.
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::string clip;  // played when the node first updates, if playAutomatically
    bool playAutomatically = true;
    bool unscaledTime = false;  // keep animating while the game is paused (menus)

    // Plays the clip from its start at SPEED (1 = as authored). False, with a log line, when
    // there is no such clip.
    bool Play(const std::string& clipName, float speed = 1);
    bool Play(int index, float speed = 1);
    // Stops where it is; the pose stays.
    void Stop();
    bool IsPlaying() const { return playing; }
    bool IsPlaying(const std::string& clipName) const;

    const AnimationClip* currentClip() const { return current.get(); }
    float time() const { return clipTime; }
    float normalizedTime() const;
    float speed() const { return playSpeed; }
    void SetSpeed(float s);

    // The clips this player holds; clips are its own copies and may be edited (events added).
    int clipCount() const { return static_cast<int>(clips.size()); }
    AnimationClip* GetClip(int index) const;
    AnimationClip* GetClip(const std::string& clipName) const;
    // Adds CLIP, replacing one of the same name.
    void AddClip(std::shared_ptr<AnimationClip> newClip);
    void RemoveClip(const std::string& clipName);
    // Removes every clip and the default clip, and stops.
    void ClearClips();

    // Moves the playing clip on by DELTA seconds of clip time (what Update does each frame).
    void Advance(float delta);

private:
    void Start() override;
    void Update() override;
    void Bind();
    void Sample();
    // Delivers the events up to time T; false when a receiver started another play or
    // destroyed this player, so the caller must stop.
    bool DeliverUpTo(float t);

    std::shared_ptr<AnimationClip> current;
    std::vector<Ref<Node>> targets;  // one per track of the current clip
    float clipTime = 0;
    float playSpeed = 1;
    size_t nextEvent = 0;
    bool playing = false;
    unsigned playSerial = 0;
    std::set<std::string> warned;
};

}  // namespace engine
