/*
 * Plays clips written as JSON text on a bare model and checks which animation events arrive, how
 * often and at what clip time. The fixture puts a Recorder on the model node; each test hands its
 * clips to Build, starts a slot with Play and moves the world on with Frames. The recorder's hits
 * and the state of the underlying animation then show whether end events, speed, restarts and slot
 * choice came out right.
 */
#include "game/presentation/CharacterAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/FreshGame.h"

namespace {

class Recorder : public engine::Component, public engine::AnimEventReceiver {
public:
    // Copies the name, so a hit stays valid after the event is gone. The time is the event's place
    // in the clip, not the moment it was received.
    void OnAnimEvent(const engine::AnimEvent& e) override { hits.push_back({*e.name, e.time}); }
    struct Hit {
        std::string name;
        float time;
    };
    std::vector<Hit> hits;
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& h : hits) n += h.name == name;
        return n;
    }
};

std::shared_ptr<engine::AnimationClip> Clip(const char* text) {
    std::string error;
    auto clip = engine::AnimationClip::FromJson(engine::Json::parse(text), "test.json", "test", error);
    // A clip that does not parse is reported with the parser's message, and null is still returned
    // to the caller.
    EXPECT_TRUE(clip) << error;
    return clip;
}

class CharacterAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = engine::Node::Create("Model");
        model->CreateChild("Arm");
        recorder = model->AddComponent<Recorder>();
    }
    FreshGame fresh;
    void Frames(int n) {
        // Steps of 1/60 s, so 60 frames are one second of world time.
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // Builds the component as a template would: fields first, then Awake.
    CharacterAnimation* Build(std::vector<std::shared_ptr<engine::AnimationClip>> clips) {
        // The node is inactive while the component is added, otherwise it would wake with an empty
        // clip list and the clips set afterwards would come too late.
        model->SetActive(false);
        auto* ca = model->AddComponent<CharacterAnimation>();
        ca->animation = std::move(clips);
        model->SetActive(true);
        return ca;
    }

    engine::Node* model = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(CharacterAnimationTest, EveryClipEndsWithOneEndEventThatFiresOncePerPlay) {
    auto* ca =
        Build({Clip(R"({"name": "stand", "length": 0.5, "events": [{"time": 0.2, "name": "OnAnimThrow"}]})"),
               Clip(R"({"name": "hit", "length": 0.5, "events": [{"time": 0.3, "name": "OnAnimEnd"}]})")});
    ASSERT_EQ(ca->animList.size(), 2u);
    // Added at the end of the clip that had none; the authored one is left alone.
    ASSERT_EQ(ca->animList[0]->events().size(), 2u);
    // The added event sits at the clip's length, 0.5, behind the authored throw at 0.2.
    EXPECT_EQ(*ca->animList[0]->events().back().name, "OnAnimEnd");
    EXPECT_FLOAT_EQ(ca->animList[0]->events().back().time, 0.5f);
    ASSERT_EQ(ca->animList[1]->events().size(), 1u);
    EXPECT_FLOAT_EQ(ca->animList[1]->events()[0].time, 0.3f);

    ca->Play(CharacterAnimType::stand, 1);
    // One second is twice the clip's length, so an end event that fired again would be counted.
    Frames(60);
    EXPECT_EQ(recorder->Count("OnAnimThrow"), 1);
    EXPECT_EQ(recorder->Count("OnAnimEnd"), 1);
    // Slot 0 is the same clip as stand, this time chosen by number. The counts rise to 2 because a
    // new play arms both events again.
    ca->Play(0, 1);
    Frames(60);
    EXPECT_EQ(recorder->Count("OnAnimThrow"), 2);
    EXPECT_EQ(recorder->Count("OnAnimEnd"), 2);

    recorder->hits.clear();
    ca->Play(1, 1);
    Frames(60);
    ASSERT_EQ(recorder->Count("OnAnimEnd"), 1);
    // The end event came at its authored 0.3 and no second one followed at 0.5.
    EXPECT_FLOAT_EQ(recorder->hits[0].time, 0.3f);
    EXPECT_EQ(ca->currrentAnimIndex, 1);
}

TEST_F(CharacterAnimationTest, PlayRestartsTheSlotAtTheGivenSpeed) {
    auto* ca = Build({Clip(R"({"name": "attack", "length": 1.0})")});
    ca->Play(0, 2);
    Frames(27);  // 0.45 s at double speed: 0.9 of the clip
    EXPECT_EQ(recorder->Count("OnAnimEnd"), 0);
    EXPECT_NEAR(ca->GetAnimation()->time(), 0.9f, 1e-3);
    // 31 frames at double speed make 1.03 s of clip time, just past the end at 1.0.
    Frames(4);
    EXPECT_EQ(recorder->Count("OnAnimEnd"), 1);
    // Restarting mid-way begins again from 0.
    ca->Play(0, 1);
    // Six frames at normal speed are 0.1 s, which matches the clip time if the count began at 0.
    Frames(6);
    EXPECT_NEAR(ca->GetAnimation()->time(), 0.1f, 1e-3);
}

TEST_F(CharacterAnimationTest, SlotsSharingOneClipFileKeepTheirOwnCopies) {
    // attack and attack2 both use a clip named "attack"; each slot plays its own copy.
    auto* ca =
        Build({Clip(R"({"name": "attack", "length": 0.4})"), Clip(R"({"name": "attack", "length": 0.4})")});
    ca->Play(0, 1);
    // Compared by pointer, because both clips have the same name and it could not tell them apart.
    EXPECT_EQ(ca->GetAnimation()->currentClip(), ca->animList[0].get());
    ca->Play(1, 1);
    EXPECT_EQ(ca->GetAnimation()->currentClip(), ca->animList[1].get());
    // 0.5 s is enough for the 0.4 s clip to finish. The first slot was replaced before a frame had
    // passed, so one end event is expected, not two.
    Frames(30);
    EXPECT_EQ(recorder->Count("OnAnimEnd"), 1);
}

TEST_F(CharacterAnimationTest, AnUnknownClipNumberIsLoggedAndChangesNothing) {
    auto* ca = Build({Clip(R"({"name": "stand", "length": 1.0, "loop": true})")});
    ca->Play(0, 1);
    // Capturing starts after the valid Play, so the messages come from the two refused numbers.
    engine::LogCapture log;
    // With one clip the valid range is just 0: 7 lies above it and -1 below. Both must leave the
    // running clip and the current index alone.
    ca->Play(7, 1);
    ca->Play(-1, 1);
    EXPECT_TRUE(log.Contains("no clip number 7"));
    EXPECT_EQ(ca->currrentAnimIndex, 0);
    EXPECT_TRUE(ca->GetAnimation()->IsPlaying("stand"));
}

}  // namespace
