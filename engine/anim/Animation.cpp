/*
 * Plays clips by moving a clock along and turning it into poses and events. Play picks a clip by
 * name, binds its tracks to nodes and sets the first pose; Update then calls Advance, which moves
 * the clock, samples the pose and hands the passed events to the receivers. Receivers may call
 * back into the player, so Play and Stop both raise playSerial, and a delivery that sees it change
 * gives up.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Long frames over a very short looping clip deliver at most this many cycles of events.
constexpr int kMaxCyclesPerFrame = 64;

const Registration<Animation> reg("Animation", [](auto& f) {
    f.Field("clips", &Animation::clips)
        .Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("unscaledTime", &Animation::unscaledTime);
});
}  // namespace

AnimationClip* Animation::GetClip(int index) const {
    if (index < 0 || index >= clipCount()) return nullptr;
    return clips[static_cast<size_t>(index)].get();
}

AnimationClip* Animation::GetClip(const std::string& clipName) const {
    for (const auto& c : clips)
        if (c && c->name == clipName) return c.get();
    return nullptr;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> newClip) {
    if (!newClip) return;
    for (auto& c : clips) {
        if (c && c->name == newClip->name) {
            // Only the list entry changes: a play under way holds its own reference and goes on
            // with the old clip until the next Play.
            c = std::move(newClip);
            return;
        }
    }
    clips.push_back(std::move(newClip));
}

void Animation::RemoveClip(const std::string& clipName) {
    // Empty entries go too. The clip being played survives in current even when it is removed
    // here.
    std::erase_if(clips, [&](const auto& c) { return !c || c->name == clipName; });
}

void Animation::ClearClips() {
    // Stopping first raises the serial, so if a receiver calls this, the delivery it was called
    // from ends.
    Stop();
    clips.clear();
    clip.clear();
    current.reset();
}

bool Animation::Play(int index, float speed) {
    if (index < 0 || index >= clipCount() || !clips[static_cast<size_t>(index)]) {
        Log::Error("Animation on " + node().name() + ": no clip number " + std::to_string(index));
        return false;
    }
    // The index is turned into a name, so if two clips share a name, the first of them plays.
    return Play(clips[static_cast<size_t>(index)]->name, speed);
}

bool Animation::Play(const std::string& clipName, float speed) {
    std::shared_ptr<AnimationClip> found;
    for (const auto& c : clips) {
        if (c && c->name == clipName) {
            found = c;
            break;
        }
    }
    // A failed lookup returns before any state changes, so the clip that was playing carries on.
    if (!found) {
        Log::Error("Animation on " + node().name() + ": no clip '" + clipName + "'");
        return false;
    }
    ++playSerial;
    current = std::move(found);
    clipTime = 0;
    nextEvent = 0;
    playing = true;
    SetSpeed(speed);
    // Bind must come before Sample, which pairs targets with tracks by index. Events at time 0 are
    // not sent here; the next Advance sends them.
    Bind();
    Sample();
    return true;
}

void Animation::Stop() {
    playing = false;
    ++playSerial;  // events still being delivered belong to the play that was stopped
}

bool Animation::IsPlaying(const std::string& clipName) const {
    return playing && current && current->name == clipName;
}

float Animation::normalizedTime() const {
    return current && current->length > 0 ? clipTime / current->length : 0.0f;
}

void Animation::SetSpeed(float s) {
    // Advance only walks forward through the events and has no way to play backwards.
    if (s < 0) {
        Log::Error("Animation on " + node().name() + ": speed " + std::to_string(s) +
                   " is negative; using 0");
        s = 0;
    }
    playSpeed = s;
}

void Animation::Bind() {
    targets.clear();
    for (const AnimationTrack& track : current->tracks) {
        Node* target = track.path.empty() ? &node() : node().Find(track.path);
        // The set remembers clip and path, so a missing node is logged once per player and not on
        // each Play.
        if (!target && warned.insert(current->name + "/" + track.path).second)
            Log::Error("Animation clip '" + current->name + "': no node '" + track.path + "' under " +
                       node().name());
        // A missing node is stored as an empty entry, which keeps targets in step with the tracks.
        targets.emplace_back(target);
    }
}

void Animation::Sample() {
    if (!current) return;
    // Both sizes are checked because the clip can be edited after Bind, which would leave more or
    // fewer tracks than targets.
    for (size_t i = 0; i < current->tracks.size() && i < targets.size(); ++i) {
        Node* target = targets[i].get();
        if (!target) continue;
        const AnimationTrack& track = current->tracks[i];
        if (!track.position.empty()) target->SetLocalPosition(track.SamplePosition(clipTime));
        if (track.HasRotation()) target->SetLocalRotation(track.SampleRotation(clipTime));
        if (!track.scale.empty()) target->SetLocalScale(track.SampleScale(clipTime));
    }
}

bool Animation::DeliverUpTo(float t) {
    unsigned serial = playSerial;
    auto clipRef = current;  // a receiver may replace the clip list; keep this one alive
    const auto& events = clipRef->events();
    while (nextEvent < events.size() && events[nextEvent].time <= t) {
        // Copied, and the index moved on, before any receiver runs: a receiver may change the
        // event list or start another play.
        AnimEvent e = events[nextEvent++];
        e.clip = clipRef.get();
        // Snapshot the receivers: one may add or remove components while handling the event. A
        // node has a handful, so they fit on the stack; more spill into a vector.
        constexpr int kInline = 8;
        std::array<Ref<Component>, kInline> inlineReceivers;
        std::vector<Ref<Component>> moreReceivers;
        int count = 0;
        for (int i = 0; i < node().componentCount(); ++i) {
            Component* c = node().component(i);
            if (!c->IsAlive() || !dynamic_cast<AnimEventReceiver*>(c)) continue;
            if (count < kInline)
                inlineReceivers[static_cast<size_t>(count)] = Ref<Component>(c);
            else
                moreReceivers.emplace_back(c);
            ++count;
        }
        for (int i = 0; i < count; ++i) {
            const Ref<Component>& r = i < kInline ? inlineReceivers[static_cast<size_t>(i)]
                                                  : moreReceivers[static_cast<size_t>(i - kInline)];
            // A receiver removed by an earlier one is empty by now and is skipped.
            if (Component* c = r.get()) dynamic_cast<AnimEventReceiver*>(c)->OnAnimEvent(e);
            if (!IsAlive() || serial != playSerial) return false;
        }
    }
    return true;
}

void Animation::Advance(float delta) {
    if (!playing || !current) return;
    float length = current->length;
    float target = clipTime + delta * playSpeed;
    if (current->loop && length > 0) {
        int cycles = 0;
        // With length 1, clipTime 0.9 and a step of 0.3, target is 1.2: the events up to 1 go out,
        // target drops to 0.2 and the events up to 0.2 of the new cycle follow.
        while (target >= length) {
            clipTime = length;
            if (!DeliverUpTo(length)) return;
            target -= length;
            nextEvent = 0;
            // Drops the remaining whole cycles, with their events, which brings target below
            // length and ends the loop.
            if (++cycles >= kMaxCyclesPerFrame) target = std::fmod(target, length);
        }
        clipTime = target;
        // The pose is set before the events go out, so receivers see the nodes where this frame
        // puts them.
        Sample();
        DeliverUpTo(clipTime);
        return;
    }
    // A looping clip of length 0 also ends up here and stops after one pass.
    if (target >= length) {
        clipTime = length;
        Sample();
        unsigned serial = playSerial;
        // The player still counts as playing during the last events. If a receiver starts another
        // clip, this returns early and the new play isn't switched off below.
        if (!DeliverUpTo(length)) return;
        if (serial == playSerial) playing = false;
        return;
    }
    clipTime = target;
    Sample();
    DeliverUpTo(clipTime);
}

void Animation::Start() {
    // A Play called before the first update takes precedence over the default clip.
    if (playAutomatically && !clip.empty() && !playing) Play(clip);
}

void Animation::Update() {
    Advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace engine
