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

// The packed form: the scheduler steps its own copy of the state and hands it back at the end.
struct Counted {
    char name;
    int calls;
    int limit;
    const RoutineHandle* stop = nullptr;  // stopped from inside the step on its second call
    bool stopAll = false;   // on its second call, stops every routine there is
    static bool Call(void* c) {
        auto& s = *static_cast<Counted*>(c);
        ++s.calls;
        g_Log.push_back(std::string(1, s.name) + std::to_string(Time::FrameCount()));
        if (s.calls == 2 && s.stop) Engine::Get().Routines().Stop(*s.stop);
        if (s.calls == 2 && s.stopAll) Engine::Get().Routines().StopEverything();
        return s.calls < s.limit;
    }
};

// Waits `frames` frames, then takes two stepping phases of `limit` calls each.
Routine PackedPhases(Counted state, int frames, bool* destroyed) {
    Guard g{destroyed};
    for (int i = 0; i < frames; ++i) co_await WaitNextFrame{};
    for (int phase = 0; phase < 2; ++phase) {
        state.calls = 0;
        co_await StepEachFrame::Packed(&Counted::Call, state);
        // The copy came back: this frame's state saw every call.
        g_Log.push_back(std::string(1, state.name) + ".phase" + std::to_string(state.calls));
    }
}

// Starts a stepping routine from its frame update, before that frame's routine pass.
class TickStarter : public Behaviour {
    FL_OBJECT(TickStarter, Behaviour)
public:
    bool started = false;
    bool destroyed = false;
    void Tick() override {
        if (started) return;
        started = true;
        g_Log.push_back("tick" + std::to_string(Time::FrameCount()));
        StartRoutine(PackedPhases(Counted{'T', 0, 100}, 0, &destroyed));
    }
};
FL_REGISTER(TickStarter)

TEST_F(RoutineTest, AStepBegunBeforeTheFramePassFirstStepsInTheNextFrame) {
    Make("starter")->AddComponent<TickStarter>();
    g_Log.clear();
    Step(3);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"tick1", "T2", "T3"}));
}

TEST_F(RoutineTest, APackedStepRunsOnItsOwnCopyAndHandsItBackInItsTurn) {
    bool d1 = false, d2 = false;
    host->StartRoutine(PackedPhases(Counted{'P', 0, 2}, 0, &d1));
    host->StartRoutine(host->Ticking("A", 3));
    host->StartRoutine(PackedPhases(Counted{'Q', 0, 1}, 0, &d2));
    g_Log.clear();
    Step(4);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"P1", "A1", "Q1", "Q.phase1", "P2", "P.phase2", "A2", "Q2",
                                               "Q.phase1", "P3", "A.end", "P4", "P.phase2"}));
    EXPECT_TRUE(d1 && d2);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StepsThatBeginLateOrAreStoppedMidPassKeepStartOrder) {
    // K and L start first but begin stepping later; K then steps before the others. On its second
    // call M stops N, later in the same pass, which then does not step; O stops L, whose step was
    // begun earlier in that pass and has not run yet.
    bool dk = false, dl = false, dm = false, dn = false, dO = false;
    host->StartRoutine(PackedPhases(Counted{'K', 0, 100}, 1, &dk));
    RoutineHandle l = host->StartRoutine(PackedPhases(Counted{'L', 0, 100}, 2, &dl));
    RoutineHandle n;
    Counted m{'M', 0, 100}, o{'O', 0, 100};
    m.stop = &n;
    o.stop = &l;
    host->StartRoutine(PackedPhases(m, 0, &dm));
    n = host->StartRoutine(PackedPhases(Counted{'N', 0, 100}, 0, &dn));
    host->StartRoutine(PackedPhases(o, 0, &dO));
    g_Log.clear();
    Step(3);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"M1", "N1", "O1", "K2", "M2", "O2", "K3", "M3", "O3"}));
    EXPECT_FALSE(n.IsRunning());
    EXPECT_FALSE(l.IsRunning());
    EXPECT_TRUE(dn && dl);
    EXPECT_FALSE(dk || dm || dO);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 3u);
    host->StopAllRoutines();  // their guards point at this test's locals
}

TEST_F(RoutineTest, StoppingEveryRoutineFromInsideAStepEndsThemAllOnce) {
    bool d1 = false, d2 = false, d3 = false;
    host->StartRoutine(PackedPhases(Counted{'A', 0, 100}, 0, &d1));
    Counted b{'B', 0, 100};
    b.stopAll = true;
    host->StartRoutine(PackedPhases(b, 0, &d2));
    host->StartRoutine(PackedPhases(Counted{'C', 0, 100}, 0, &d3));
    host->StartRoutine(host->Forever(&destroyed));
    g_Log.clear();
    Step(3);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A1", "B1", "C1", "A2", "B2"}));
    EXPECT_TRUE(d1 && d2 && d3 && destroyed);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ManyStepsStartedAndStoppedInOneFrameLeaveTheRestInOrder) {
    // Enough that ended entries are swept from the middle while new ones join behind them.
    std::vector<RoutineHandle> handles;
    bool sink = false;
    for (int i = 0; i < 300; ++i)
        handles.push_back(host->StartRoutine(PackedPhases(Counted{char('a' + i % 26), 0, 1000}, i % 3, &sink)));
    for (int i = 0; i < 300; i += 2) host->StopRoutine(handles[i]);
    Step(3);
    for (int i = 0; i < 300; i += 4) host->StopRoutine(handles[i + 1]);
    for (int i = 0; i < 50; ++i) handles.push_back(host->StartRoutine(PackedPhases(Counted{'z', 0, 1000}, 1, &sink)));
    g_Log.clear();
    Step(2);
    // Each frame: the survivors (odd ones not stopped again), then the 50 new ones, in start order.
    std::vector<std::string> expected;
    for (int frame = 0; frame < 2; ++frame) {
        const std::string f = std::to_string(Time::FrameCount() - 1 + frame);
        for (int i = 3; i < 300; i += 4) expected.push_back(std::string(1, char('a' + i % 26)) + f);
        if (frame == 1)
            for (int i = 0; i < 50; ++i) expected.push_back("z" + f);
    }
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 75u + 50u);
    host->StopAllRoutines();  // their guards point at this test's locals
}

}  // namespace fl::test
