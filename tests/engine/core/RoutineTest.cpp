#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Register.h"
#include "support/EngineTest.h"

namespace fl::test {
namespace {

std::vector<std::string> g_Log;

// Sets a flag when the routine frame holding it is destroyed.
struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
};

class Host : public Behaviour {
    FL_OBJECT(Host, Behaviour)
public:
    Routine Ticking(std::string name, int frames) {
        for (int i = 0; i < frames; ++i) {
            g_Log.push_back(name + std::to_string(Time::FrameCount()));
            co_await WaitNextFrame{};
        }
        g_Log.push_back(name + ".end");
    }
    Routine Timed(std::string name, double seconds) {
        co_await WaitSeconds{seconds};
        g_Log.push_back(name + std::to_string(Time::FrameCount()));
    }
    Routine Child(std::string name, int frames) {
        for (int i = 0; i < frames; ++i) co_await WaitNextFrame{};
        g_Log.push_back(name + ".child" + std::to_string(Time::FrameCount()));
    }
    Routine Parent(std::string name, int frames) {
        co_await Child(name, frames);
        g_Log.push_back(name + ".parent" + std::to_string(Time::FrameCount()));
    }
    Routine AwaitHandle(std::string name, RoutineHandle other) {
        co_await other;
        g_Log.push_back(name + ".after" + std::to_string(Time::FrameCount()));
    }
    Routine Forever(bool* destroyed) {
        Guard g{destroyed};
        for (;;) co_await WaitNextFrame{};
    }
    Routine StartsAnother(std::string name) {
        g_Log.push_back(name + std::to_string(Time::FrameCount()));
        co_await WaitNextFrame{};
        StartRoutine(Ticking(name + ".inner", 1));
        g_Log.push_back(name + ".started");
    }
};
FL_REGISTER(Host)

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Log.clear();
        host = Make("host")->AddComponent<Host>();
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    Host* host = nullptr;
    // Members, so routine frames that outlive a test body still find them when the engine resets.
    bool destroyed = false, otherDestroyed = false;
};

// Each kind of wait, the frame time and time scale, and the frame in which the routine goes on.
struct WaitCase {
    const char* name;
    float scale;
    std::function<Routine(int&)> make;
    int resumedAt;  // frame count when it went on
};

template <class W>
Routine Record(W wait, int& frame) {
    co_await wait;
    frame = Time::FrameCount();
}

TEST_F(RoutineTest, EachWaitGoesOnInTheFrameItEnds) {
    const WaitCase cases[] = {
        {"next frame", 1, [](int& f) { return Record(WaitNextFrame{}, f); }, 1},
        {"zero seconds", 1, [](int& f) { return Record(WaitSeconds{0}, f); }, 1},
        {"0.1 s of game time at 0.02 s frames", 1, [](int& f) { return Record(WaitSeconds{0.1}, f); }, 5},
        {"game time at half speed", 0.5f, [](int& f) { return Record(WaitSeconds{0.1}, f); }, 10},
        {"real time at half speed", 0.5f, [](int& f) { return Record(WaitRealSeconds{0.1}, f); }, 5},
        {"end of frame", 1, [](int& f) { return Record(WaitEndOfFrame{}, f); }, 1},
    };
    for (const WaitCase& c : cases) {
        Engine::Get().Reset();
        host = Make("host")->AddComponent<Host>();
        Time::SetTimeScale(c.scale);
        int frame = -1;
        const int start = Time::FrameCount();
        RoutineHandle h = host->StartRoutine(c.make(frame));
        EXPECT_EQ(frame, -1) << c.name;
        Step(12, 0.02f);
        EXPECT_EQ(frame - start, c.resumedAt) << c.name;
        EXPECT_FALSE(h.IsRunning()) << c.name;
    }
}

