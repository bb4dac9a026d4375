/*
 * Tests animation clips and the component that plays them, mostly on a small model: Model, then
 * Body, then Arm. Clips are parsed from inline JSON, added to the Animation component and played,
 * with time moved either directly by Advance or by stepping the world. The tests then read the
 * poses of the child nodes and the events that a Recorder on the same node has collected. The last
 * ones cover clip parsing and clips declared in templates, which set up their own state.
 */
#include "engine/anim/Animation.h"

#include <gtest/gtest.h>

#include "../../support/TempContent.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Records every event with the clip time at which it arrived; can react to one event by name.
class Recorder : public Component, public AnimEventReceiver {
public:
    // eventTime is where the clip places the event; playerTime is where playback stood on
    // delivery, which may be later within the same frame.
    struct Hit {
        std::string name;
        float eventTime;
        float playerTime;
    };
    // The hit is stored before react runs, so it is kept even when react starts another clip. The
    // Animation is looked up on the recorder's own node and has to be there.
    void OnAnimEvent(const AnimEvent& e) override {
        hits.push_back({*e.name, e.time, GetComponent<Animation>()->time()});
        if (react && e.id == reactTo) react();
    }
    std::vector<Hit> hits;
    // An AnimEvent id, compared only while react is set.
    int reactTo = 0;
    std::function<void()> react;
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.name);
        return out;
    }
};

// "test" is the name a clip gets when its JSON has none. On bad input this marks the test as
// failed and returns null.
std::shared_ptr<AnimationClip> Parse(const char* text) {
    std::string error;
    auto clip = AnimationClip::FromJson(Json::parse(text), "test.json", "test", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

class AnimationTest : public ::testing::Test {
protected:
    // Nodes and cached clips outlive a single test, so both are cleared before the model is built.
    void SetUp() override {
        World::Reset();
        AnimationClip::ClearCache();
        model = Node::Create("Model");
        arm = model->CreateChild("Body")->CreateChild("Arm");
        anim = model->AddComponent<Animation>();
        recorder = model->AddComponent<Recorder>();
    }
    void TearDown() override { World::Reset(); }
    // Steps the whole world, so time scale and component updates take part, unlike a direct call
    // to Advance.
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) World::Get().Step(dt);
    }

    Node* model = nullptr;
    Node* arm = nullptr;
    Animation* anim = nullptr;
    Recorder* recorder = nullptr;
};

// The events are deliberately out of time order, and the rotation is a full turn whose two end
// poses look the same.
constexpr const char* kAttack = R"({
  "name": "attack", "length": 1.0,
  "tracks": [ { "path": "Body/Arm",
                "position": [[0, [0, 0, 0]], [1, [0, 2, 0]]],
                "rotation": [[0, [0, 0, 0]], [1, [0, 360, 0]]] } ],
  "events": [ { "time": 0.5, "name": "OnAnimThrow" }, { "time": 0.0, "name": "OnAnimStart" },
              { "time": 1.0, "name": "OnAnimEnd" } ] })";

TEST_F(AnimationTest, TracksPoseTheChildNodesByPath) {
    anim->AddClip(Parse(kAttack));
    ASSERT_TRUE(anim->Play("attack"));
    EXPECT_EQ(arm->localPosition(), Vec3(0, 0, 0));
    anim->Advance(0.5f);
    EXPECT_NEAR(arm->localPosition().y, 1.0f, 1e-5);
    // Euler keys turn the long way: half of a full turn is 180, not 0.
    EXPECT_NEAR(arm->localEulerAngles().y, 180.0f, 1e-3);
    // Now at 0.75 s: three quarters of 360 is 270.
    anim->Advance(0.25f);
    EXPECT_NEAR(arm->localEulerAngles().y, 270.0f, 1e-3);
}

