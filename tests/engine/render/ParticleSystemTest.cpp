/*
 * Checks the particle system's timing, emission counts, limits, restart behaviour, simulation
 * space and lifetime curves. Tests move time forward either through World::Step, which involves
 * the node and the time scale, or by calling Simulate directly on one system. Most configure a
 * stopped system first and then call Play or Emit, so that no particles appear under default
 * settings. Counts are compared exactly where rate, bursts and lifetime determine them, and only
 * bounded where lifetimes are random.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }

    // A stopped system with no emission of its own, so each test sets it up first.
    ParticleSystem* Make() {
        Node* n = Node::Create("Effect");
        auto* ps = n->AddComponent<ParticleSystem>();  // plays on awake
        // Passing true also removes live particles; a plain Stop only ends emission.
        ps->Stop(true);
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        return ps;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Step(kFrame);
    }
};
}  // namespace

TEST_F(ParticleSystemTest, ParticlesLiveTheirLifetimeAndTheSystemEndsAfterItsDuration) {
    ParticleSystem* ps = Make();
    ps->duration = 0.5f;
    ps->looping = false;
    ps->startLifetime = FloatRange(1.0f);
    ps->bursts = {{0.0f, 12}};
    ps->Play();
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 12);
    // 36 frames make 0.6 s, beyond the 0.5 s duration but short of the 1 s lifetime. isPlaying
    // describes the cycle, IsAlive also the particles left over.
    Frames(35);  // 0.6 s: the cycle is over, the particles are not
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->IsAlive());
    Frames(30);  // 1.1 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, RandomLifetimesStayWithinTheirRange) {
    ParticleSystem* ps = Make();
    ps->startLifetime = FloatRange(0.2f, 0.6f);
    // Emit works on a stopped system, and Simulate still ages what it emitted.
    ps->Emit(200);
    for (const auto& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 0.2f);
        EXPECT_LE(p.lifetime, 0.6f);
    }
    ps->Simulate(0.4f);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), 200) << "some particles have shorter lives than others";
    // The total is now 0.61 s, just over the longest possible lifetime of 0.6 s.
    ps->Simulate(0.21f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, EmissionCountsFollowRateBurstsAndCycles) {
    struct Case {
        const char* what;
        float rate;
        std::vector<ParticleSystem::Burst> bursts;
        bool looping;
        float delay;
        float seconds;
        int expected;
    };
    // Looping for 2.5 s with a 1 s cycle fires the burst at 0, 1 and 2 s: 3 * 4 = 12. A delay of
    // 0.5 s leaves 0.5 s of emission at 10 per second: 5.
    const Case cases[] = {
        {"rate over one cycle", 20, {}, false, 0, 1.0f, 20},
        {"rate stops with a one-shot cycle", 20, {}, false, 0, 3.0f, 20},
        {"bursts at their times", 0, {{0.0f, 5}, {0.5f, 3}}, false, 0, 0.75f, 8},
        {"a late burst has not fired yet", 0, {{0.0f, 5}, {0.5f, 3}}, false, 0, 0.25f, 5},
        {"looping repeats bursts each cycle", 0, {{0.0f, 4}}, true, 0, 2.5f, 12},
        {"start delay holds emission back", 10, {}, false, 0.5f, 1.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Make();
        ps->duration = 1.0f;
        ps->startLifetime = FloatRange(100.0f);  // count every particle emitted
        ps->rateOverTime = c.rate;
        ps->bursts = c.bursts;
        ps->looping = c.looping;
        ps->startDelay = c.delay;
        ps->Play();
        // Uneven steps: the counts must not depend on the frame rate.
        float left = c.seconds;
        // The tolerance stops the loop when only rounding residue is left.
        for (int i = 0; left > 1e-6f; ++i) {
            // min shortens the last step, so the steps add up to c.seconds and no emission beyond
            // it is counted.
            float dt = std::min(left, (i % 3 == 0) ? 0.037f : 0.011f);
            ps->Simulate(dt);
            left -= dt;
        }
        EXPECT_EQ(ps->particleCount(), c.expected);
    }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndMaxParticlesCapsTheCount) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = 100;
    ps->startLifetime = FloatRange(0.5f);
    ps->maxParticles = 30;
    ps->Play();
    ps->Simulate(0.25f);
    // 100 per second for 0.25 s gives 25. By 0.35 s it would be 35, which the cap holds at 30.
    EXPECT_EQ(ps->particleCount(), 25);
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 30) << "capped";
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    // This reaches 0.65 s, so particles emitted before about 0.15 s have outlived their 0.5 s.
    ps->Simulate(0.3f);
    EXPECT_LT(ps->particleCount(), 30) << "no new particles replace the dying ones";
    ps->Play();
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnAwakeRestartsWhenReenabledAndTimeScaleZeroFreezes) {
    Node* n = Node::Create("Hit");
    // Inactive before the component is added, so that play on awake waits until the settings below
    // are in place.
    n->SetActive(false);
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 1;
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 6}};
    ps->startLifetime = FloatRange(0.5f);
    n->SetActive(true);  // an effect taken from its pool
    EXPECT_TRUE(ps->isPlaying());
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 6);

    Time::SetTimeScale(0);
    // 60 frames are a full second, twice the lifetime, so the particles would be gone if they
    // still aged.
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 6) << "paused game time freezes the particles";
    // The scale is global; at zero the frame below would not advance either.
    Time::SetTimeScale(1);

    n->SetActive(false);
    n->SetActive(true);
    Frames(1);
    // 6 and not 12: the particles from the first use are cleared before the burst fires again.
    EXPECT_EQ(ps->particleCount(), 6) << "a reused effect starts clean";
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
    ParticleSystem* local = Make();
    ParticleSystem* world = Make();
    world->worldSpace = true;
    for (ParticleSystem* ps : {local, world}) {
        ps->startSpeed = FloatRange(0.0f);
        ps->shape = ParticleSystem::Shape::Point;
        ps->startLifetime = FloatRange(10.0f);
        ps->Emit(1);
        // Moved only after emitting: a local particle is carried along to x = 5, a world-space one
        // stays at 0.
        ps->node().SetPosition(Vec3(5, 0, 0));
    }
    EXPECT_NEAR(local->WorldPosition(local->particles()[0]).x, 5.0f, 1e-5);
    EXPECT_NEAR(world->WorldPosition(world->particles()[0]).x, 0.0f, 1e-5);
}

TEST_F(ParticleSystemTest, OverLifetimeCurvesInterpolateEvenlySpacedKeys) {
    ParticleSystem* ps = Make();
    // With no keys the size factor is 1.
    EXPECT_FLOAT_EQ(ps->SizeAt(0.3f), 1.0f);
    // Three keys sit at 0, 0.5 and 1, so 0.25 is halfway between 1 and 0 and gives 0.5. Times past
    // 1 hold the last key.
    ps->sizeOverLifetime = {1.0f, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(ps->SizeAt(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ps->SizeAt(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(ps->SizeAt(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(ps->SizeAt(1.5f), 1.0f);
    // Channels blend separately: halfway, green and alpha have each gone from 1 to 0.5 while red
    // stays at 1.
    ps->colorOverLifetime = {{1, 1, 1, 1}, {1, 0, 0, 0}};
    Color c = ps->ColorAt(0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
}
