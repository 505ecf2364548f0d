// Many operations on one runner: stops, destroyed targets and starts in the middle of a frame pass,
// and operations that begin stepping out of start order, each behaving as it would alone.
#include <functional>
#include <string>
#include <vector>

#include "TweenFixture.h"

namespace fl::test {
namespace {

using Crowd = TweenTest;

TEST_F(Crowd, ACallbackStoppingOperationsMidPassLeavesEachAtItsLastStep) {
    Prime(0.25f);
    Transform* early = Make("Early")->GetTransform();
    Transform* late = Make("Late")->GetTransform();
    int calls = 0;
    RoutineHandle before, after;
    before = OrvaneTools::Position(early, {10, 0, 0}, 10.0f, 0, std::nullopt, nullptr, [&] { ++calls; });
    // Ends in frame 2, in its turn: the earlier one has stepped in that frame, the later one not.
    OrvaneTools::Position(target, {1, 0, 0}, 0.5f, 0, std::nullopt, nullptr, [&] {
        CoroutineInstance::StopOne(before);
        CoroutineInstance::StopOne(after);
    });
    after = OrvaneTools::Position(late, {10, 0, 0}, 10.0f, 0, std::nullopt, nullptr, [&] { ++calls; });
    Step(2, 0.25f);
    ExpectVec(early->Position(), {0.75f, 0, 0});
    ExpectVec(late->Position(), {0.5f, 0, 0});
    Step(5, 0.25f);
    ExpectVec(early->Position(), {0.75f, 0, 0});
    ExpectVec(late->Position(), {0.5f, 0, 0});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(Crowd, TargetsDestroyedMidPassEndTheirOperationsAtTheirNextStep) {
    Prime(0.25f);
    LogCapture log;
    Transform* early = Make("Early")->GetTransform();
    Transform* late = Make("Late")->GetTransform();
    int calls = 0;
    OrvaneTools::Scale(early, {10, 10, 10}, 10.0f, 0, nullptr, [&] { ++calls; });
    OrvaneTools::Position(target, {1, 0, 0}, 0.5f, 0, std::nullopt, nullptr, [&] {
        DestroyImmediate(early->GetSceneObject());
        DestroyImmediate(late->GetSceneObject());
    });
    OrvaneTools::LocalEuler(late, {0, 0, 90}, 10.0f, 0, nullptr, [&] { ++calls; });
    Step(2, 0.25f);
    // The later one ended in that same pass, the earlier one, which had stepped, in the next.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "LocalRotation: the target was destroyed"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Scale: the target was destroyed"), 0);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 1u);
    Step(5, 0.25f);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Scale: the target was destroyed"), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(Crowd, ADelayedOperationJoinsTheSteppingOnesInItsStartOrder) {
    // Both on one target: the one started later writes last in every frame, also once the earlier
    // one's delay is over. A twin of the later one on its own target shows its values.
    Prime(0.25f);
    Transform* twin = Make("Twin")->GetTransform();
    OrvaneTools::Position(target, {0, 0, 0}, {0, 50, 0}, 2.0f, 0.5f);
    OrvaneTools::Position(target, {0, 0, 0}, {8, 0, 0}, 2.0f, 0);
    OrvaneTools::Position(twin, {0, 0, 0}, {8, 0, 0}, 2.0f, 0);
    for (int frame = 0; frame < 7; ++frame) {
        Step(1, 0.25f);
        ExpectVec(target->Position(), twin->Position());
    }
    Step(3, 0.25f);  // the later one has ended; the earlier one writes alone
    EXPECT_GT(target->Position().y, 0.0f);
}

// One operation of the crowd: what it is, and what it did frame by frame.
struct Member {
    int kind;
    float duration, delay;
    Transform* target = nullptr;
    RoutineHandle handle{};
    int doneAt = -1;  // frames after its start at which the callback ran
    std::vector<std::string> trace;
};

Tw::EaseMethod EaseOf(int i) {
    switch (i % 3) {
        case 0: return nullptr;
        case 1: return &Easing::EaseOutBack;
        default: return [](float x) { return x * x; };
    }
}

RoutineHandle StartMember(Member& m, int index, const int& frame, int start) {
    auto done = [&m, &frame, start] { m.doneAt = frame - start; };
    const Tw::MathTools::BezierCurve curve{{0, 2, 0}, {1, 2, 0}};
    switch (m.kind) {
        case 0: return OrvaneTools::Position(m.target, {3, 1, 0}, m.duration, m.delay, std::nullopt, EaseOf(index), done);
        case 1: return OrvaneTools::Position(m.target, {3, 1, 0}, m.duration, m.delay, curve, EaseOf(index), done);
        case 2: return OrvaneTools::LocalEuler(m.target, {0, 90, 0}, m.duration, m.delay, EaseOf(index), done);
        default: return OrvaneTools::Scale(m.target, {2, 3, 4}, m.duration, m.delay, EaseOf(index), done);
    }
}

std::string Snapshot(Transform* t) {
    const Vector3 p = t->LocalPosition(), s = t->LocalScale();
    const Quaternion q = t->LocalRotation();
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "|" + std::to_string(q.x) +
           "," + std::to_string(q.y) + "," + std::to_string(q.w) + "|" + std::to_string(s.x) + "," +
           std::to_string(s.z);
}

TEST_F(Crowd, ManyStartsAndStopsInOneFrameLeaveEveryOperationAsItRunsAlone) {
    constexpr int kCount = 240;
    constexpr int kFrames = 30;  // every one ends within them
    auto configure = [](int i) {
        Member m;
        m.kind = i % 4;
        m.duration = 0.3f + 0.1f * float(i % 7);
        m.delay = 0.1f * float(i % 5);
        return m;
    };
    // Alone: each in a world of its own, started between frames.
    std::vector<Member> alone;
    for (int i = 0; i < kCount; ++i) {
        Engine::Get().Reset();
        Prime(0.05f);
        Member m = configure(i);
        m.target = Make("Alone")->GetTransform();
        int frame = 0;
        StartMember(m, i, frame, 0);
        for (frame = 1; frame <= kFrames; ++frame) {
            Step(1, 0.05f);
            m.trace.push_back(Snapshot(m.target));
        }
        alone.push_back(std::move(m));
    }

    // Crowded: half started between frames, half from a callback in the middle of a pass; every
    // third stopped in the frame it started, some of them before their first step, and some more
    // stopped after frame 8, while stepping among the others.
    Engine::Get().Reset();
    Prime(0.05f);
    std::vector<Member> crowd;
    crowd.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        crowd.push_back(configure(i));
        crowd.back().target = Make("Crowd")->GetTransform();
    }
    int frame = 0;
    auto startHalf = [&](int parity) {
        for (int i = parity; i < kCount; i += 2) crowd[i].handle = StartMember(crowd[i], i, frame, frame);
        for (int i = parity; i < kCount; i += 2)
            if (i % 3 == 0) CoroutineInstance::StopOne(crowd[i].handle);
    };
    OrvaneTools::Interp([](float) {}, 0, 1, 0.0f, 0, nullptr, [&] { startHalf(1); });  // ends in frame 1
    startHalf(0);
    constexpr int kStopAfter = 8;
    auto stoppedLate = [](int i) { return i % 3 != 0 && i % 5 == 1; };
    for (frame = 1; frame <= kFrames + 1; ++frame) {
        Step(1, 0.05f);
        if (frame == kStopAfter)
            for (int i = 0; i < kCount; ++i)
                if (stoppedLate(i)) CoroutineInstance::StopOne(crowd[i].handle);
        for (int i = 0; i < kCount; ++i)
            if (int(crowd[i].trace.size()) < kFrames && (i % 2 == 0 || frame > 1))
                crowd[i].trace.push_back(Snapshot(crowd[i].target));
    }

    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE("operation " + std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_EQ(crowd[i].doneAt, -1);
            continue;
        }
        if (stoppedLate(i)) {
            // As alone up to the stop, then still. Trace entry k was taken after frame k + 1 + start.
            const int start = i % 2;
            const int last = kStopAfter - 1 - start;
            std::vector<std::string> expected(alone[i].trace.begin(), alone[i].trace.begin() + last + 1);
            expected.resize(kFrames, expected.back());
            EXPECT_EQ(crowd[i].trace, expected);
            EXPECT_EQ(crowd[i].doneAt, alone[i].doneAt <= kStopAfter - start ? alone[i].doneAt : -1);
            continue;
        }
        EXPECT_EQ(crowd[i].doneAt, alone[i].doneAt);
        EXPECT_EQ(crowd[i].trace, alone[i].trace);
    }
}

}  // namespace
}  // namespace fl::test