TEST_F(AnimationTest, StepSmoothAndQuaternionKeys) {
    // Rotation keys with three values are Euler angles, those with four are quaternions. The last
    // key here is a turn of 90 degrees around y.
    anim->AddClip(Parse(R"({ "name": "pose", "length": 2, "tracks": [
        { "path": "Body", "interpolation": "step", "scale": [[0, [1, 1, 1]], [1, [2, 2, 2]]] },
        { "path": "Body/Arm", "interpolation": "smooth", "position": [[0, [0, 0, 0]], [2, [4, 0, 0]]],
          "rotation": [[0, [0, 0, 0, 1]], [2, [0, 0.7071068, 0, 0.7071068]]] } ] })"));
    anim->Play("pose");
    anim->Advance(0.5f);
    EXPECT_EQ(model->FindChild("Body")->localScale(), Vec3(1, 1, 1)) << "step holds the earlier key";
    // 0.5 s of a 2 s track is the fraction 0.25. Smoothing makes it 0.0625 * 2.5 = 0.15625, so x
    // is 0.625 where a linear track would give 1.
    EXPECT_NEAR(arm->localPosition().x, 4 * (0.25f * 0.25f * (3 - 2 * 0.25f)), 1e-4);
    // At 1 s the step key is reached exactly and already applies. Smoothing leaves the fraction
    // 0.5 unchanged, which gives half of 4 and half of 90 degrees.
    anim->Advance(0.5f);
    EXPECT_EQ(model->FindChild("Body")->localScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(arm->localPosition().x, 2.0f, 1e-4);
    EXPECT_NEAR(arm->localEulerAngles().y, 45.0f, 1e-2);
}

TEST_F(AnimationTest, EventsFireOncePerPlayAtTheirTimeInTimeOrder) {
    anim->AddClip(Parse(kAttack));
    anim->Play("attack");
    Frames(29);  // 29/60 s: before the throw
    EXPECT_EQ(recorder->Names(), (std::vector<std::string>{"OnAnimStart"}));
    Frames(1);
    ASSERT_EQ(recorder->hits.size(), 2u);
    EXPECT_EQ(recorder->hits[1].name, "OnAnimThrow");
    // Thirty steps of 1/60 may add up to slightly less than 0.5 in floats, hence the small
    // allowance below.
    EXPECT_GE(recorder->hits[1].playerTime, 0.5f - 1e-4f);
    EXPECT_LT(recorder->hits[1].playerTime, 0.5f + 1.0f / 60);
    // 90 frames in all, half a second past the end, and still no event comes twice.
    Frames(60);
    EXPECT_EQ(recorder->Names(), (std::vector<std::string>{"OnAnimStart", "OnAnimThrow", "OnAnimEnd"}));
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_NEAR(arm->localPosition().y, 2.0f, 1e-5) << "a clip that does not loop holds its last pose";
    anim->Play("attack");
    Frames(70);
    EXPECT_EQ(recorder->hits.size(), 6u) << "a new play delivers every event again";
}