TEST_F(RoutineTest, GameTimeStoodStillHoldsSecondsButNotFrames) {
    Time::SetTimeScale(0);
    int seconds = -1, frames = -1;
    host->StartRoutine(Record(WaitSeconds{0.01}, seconds));
    host->StartRoutine(Record(WaitNextFrame{}, frames));
    Step(5);
    EXPECT_EQ(seconds, -1);
    EXPECT_GE(frames, 0);
    Time::SetTimeScale(1);
    Step(1);
    EXPECT_GE(seconds, 0);
}

TEST_F(RoutineTest, RoutinesGoOnInTheOrderTheyStartedWhateverTheyWaitedFor) {
    host->StartRoutine(host->Timed("T", 0.04));  // ready in frame 2, between the frame waits
    host->StartRoutine(host->Ticking("A", 3));
    host->StartRoutine(host->Timed("U", 0.04));
    host->StartRoutine(host->Ticking("B", 3));
    g_Log.clear();
    Step(3);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A1", "B1", "T2", "A2", "U2", "B2", "A.end", "B.end"}));
}

TEST_F(RoutineTest, ARoutineStartedDuringThePassFirstWaitsForTheNextOne) {
    host->StartRoutine(host->StartsAnother("S"));
    host->StartRoutine(host->Ticking("A", 3));
    g_Log.clear();
    Step(2);
    // The inner routine's first part runs inside the start call; later ones follow in start order.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"S.inner1", "S.started", "A1", "A2", "S.inner.end"}));
}

TEST_F(RoutineTest, AParentGoesOnInTheFrameItsChildEnds) {
    host->StartRoutine(host->Parent("P", 2));
    host->StartRoutine(host->Ticking("A", 3));
    g_Log.clear();
    Step(3);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A1", "P.child2", "P.parent2", "A2", "A.end"}));
}

TEST_F(RoutineTest, AChildThatEndsAtOnceLetsItsParentGoOnAtOnce) {
    host->StartRoutine(host->Parent("P", 0));
    EXPECT_EQ(g_Log, (std::vector<std::string>{"P.child0", "P.parent0"}));
}

TEST_F(RoutineTest, WaitingOnAHandleEndsWhenThatRoutineEndsOrIsStopped) {
    RoutineHandle a = host->StartRoutine(host->Ticking("A", 2));
    RoutineHandle b = host->StartRoutine(host->Ticking("B", 5));
    host->StartRoutine(host->AwaitHandle("W1", a));
    host->StartRoutine(host->AwaitHandle("W2", b));
    host->StartRoutine(host->AwaitHandle("W3", b));
    Step(2);
    g_Log.clear();
    host->StopRoutine(b);  // both waiters go on inside the stop, in the order they started
    EXPECT_EQ(g_Log, (std::vector<std::string>{"W2.after2", "W3.after2"}));
    EXPECT_FALSE(b.IsRunning());
    // The one waiting on A went on in the frame A ended.
    g_Log.clear();
    host->StartRoutine(host->AwaitHandle("W4", a));  // already over: no wait at all
    EXPECT_EQ(g_Log, (std::vector<std::string>{"W4.after2"}));
}

TEST_F(RoutineTest, AStoppedWaiterIsNotResumedWhenItsRoutineEnds) {
    RoutineHandle a = host->StartRoutine(host->Ticking("A", 2));
    RoutineHandle w = host->StartRoutine(host->AwaitHandle("W", a));
    host->StopRoutine(w);
    g_Log.clear();
    Step(3);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A1", "A.end"}));
}

