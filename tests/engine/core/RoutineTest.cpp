/*
 * Tests coroutines that components run across frames. A test starts a routine, steps the world by
 * sixtieths of a second and reads counters that the routine raises through pointers. The cases
 * cover how long each wait lasts, what ends a routine early, and what happens when a routine
 * throws or the process exits. The last test starts routines from several places inside a frame
 * and checks that none goes on before the next one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
class Timer : public Component {
public:
    // Never returns on its own, so it ends only when it is stopped or its component can no longer
    // run it. The wait comes before the count, which makes ticks equal the frames it was resumed
    // in.
    Routine Count(int* ticks) {
        for (;;) {
            co_await NextFrame();
            ++*ticks;
        }
    }
    // The parameters are copied into the coroutine's frame, but fired is a pointer and must stay
    // valid until the wait is over.
    Routine After(float seconds, bool realtime, int* fired) {
        if (realtime)
            co_await WaitRealtime(seconds);
        else
            co_await Wait(seconds);
        ++*fired;
    }
    // Takes a pointer so the condition sees the flag change after the routine has started.
    Routine Until(const bool* flag, int* fired) {
        co_await WaitUntil([flag] { return *flag; });
        ++*fired;
    }
    Routine Outer(RoutineHandle inner, int* fired) {
        co_await WaitFor(inner);
        ++*fired;
    }
    Routine Throws() {
        // Puts the exception into a resumed routine, inside a world step, and not into the call
        // that starts it.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
};

// Says so on stderr when the routine frame that holds it is freed.
struct FrameProbe {
    ~FrameProbe() { std::fputs("frame released\n", stderr); }
};
class Holder : public Component {
public:
    // The probe is taken by value, so the coroutine's frame shares ownership and its release shows
    // that the frame was freed.
    Routine HoldForever(std::shared_ptr<FrameProbe> probe) {
        co_await WaitUntil([] { return false; });
        (void)probe;
    }
};

// Routines started inside the frame: a wait that is over at once still goes on no sooner than
// the next frame, wherever in the frame the routine was started.
struct Resume {
    // -1 means not yet, which tells a routine that has not got there from one that did so in some
    // frame.
    int64_t started = -1;
    int64_t resumed = -1;
};
enum class WaitKind { NextFrame, ZeroSeconds, TrueAtOnce };
Routine Probe(Resume* r, WaitKind wait) {
    // Noted before any wait, so it gives the frame in which the body began to run.
    r->started = Time::frameCount();
    switch (wait) {
        case WaitKind::NextFrame:
            co_await NextFrame();
            break;
        case WaitKind::ZeroSeconds:
            co_await Wait(0);
            break;
        case WaitKind::TrueAtOnce:
            co_await WaitUntil([] { return true; });
            break;
    }
    r->resumed = Time::frameCount();
}
// The component handles the first four itself; for PhysicsHook it starts nothing, and the test
// starts the probe from a world hook.
enum class Place { Start, Update, LateUpdate, Routine, PhysicsHook };
class InFrameStarter : public Component {
public:
    InFrameStarter(Place place, WaitKind wait, Resume* r) : place(place), wait(wait), r(r) {}
    void Start() override {
        // Needs no done flag, as Start runs only once.
        if (place == Place::Start) StartRoutine(Probe(r, wait));
        if (place == Place::Routine) StartRoutine(Parent());
    }
    void Update() override { Once(Place::Update); }
    void LateUpdate() override { Once(Place::LateUpdate); }
    // Update and LateUpdate come every frame, so done keeps it to one probe. It is set only when
    // the place matches.
    void Once(Place at) {
        if (place == at && !done) StartRoutine(Probe(r, wait));
        if (place == at) done = true;
    }
    // Goes on in the routine pass of the second frame and starts the probe there.
    Routine Parent() {
        co_await NextFrame();
        StartRoutine(Probe(r, wait));
    }
    Place place;
    WaitKind wait;
    Resume* r;
    bool done = false;
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) World::Get().Step(1.0f / 60);
    }
};
}  // namespace

TEST_F(RoutineTest, ScaledWaitResumesAfterItsTimeAndFreezesAtTimeScaleZero) {
    auto* t = Node::Create("t")->AddComponent<Timer>();
    int fired = 0;
    t->StartRoutine(t->After(1.0f, false, &fired));
    // At 60 steps a second, a one second wait needs 60 steps; after 59 it must still be pending.
    Steps(59);
    EXPECT_EQ(fired, 0);
    Steps(1);
    EXPECT_EQ(fired, 1);

    int scaled = 0, real = 0;
    t->StartRoutine(t->After(0.5f, false, &scaled));
    t->StartRoutine(t->After(0.5f, true, &real));
    Time::SetTimeScale(0);
    // Two seconds' worth of steps: the realtime wait of half a second ends, while the scaled one
    // makes no progress.
    Steps(120);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    // The scaled wait still needs its full half second, 30 steps, since none of it passed while
    // time stood still.
    Steps(30);
    EXPECT_EQ(scaled, 1);
}

TEST_F(RoutineTest, RoutinesEndWhenTheNodeIsDeactivatedOrDestroyed) {
    Node* n = Node::Create("t");
    auto* t = n->AddComponent<Timer>();
    int ticks = 0;
    RoutineHandle h = t->StartRoutine(t->Count(&ticks));
    Steps(3);
    EXPECT_EQ(ticks, 3);
    n->SetActive(false);
    EXPECT_FALSE(Component::IsRunning(h));
    // Activating again lets components run, but the count must stay at 3.
    n->SetActive(true);
    Steps(3);
    EXPECT_EQ(ticks, 3);  // a deactivated node's routines do not come back

    // A fresh routine on the same component goes on counting from 3, so one step makes 4.
    h = t->StartRoutine(t->Count(&ticks));
    Steps(1);
    EXPECT_EQ(ticks, 4);
    Destroy(n);
    // Destroy takes effect at the end of the first of these steps, so that one still counts to 5
    // and the second adds nothing.
    Steps(2);
    EXPECT_EQ(ticks, 5);  // the destroying frame still ran it once
    EXPECT_FALSE(Component::IsRunning(h));
    EXPECT_EQ(World::Get().runningRoutineCount(), 0);
}

TEST_F(RoutineTest, CancellableWaitIsStoppedBeforeItFires) {
    auto* t = Node::Create("t")->AddComponent<Timer>();
    int fired = 0;
    RoutineHandle check = t->StartRoutine(t->After(1.0f, false, &fired));
    Steps(30);
    // Restarting the wait: stop the pending one, start a new one.
    t->StopRoutine(check);
    check = t->StartRoutine(t->After(1.0f, false, &fired));
    // The stopped wait had 30 steps left and would have fired by now. The new one needs 60, so it
    // fires after the further 15.
    Steps(45);
    EXPECT_EQ(fired, 0);
    Steps(15);
    EXPECT_EQ(fired, 1);
}

TEST_F(RoutineTest, StartingOnAnInactiveNodeFailsWithAnEmptyHandle) {
    Node* n = Node::Create("t");
    auto* t = n->AddComponent<Timer>();
    n->SetActive(false);
    int fired = 0;
    RoutineHandle h = t->StartRoutine(t->After(0, false, &fired));
    // A failed start shows only in the handle, which tests false.
    EXPECT_FALSE(h);
}

TEST_F(RoutineTest, WaitForGoesOnInThePassWhereTheOtherRoutineEnds) {
    auto* t = Node::Create("t")->AddComponent<Timer>();
    bool flag = false;
    int fired = 0, outer = 0;
    // Started ahead of the outer routine, so it is also resumed first and its end is seen in the
    // same pass.
    RoutineHandle inner = t->StartRoutine(t->Until(&flag, &fired));
    t->StartRoutine(t->Outer(inner, &outer));
    Steps(5);
    // Neither counter ever goes down, so a sum of zero means that both are zero.
    EXPECT_EQ(fired + outer, 0);
    flag = true;
    Steps(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(outer, 1);  // the inner one ended ahead of it in the same pass
}

TEST_F(RoutineTest, WaitForAStoppedOrEmptyHandleGoesOnNextFrame) {
    auto* t = Node::Create("t")->AddComponent<Timer>();
    bool never = false;
    int fired = 0, afterStopped = 0, afterEmpty = 0;
    RoutineHandle inner = t->StartRoutine(t->Until(&never, &fired));
    t->StartRoutine(t->Outer(inner, &afterStopped));
    // Lets the outer routine wait on a running one first, so the stop reaches it in the middle of
    // its wait.
    Steps(1);
    t->StopRoutine(inner);
    t->StartRoutine(t->Outer(RoutineHandle{}, &afterEmpty));
    EXPECT_EQ(afterStopped + afterEmpty, 0);  // neither goes on at once
    Steps(1);
    EXPECT_EQ(afterStopped, 1);
    EXPECT_EQ(afterEmpty, 1);
    EXPECT_EQ(fired, 0);
}

TEST_F(RoutineTest, AThrowingRoutineEndsAndTheFrameGoesOn) {
    auto* t = Node::Create("t")->AddComponent<Timer>();
    RoutineHandle h = t->StartRoutine(t->Throws());
    // The exception must not leave Step, or the test would fail here. The second step shows that
    // frames still run after it.
    Steps(2);
    EXPECT_FALSE(Component::IsRunning(h));
}

TEST(RoutineExitTest, RoutinesStillWaitingWhenTheProcessEndsAreFreed) {
    // This style runs the test binary again for the child process, so the statement starts from
    // fresh statics and not from a fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only if the child exits with code 0 and the probe's message is on its stderr.
    EXPECT_EXIT(
        {
            World::Reset();
            auto* h = Node::Create("holder")->AddComponent<Holder>();
            h->StartRoutine(h->HoldForever(std::make_shared<FrameProbe>()));
            World::Get().Step(1.0f / 60);
            std::exit(0);  // no Reset: the world goes with the process's statics
        },
        ::testing::ExitedWithCode(0), "frame released");
}

// Runs five starting places against three kinds of wait, 15 combinations, each in a freshly reset
// world.
TEST_F(RoutineTest, RoutinesStartedInsideTheFrameGoOnTheNextFrame) {
    const std::pair<Place, const char*> places[] = {{Place::Start, "Start"},
                                                    {Place::Update, "Update"},
                                                    {Place::LateUpdate, "LateUpdate"},
                                                    {Place::Routine, "another routine"},
                                                    {Place::PhysicsHook, "a physics contact"}};
    const std::pair<WaitKind, const char*> waits[] = {{WaitKind::NextFrame, "NextFrame"},
                                                      {WaitKind::ZeroSeconds, "Wait(0)"},
                                                      {WaitKind::TrueAtOnce, "WaitUntil(true)"}};
    for (const auto& [place, placeName] : places) {
        for (const auto& [wait, waitName] : waits) {
            SCOPED_TRACE(std::string(placeName) + ", " + waitName);
            World::Reset();
            Resume r;
            auto* starter = Node::Create("s")->AddComponent<InFrameStarter>(place, wait, &r);
            if (place == Place::PhysicsHook) {
                // Contact callbacks run in the physics phase, ahead of the frame's routines.
                World::Get().AddHook(World::Phase::Physics, [starter, &r, wait = wait] {
                    // The hook runs in each frame's physics phase; the check lets it start the
                    // probe just once.
                    if (r.started < 0) starter->StartRoutine(Probe(&r, wait));
                });
            }
            // Stops right after the frame in which the probe began, so the next check sees that
            // frame's end. A probe started from another routine begins only in the second frame,
            // hence more than one try.
            for (int frame = 0; frame < 3 && r.started < 0; ++frame) Steps(1);
            ASSERT_GE(r.started, 1) << "never started";
            EXPECT_EQ(r.resumed, -1) << "went on in the frame it was started";
            Steps(1);
            // One further step must be enough: later than the starting frame, but by exactly one.
            EXPECT_EQ(r.resumed, r.started + 1);
        }
    }
}