TEST_F(AnimationTest, OneLongFrameStillDeliversEverySkippedEvent) {
    anim->AddClip(Parse(kAttack));
    anim->Play("attack");
    // The step is three times the clip's length, so all the events fall into one update and must
    // still come in time order.
    Frames(1, 3.0f);
    EXPECT_EQ(recorder->Names(), (std::vector<std::string>{"OnAnimStart", "OnAnimThrow", "OnAnimEnd"}));
    EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(AnimationTest, LoopingClipDeliversOncePerCycle) {
    anim->AddClip(Parse(R"({ "name": "walk", "length": 0.5, "loop": true,
                            "events": [ { "time": 0.25, "name": "Step" } ] })"));
    anim->Play("walk");
    Frames(1, 1.3f);  // two and a half cycles in one frame
    // 1.3 s passes the event at 0.25, 0.75 and 1.25. Two full cycles take 1.0 s, which leaves the
    // time at 0.3.
    EXPECT_EQ(recorder->hits.size(), 3u);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_NEAR(anim->time(), 0.3f, 1e-4);
}

TEST_F(AnimationTest, SpeedScalesAndTimeScaleApplies) {
    anim->AddClip(Parse(kAttack));
    anim->Play("attack", 2.0f);
    Frames(30);
    EXPECT_FALSE(anim->IsPlaying()) << "twice as fast ends in half a second";
    // Played without a speed, the clip is back to normal: the 0.5 s reached at the end would be
    // 1.0 if the 2 had stayed.
    anim->Play("attack");
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_FLOAT_EQ(anim->time(), 0.0f);
    // Set in the middle of a play, and time starts to move although the scale is still 0.
    anim->unscaledTime = true;
    Frames(30);
    EXPECT_NEAR(anim->time(), 0.5f, 1e-4);
    // The scale is global, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(AnimationTest, PlayingAnotherClipFromAnEventDropsTheRestOfTheOldPlay) {
    anim->AddClip(Parse(kAttack));
    anim->AddClip(Parse(R"({ "name": "stand", "length": 1, "loop": true,
                            "events": [ { "time": 0, "name": "StandStart" } ] })"));
    recorder->reactTo = AnimEvent::Id("OnAnimThrow");
    recorder->react = [this] { anim->Play("stand"); };
    anim->Play("attack");
    // 2 s would cover all of "attack", but the throw event replaces the play at 0.5.
    Frames(1, 2.0f);  // start, throw -> play stand; the attack's end event must not follow
    EXPECT_EQ(recorder->Names(), (std::vector<std::string>{"OnAnimStart", "OnAnimThrow"}));
    EXPECT_TRUE(anim->IsPlaying("stand"));
    // The rest of the long frame is not spent on the new clip: its event at time 0 comes with the
    // next frame.
    Frames(1);
    EXPECT_EQ(recorder->hits.back().name, "StandStart");
}

TEST_F(AnimationTest, OnlyReceiversOnTheAnimatedNodeHearEvents) {
    // This node is moved by the clip, but the Animation sits on its ancestor.
    auto* childRecorder = arm->AddComponent<Recorder>();
    anim->AddClip(Parse(kAttack));
    anim->Play("attack");
    Frames(1, 2.0f);
    EXPECT_EQ(recorder->hits.size(), 3u);
    EXPECT_TRUE(childRecorder->hits.empty());
}

TEST_F(AnimationTest, AddedEndEventIsKeptInTimeOrderAndEventIdsAreShared) {
    auto clip = Parse(R"({ "name": "jump", "length": 0.6, "events": [ { "time": 0.2, "name": "Up" } ] })");
    EXPECT_FALSE(clip->HasEvent("OnAnimEnd"));
    // Added in the order 0.6, 0.1 to a clip with an event at 0.2; the list has to end up as 0.1,
    // 0.2, 0.6.
    clip->AddEvent(clip->length, "OnAnimEnd");
    clip->AddEvent(0.1f, "Crouch");
    ASSERT_EQ(clip->events().size(), 3u);
    EXPECT_EQ(*clip->events()[0].name, "Crouch");
    EXPECT_EQ(clip->events()[2].id, AnimEvent::Id("OnAnimEnd"));
    EXPECT_TRUE(clip->HasEvent("OnAnimEnd"));
    EXPECT_NE(AnimEvent::Id("Up"), AnimEvent::Id("Crouch"));
}

TEST_F(AnimationTest, MissingClipOrNodeIsReportedNotFatal) {
    LogCapture log;
    EXPECT_FALSE(anim->Play("nothing"));
    // An index past the last clip is refused like an unknown name.
    EXPECT_FALSE(anim->Play(3));
    EXPECT_TRUE(log.Contains("no clip 'nothing'"));
    anim->AddClip(Parse(
        R"({ "name": "lost", "length": 1, "tracks": [ { "path": "Tail", "scale": [[0, [2, 2, 2]]] } ] })"));
    // A track without a node costs only that track; the clip plays and ends on time.
    EXPECT_TRUE(anim->Play("lost"));
    EXPECT_TRUE(log.Contains("no node 'Tail'"));
    Frames(70);
    EXPECT_FALSE(anim->IsPlaying());
}

TEST(AnimationClipTest, LengthDefaultsToTheLastKeyOrEvent) {
    auto clip = Parse(R"({ "tracks": [ { "scale": [[0, [1, 1, 1]], [0.4, [2, 2, 2]]] } ],
                           "events": [ { "time": 0.7, "name": "E" } ] })");
    // The last key is at 0.4 and the last event at 0.7; the later one counts.
    EXPECT_FLOAT_EQ(clip->length, 0.7f);
    EXPECT_EQ(clip->name, "test");
    EXPECT_FALSE(clip->loop);
}