TEST_F(RoutineTest, DeactivationAndDestructionStopTheOwnersRoutinesAndFreeTheirState) {
    struct Case {
        const char* name;
        std::function<void(Host*)> end;
    };
    const Case cases[] = {
        {"deactivated", [](Host* h) { h->GetSceneObject()->SetActive(false); }},
        {"disabled object destroyed", [](Host* h) { DestroyImmediate(h->GetSceneObject()); }},
        {"destroyed at the end of the frame", [](Host* h) { Destroy(h->GetSceneObject()); }},
        {"component destroyed", [](Host* h) { DestroyImmediate(h); }},
        {"stop all", [](Host* h) { h->StopAllRoutines(); }},
    };
    for (const Case& c : cases) {
        Engine::Get().Reset();
        auto* h = Make("host")->AddComponent<Host>();
        auto* other = Make("other")->AddComponent<Host>();
        destroyed = otherDestroyed = false;
        RoutineHandle r = h->StartRoutine(h->Forever(&destroyed));
        RoutineHandle keep = other->StartRoutine(other->Forever(&otherDestroyed));
        Step(1);
        c.end(h);
        Step(1);
        EXPECT_FALSE(r.IsRunning()) << c.name;
        EXPECT_TRUE(destroyed) << c.name;
        EXPECT_TRUE(keep.IsRunning()) << c.name;
        EXPECT_FALSE(otherDestroyed) << c.name;
        EXPECT_EQ(Engine::Get().Routines().RunningCount(), 1u) << c.name;
    }
}

TEST_F(RoutineTest, AHandleOfAnEndedRoutineNeverStandsForALaterOne) {
    RoutineHandle first = host->StartRoutine(host->Ticking("A", 1));
    Step(2);
    ASSERT_FALSE(first.IsRunning());
    RoutineHandle second = host->StartRoutine(host->Forever(&destroyed));
    EXPECT_NE(first, second);
    host->StopRoutine(first);
    EXPECT_TRUE(second.IsRunning());
    EXPECT_FALSE(destroyed);
}

TEST_F(RoutineTest, ManyRoutinesEndingInOneFrameAllEnd) {
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < 3000; ++i) handles.push_back(host->StartRoutine(host->Ticking("", 2)));
    Step(1);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 3000u);
    Step(1);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
    for (const RoutineHandle& h : handles) EXPECT_FALSE(h.IsRunning());
}

}  // namespace
// A per-frame step the scheduler calls in the routine's place: what it does, and what it asks for.
struct Stepper {
    std::string name;
    int steps = 0;          // the step returns false on this call (counting from 1)
    bool stop = false;      // stops its own routine instead
    bool fail = false;      // throws instead
    RoutineHandle self{};
    int calls = 0;
    static bool Call(void* c) {
        auto& s = *static_cast<Stepper*>(c);
        ++s.calls;
        g_Log.push_back(s.name + std::to_string(Time::FrameCount()));
        if (s.stop) Engine::Get().Routines().Stop(s.self);
        if (s.fail) throw std::runtime_error("step failed");
        return s.calls < s.steps;
    }
};

Routine Stepping(Stepper& s) {
    co_await StepEachFrame{&Stepper::Call, &s};
    g_Log.push_back(s.name + ".end" + std::to_string(Time::FrameCount()));
}

TEST_F(RoutineTest, AStepTakesTheRoutinesTurnEachFrameUntilItReturnsFalse) {
    Stepper s{.name = "S", .steps = 2};
    host->StartRoutine(host->Ticking("A", 3));
    RoutineHandle h = host->StartRoutine(Stepping(s));
    host->StartRoutine(host->Ticking("B", 3));
    g_Log.clear();
    Step(4);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A1", "S1", "B1", "A2", "S2", "S.end2", "B2", "A.end", "B.end"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, AStepThatStopsOrThrowsEndsItsRoutineWithoutGoingOn) {
    for (const bool stop : {true, false}) {
        Stepper s{.name = "S", .steps = 10, .stop = stop, .fail = !stop};
        g_Log.clear();
        s.self = host->StartRoutine(Stepping(s));
        Step(3);
        EXPECT_EQ(g_Log, (std::vector<std::string>{"S" + std::to_string(Time::FrameCount() - 2)})) << stop;
        EXPECT_FALSE(s.self.IsRunning()) << stop;
        EXPECT_EQ(s.calls, 1) << stop;
    }
}

}  // namespace fl::test
