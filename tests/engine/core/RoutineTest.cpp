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
    Routine Count(int* ticks) {
        for (;;) {
            co_await NextFrame();
            ++*ticks;
        }
    }
    Routine After(float seconds, bool realtime, int* fired) {
        if (realtime) co_await WaitRealtime(seconds);
        else co_await Wait(seconds);
        ++*fired;
    }
    Routine Until(const bool* flag, int* fired) {
        co_await WaitUntil([flag] { return *flag; });
        ++*fired;
    }
    Routine Outer(RoutineHandle inner, int* fired) {
        co_await WaitFor(inner);
        ++*fired;
    }
    Routine Throws() {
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
    Routine HoldForever(std::shared_ptr<FrameProbe> probe) {
        co_await WaitUntil([] { return false; });
        (void)probe;
    }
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
    Steps(59);
    EXPECT_EQ(fired, 0);
    Steps(1);
    EXPECT_EQ(fired, 1);

    int scaled = 0, real = 0;
    t->StartRoutine(t->After(0.5f, false, &scaled));
    t->StartRoutine(t->After(0.5f, true, &real));
    Time::SetTimeScale(0);
    Steps(120);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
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
    n->SetActive(true);
    Steps(3);
    EXPECT_EQ(ticks, 3);  // a deactivated node's routines do not come back

    h = t->StartRoutine(t->Count(&ticks));
    Steps(1);
    EXPECT_EQ(ticks, 4);
    Destroy(n);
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
    EXPECT_FALSE(h);
}

TEST_F(RoutineTest, WaitUntilAndWaitForOtherRoutine) {
    auto* t = Node::Create("t")->AddComponent<Timer>();
    bool flag = false;
    int fired = 0, outer = 0;
    RoutineHandle inner = t->StartRoutine(t->Until(&flag, &fired));
    t->StartRoutine(t->Outer(inner, &outer));
    Steps(5);
    EXPECT_EQ(fired + outer, 0);
    flag = true;
    Steps(1);
    EXPECT_EQ(fired, 1);
    Steps(1);
    EXPECT_EQ(outer, 1);
}

TEST_F(RoutineTest, AThrowingRoutineEndsAndTheFrameGoesOn) {
    auto* t = Node::Create("t")->AddComponent<Timer>();
    RoutineHandle h = t->StartRoutine(t->Throws());
    Steps(2);
    EXPECT_FALSE(Component::IsRunning(h));
}

TEST(RoutineExitTest, RoutinesStillWaitingWhenTheProcessEndsAreFreed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
