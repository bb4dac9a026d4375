/*
 * Plays tweens on a node in a fresh game and checks where the animated value stands after a known
 * number of frames. The curve is also evaluated directly, because the tweens' timing follows from
 * it: a curve that holds its end value lets a tween finish, while a repeating one keeps it
 * running. Tests set From, To and the options before Play, then advance the world by hand, so
 * elapsed time depends only on the frame count. Stop callbacks are counted to show that each
 * finished or stopped run is reported once.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/TweenCurvePosition.h"
#include "game/ui/TweenCurveScale.h"
#include "game/ui/TweenCurveUIColor.h"
#include "game/ui/TweenCurveUITextAlpha.h"
#include "tests/support/FreshGame.h"

namespace {
using engine::Vec3;
using engine::ui::AnimationCurve;

class TweenCurveTest : public ::testing::Test {
protected:
    void SetUp() override { node = engine::Node::Create("Label"); }
    // Sixty steps make one second of game time, so a one-second curve moves on by n/60.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    FreshGame fresh;
    engine::Node* node = nullptr;
};

TEST_F(TweenCurveTest, CurvesFollowTangentsAndWrapModes) {
    AnimationCurve line = AnimationCurve::Linear01();
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve loop = line;
    loop.postWrapMode = AnimationCurve::WrapMode::Loop;
    AnimationCurve pingPong = line;
    pingPong.postWrapMode = AnimationCurve::WrapMode::PingPong;
    struct Case {
        const AnimationCurve* curve;
        float t, want;
    };
    // With flat tangents the ease is 3t² - 2t³, so 0.25 gives 0.1875 - 0.03125 = 0.15625. The
    // plain line is clamped at both ends: 1.7 gives 1 and -1 gives 0. At 1.25 the loop starts over
    // at 0.25, while the ping-pong is on its way back at 1 - 0.25 = 0.75; at 2.25 it runs forward
    // again.
    const Case cases[] = {
        {&line, 0.25f, 0.25f}, {&line, 1.7f, 1.0f},       {&line, -1, 0},
        {&ease, 0.5f, 0.5f},   {&ease, 0.25f, 0.15625f},  // flat tangents: slow start
        {&loop, 1.25f, 0.25f}, {&pingPong, 1.25f, 0.75f}, {&pingPong, 2.25f, 0.25f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.want, 1e-4) << "t=" << c.t;
    EXPECT_TRUE(line.EndsAfterLastKey());
    EXPECT_FALSE(loop.EndsAfterLastKey());
}

TEST_F(TweenCurveTest, DoubleSpeedEndsAfterHalfASecondWithOneCallback) {
    auto* tween = node->AddComponent<TweenCurveScale>();
    tween->From = Vec3(1);
    tween->To = Vec3(2);
    tween->curveSpeed = 2;
    int stops = 0;
    tween->SetStopCallback([&] { ++stops; });
    tween->Play(false);
    Frames(15);  // a quarter second: half way
    EXPECT_NEAR(node->localScale().x, 1.5f, 0.02f);
    EXPECT_TRUE(tween->isPlay());
    // At speed 2 the one-second curve needs 30 frames. 15 + 16 = 31 leaves one spare for rounding.
    Frames(16);
    EXPECT_FALSE(tween->isPlay());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(node->localScale(), Vec3(2));
    // Another half second would be enough for a second run, so this shows that the tween neither
    // restarts nor reports its end again.
    Frames(30);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(tween->curveTime(), 0);
}

TEST_F(TweenCurveTest, PlayWithoutOverlayDoesNotRestartARunningTween) {
    auto* tween = node->AddComponent<TweenCurvePosition>();
    tween->To = Vec3(100, 0, 0);
    tween->Play(false);
    Frames(30);
    float halfway = tween->curveTime();
    tween->Play(false);
    EXPECT_EQ(tween->curveTime(), halfway);
    tween->Play(true);
    EXPECT_EQ(tween->curveTime(), 0);
    // From is left at its default, so one frame covers 1/60 of the way to 100, about 1.67.
    Frames(1);
    EXPECT_NEAR(node->localPosition().x, 100.0f / 60, 0.01f);
}

TEST_F(TweenCurveTest, StopRollsBackToTheValueAtPlay) {
    // The start differs from both From and To, so a rollback cannot be mistaken for either end of
    // the tween.
    node->SetLocalPosition(Vec3(5, 6, 7));
    auto* tween = node->AddComponent<TweenCurvePosition>();
    tween->To = Vec3(100, 0, 0);
    int stops = 0;
    tween->SetStopCallback([&] { ++stops; });
    tween->Play(false);
    Frames(10);
    tween->Stop(true);
    EXPECT_EQ(node->localPosition(), Vec3(5, 6, 7));
    EXPECT_EQ(stops, 1);
    // Stopping an idle tween restores the remembered value only: no callback.
    node->SetLocalPosition(Vec3(9, 9, 9));
    tween->Stop(true);
    EXPECT_EQ(node->localPosition(), Vec3(5, 6, 7));
    EXPECT_EQ(stops, 1);
    // rollbackOrigin restores at the natural end too.
    tween->rollbackOrigin = true;
    // The node is back at (5, 6, 7) here, so this Play remembers the same origin again. 70 frames
    // outlast the 60 of the curve.
    tween->Play(false);
    Frames(70);
    EXPECT_FALSE(tween->isPlay());
    EXPECT_EQ(node->localPosition(), Vec3(5, 6, 7));
    EXPECT_EQ(stops, 2);
}

TEST_F(TweenCurveTest, LoopingCurvesRunUntilStoppedAndAutoPlayStartsThem) {
    auto* img = node->AddComponent<engine::ui::Image>();
    auto* tween = node->AddComponent<TweenCurveUIColor>();
    tween->From = {1, 0, 0, 1};
    tween->To = {0, 0, 1, 1};
    tween->animationCurve.postWrapMode = AnimationCurve::WrapMode::PingPong;
    tween->autoPlay = true;
    Frames(1);  // first update starts it
    EXPECT_TRUE(tween->isPlay());
    Frames(150);  // 2.5 s of a 1 s ping-pong: half way back
    EXPECT_TRUE(tween->isPlay());
    // Half way along either leg mixes red 1 and 0 to 0.5; the tolerance covers the extra starting
    // frame.
    EXPECT_NEAR(img->color.r, 0.5f, 0.05f);
    tween->Stop(false);
    EXPECT_FALSE(tween->isPlay());
}

TEST_F(TweenCurveTest, TextAlphaKeepsTheColourAndRemembersTheLastAlpha) {
    auto* text = node->AddComponent<engine::ui::Text>();
    text->color = {0.2f, 0.4f, 0.6f, 1};
    auto* tween = node->AddComponent<TweenCurveUITextAlpha>();
    tween->From = 0;
    tween->To = 1;
    tween->Play(false);
    Frames(15);
    EXPECT_NEAR(text->color.a, 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(text->color.g, 0.4f);
    tween->Stop(true);
    EXPECT_NEAR(text->color.a, 0.25f, 0.02f);  // the fade is kept in the remembered colour
    // Nothing to animate: playing stops at once and reports it.
    engine::Node* bare = engine::Node::Create("Bare");
    auto* orphan = bare->AddComponent<TweenCurveUITextAlpha>();
    int stops = 0;
    orphan->SetStopCallback([&] { ++stops; });
    // The callback has to run inside Play itself, since no frame is stepped before the checks.
    orphan->Play(false);
    EXPECT_FALSE(orphan->isPlay());
    EXPECT_EQ(stops, 1);
}

}  // namespace