TEST(AnimationClipTest, BadClipsNameTheJsonPath) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each expected text starts with the path of the faulty element, counted from 0: position/1 is
    // the second key, whose 0.2 follows 0.5. Misspelled members are errors, not ignored.
    const Case cases[] = {
        {R"({ "lenght": 1 })", "/lenght: unknown member"},
        {R"({ "length": -1 })", "/length: the length is negative"},
        {R"({ "tracks": [ { "path": "A", "position": [[0.5, [0, 0, 0]], [0.2, [1, 1, 1]]] } ] })",
         "/tracks/0/position/1: key times must increase"},
        {R"({ "tracks": [ { "scale": [[0, [1, 1]]] } ] })", "/tracks/0/scale/0: expected 3 values"},
        {R"({ "tracks": [ { "path": "A" } ] })", "/tracks/0: the track has no position"},
        {R"({ "tracks": [ { "scale": [[0, [1, 1, 1]]], "interpolation": "cubic" } ] })",
         "/tracks/0/interpolation"},
        {R"({ "length": 1, "events": [ { "time": 2, "name": "Late" } ] })",
         "/length: keys or events lie beyond"},
        {R"({ "events": [ { "time": 0.1 } ] })", "/events/0: an event needs a \"name\""},
        {R"({ "events": [ { "time": -0.1, "name": "E" } ] })", "/events/0/time: event time is negative"},
        {R"([1, 2])", "expected a clip object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AnimationClip::FromJson(Json::parse(c.text), "bad.json", "bad", error), nullptr) << c.text;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(AnimationTemplateTest, TemplatesDeclareClipsByNameOrInlineAndPlayTheDefault) {
    World::Reset();
    AnimationClip::ClearCache();
    TempContent content;
    // This clip has no name of its own and is found by its file name; "wave" is written inline and
    // has to name itself.
    content.Write("anims/fighter_stand.json", R"({ "length": 1, "loop": true,
        "tracks": [ { "path": "Body", "position": [[0, [0, 1, 0]], [1, [0, 2, 0]]] } ] })");
    content.Write("templates/Fighter.json", R"({ "name": "Fighter",
        "components": [ { "Animation": { "clips": ["fighter_stand", { "name": "wave", "length": 0.5 }],
                                         "clip": "fighter_stand" } } ],
        "children": [ { "name": "Body" } ] })");
    Node* a = Instantiate("Fighter");
    // A second copy, needed below to show that the clips are not shared.
    Node* b = Instantiate("Fighter");
    ASSERT_NE(a, nullptr);
    auto* anim = a->GetComponent<Animation>();
    ASSERT_EQ(anim->clipCount(), 2);
    EXPECT_NE(anim->GetClip("wave"), nullptr);
    World::Get().Step(1.0f / 60);
    EXPECT_TRUE(anim->IsPlaying("fighter_stand"));
    // The default clip starts without a call to Play. Body runs from y 1 to 2 in a second, so one
    // frame lifts it just above 1.
    EXPECT_GT(a->FindChild("Body")->localPosition().y, 1.0f);
    // Each model owns its clips: an event added to one does not reach the other.
    anim->GetClip("fighter_stand")->AddEvent(1, "OnAnimEnd");
    EXPECT_FALSE(b->GetComponent<Animation>()->GetClip("fighter_stand")->HasEvent("OnAnimEnd"));

    LogCapture log;
    content.Write("templates/Broken.json", R"({ "name": "Broken",
        "components": [ { "Animation": { "clips": ["fighter_missing"] } } ] })");
    // A faulty clip fails the whole template, and the log has to say which one.
    EXPECT_EQ(Instantiate("Broken"), nullptr);
    EXPECT_TRUE(log.Contains("anims/fighter_missing.json: animation clip not found"));
    content.Write("templates/Nameless.json", R"({ "name": "Nameless",
        "components": [ { "Animation": { "clips": ["fighter_stand", { "length": 1 }] } } ] })");
    EXPECT_EQ(Instantiate("Nameless"), nullptr);
    EXPECT_TRUE(log.Contains("clips/1: an inline clip needs a \"name\""));
    content.Write("templates/Typo.json", R"({ "name": "Typo",
        "components": [ { "Animation": { "clips": [{ "name": "x", "tracks": [{ "psition": [] }] }] } } ] })");
    EXPECT_EQ(Instantiate("Typo"), nullptr);
    // Two paths are joined: the clip's place in the template, then the fault's place inside that
    // clip.
    EXPECT_TRUE(log.Contains("clips/0: inline clip: /tracks/0/psition: unknown member"));
    World::Reset();
}

}  // namespace
}  // namespace engine
