// The shape every operation shares: start value, delay, per-frame steps, final write, callback,
// and the runner with its stops.
#include <cmath>
#include <vector>

#include "TweenFixture.h"

namespace fl::test {
namespace {

using Core = TweenTest;

TEST_F(Core, WithoutDelayTheFirstStepHappensInsideTheStartCall) {
    Prime(0.25f);
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f);
    ExpectVec(target->Position(), {1, 0, 0});
}

TEST_F(Core, DelayWaitsGameTimeThenJumpsFromTheCapturedStart) {
    Prime(0.25f);
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0.5f);
    ExpectVec(target->Position(), {0, 0, 0});
    target->SetPosition({0, 9, 0});  // moved by someone else during the delay
    Step(1, 0.25f);
    ExpectVec(target->Position(), {0, 9, 0});
    Step(1, 0.25f);  // 0.5 s have passed: the first step, from the start captured at the call
    ExpectVec(target->Position(), {1, 0, 0});
}

TEST_F(Core, FourStepsOfAQuarterThenTheEndValueAndTheCallbackInTheFifthFrame) {
    Prime(0.25f);
    std::vector<float> seen;
    int calls = 0;
    OrvaneTools::Position(target, {1, 0, 0}, 1.0f, 0, std::nullopt, &Easing::EaseInQuad, [&] {
        ++calls;
        seen.push_back(target->Position().x);  // the end value is written before the callback
    });
    seen.push_back(target->Position().x);
    for (int i = 0; i < 3; ++i) {
        Step(1, 0.25f);
        seen.push_back(target->Position().x);
    }
    EXPECT_EQ(calls, 0);
    Step(1, 0.25f);
    EXPECT_EQ(calls, 1);
    const std::vector<float> expected{0.0625f, 0.25f, 0.5625f, 1.0f, 1.0f};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-6f) << i;
    Step(5, 0.25f);
    EXPECT_EQ(calls, 1);
}

TEST_F(Core, StoppedGameTimeHoldsTheValueUntilTimeRunsAgain) {
    Prime(0.25f);
    int calls = 0;
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++calls; });
    Time::SetTimeScale(0);
    Step(20, 0.25f);
    ExpectVec(target->Position(), {1, 0, 0});
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(1);
    Step(4, 0.25f);
    ExpectVec(target->Position(), {4, 0, 0});
    EXPECT_EQ(calls, 1);
}

TEST_F(Core, StopOneLeavesTheLastStepAndNeverCallsBack) {
    Prime(0.25f);
    int calls = 0;
    auto h = OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++calls; });
    Transform* other = Make("Other")->GetTransform();
    int otherCalls = 0;
    OrvaneTools::Position(other, {4, 0, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++otherCalls; });
    Step(1, 0.25f);
    CoroutineInstance::StopOne(h);
    Step(10, 0.25f);
    ExpectVec(target->Position(), {2, 0, 0});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(otherCalls, 1);  // only that one stopped
}

TEST_F(Core, StopAllStopsEveryOperation) {
    Prime(0.25f);
    int calls = 0;
    Transform* other = Make("Other")->GetTransform();
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++calls; });
    OrvaneTools::Scale(other, {3, 3, 3}, 1.0f, 0.5f, nullptr, [&] { ++calls; });
    CoroutineInstance::StopAll();
    Step(10, 0.25f);
    ExpectVec(target->Position(), {1, 0, 0});
    ExpectVec(other->LocalScale(), {1, 1, 1});
    EXPECT_EQ(calls, 0);
}

TEST_F(Core, StopOneLeavesRoutinesOfOtherBehavioursAlone) {
    struct Mover : Behaviour {
        const char* TypeName() const override { return "Mover"; }
        int frames = 0;
        Routine Count() {
            for (;;) {
                ++frames;
                co_await WaitNextFrame{};
            }
        }
    };
    auto* mover = Make("Mover")->AddComponent<Mover>();
    RoutineHandle foreign = mover->StartRoutine(mover->Count());
    CoroutineInstance::StopOne(foreign);
    Step(2);
    EXPECT_TRUE(foreign.IsRunning());
    EXPECT_EQ(mover->frames, 3);
    CoroutineInstance::StopOne({});  // an empty handle does nothing
}

TEST_F(Core, StopAllWithoutARunnerCreatesTheHolderAndNothingElse) {
    EXPECT_EQ(CountObjectsNamed("Coroutine Manager"), 0);
    CoroutineInstance::StopAll();
    EXPECT_EQ(CountObjectsNamed("Coroutine Manager"), 1);
    CoroutineInstance* runner = CoroutineInstance::Instance();
    EXPECT_EQ(runner->GetSceneObject()->Name(), "Coroutine Manager");
    EXPECT_EQ(runner->GetSceneObject()->GetScene(), Engine::Get().ActiveScene());
    EXPECT_FALSE(runner->GetSceneObject()->SurvivesSceneLoads());
    CoroutineInstance::StopOne({});
    EXPECT_EQ(CountObjectsNamed("Coroutine Manager"), 1);  // one runner, however often asked
}

TEST_F(Core, ASceneUnloadEndsRunningOperationsAndTheNextOneGetsANewRunner) {
    Engine& engine = Engine::Get();
    Scene* first = engine.ActiveScene();
    Prime(0.25f);
    int oldCalls = 0;
    Transform* survivor = Make("Survivor")->GetTransform();
    SurviveSceneLoads(survivor->GetSceneObject());
    OrvaneTools::Position(survivor, {4, 0, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++oldCalls; });
    Ref<CoroutineInstance> oldRunner = CoroutineInstance::Instance();

    Scene* second = engine.CreateScene("Second");
    engine.SetActiveScene(second);
    engine.UnloadScene(first);
    Step(10, 0.25f);
    EXPECT_FALSE(oldRunner);
    EXPECT_EQ(oldCalls, 0);  // its runner went with the scene
    ExpectVec(survivor->Position(), {1, 0, 0});

    int newCalls = 0;
    OrvaneTools::Position(survivor, {0, 0, 0}, 0.5f, 0, std::nullopt, nullptr, [&] { ++newCalls; });
    CoroutineInstance* newRunner = CoroutineInstance::Instance();
    EXPECT_EQ(newRunner->GetSceneObject()->GetScene(), second);
    Step(3, 0.25f);
    EXPECT_EQ(newCalls, 1);
    ExpectVec(survivor->Position(), {0, 0, 0});
}

TEST_F(Core, TwoOperationsOnOneTargetBothRunToTheirEnds) {
    Prime(0.25f);
    int a = 0, b = 0;
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++a; });
    OrvaneTools::Position(target, {0, 8, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++b; });
    // The second captured its start after the first's first step; its write comes last and wins.
    ExpectVec(target->Position(), {0.75f, 2, 0});
    Step(4, 0.25f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    ExpectVec(target->Position(), {0, 8, 0});
}

TEST_F(Core, ADestroyedTargetEndsItsOperationWithoutFinalWriteOrCallback) {
    Prime(0.25f);
    LogCapture log;
    int calls = 0;
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, std::nullopt, nullptr, [&] { ++calls; });
    DestroyImmediate(target->GetSceneObject());
    Step(10, 0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "the target was destroyed"), 1);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

TEST_F(Core, ZeroOrNegativeDurationGoesStraightToTheEnd) {
    // A step over no time would divide by zero (and a negative one would never end).
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(duration);
        Prime(0.25f);
        target->SetPosition({});
        int calls = 0;
        OrvaneTools::Position(target, {4, 0, 0}, duration, 0, std::nullopt, &Easing::EaseOutQuad, [&] { ++calls; });
        ExpectVec(target->Position(), {4, 0, 0});
        EXPECT_EQ(calls, 0);
        Step(1, 0.25f);
        EXPECT_EQ(calls, 1);
        ExpectVec(target->Position(), {4, 0, 0});
    }
    // Also with game time stopped, where 0 / 0 would be NaN.
    Time::SetTimeScale(0);
    int calls = 0;
    OrvaneTools::Scale(target, {2, 2, 2}, 0.0f, 0, nullptr, [&] { ++calls; });
    Step(1, 0.25f);
    EXPECT_EQ(calls, 1);
    ExpectVec(target->LocalScale(), {2, 2, 2});
}

TEST_F(Core, TheLastStepEasesAtMostTheEndFraction) {
    // 0.3 s at 0.25 s frames: the second step's fraction is 1.67; out-quad there would be 0.56 and
    // pull the target back towards the start for a frame.
    Prime(0.25f);
    OrvaneTools::Position(target, {1, 0, 0}, 0.3f, 0, std::nullopt, &Easing::EaseOutQuad);
    Step(1, 0.25f);
    ExpectVec(target->Position(), {1, 0, 0});
}

TEST_F(Core, AnEaseWithoutAFiniteValueSkipsItsStepsAndIsReportedOnce) {
    Prime(0.25f);
    LogCapture log;
    int calls = 0;
    OrvaneTools::Position(
        target, {4, 0, 0}, 1.0f, 0, std::nullopt, [](float x) { return x < 0.6f ? std::nanf("") : x; },
        [&] { ++calls; });
    Step(1, 0.25f);
    ExpectVec(target->Position(), {0, 0, 0});
    Step(1, 0.25f);
    ExpectVec(target->Position(), {3, 0, 0});
    Step(2, 0.25f);
    EXPECT_EQ(calls, 1);
    ExpectVec(target->Position(), {4, 0, 0});
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Position: the ease gave NaN"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "not finite"), 0);  // nothing NaN reached the transform
}

TEST_F(Core, CallersCanStartAnOperationOfTheirOwn) {
    Prime(0.25f);
    // Not owned by a shared_ptr: its routine runs on a copy made when Execute is called.
    RoutineHandle h;
    {
        TwA::Scale local(target, {5, 5, 5}, 1.0f, 0.0f);
        h = CoroutineInstance::Instance()->StartRoutine(local.Execute());
    }  // the routine outlives the object it came from
    ExpectVec(target->LocalScale(), {2, 2, 2});
    Step(4, 0.25f);
    EXPECT_FALSE(h.IsRunning());
    ExpectVec(target->LocalScale(), {5, 5, 5});

    // Each Execute gives a fresh routine from t = 0.
    auto shared = std::make_shared<TwA::Scale>(target, Vector3{1, 1, 1}, 1.0f, 0.0f);
    CoroutineInstance::Instance()->StartRoutine(shared->Execute());
    ExpectVec(target->LocalScale(), {4, 4, 4});
    CoroutineInstance::StopAll();
    CoroutineInstance::Instance()->StartRoutine(shared->Execute());
    ExpectVec(target->LocalScale(), {4, 4, 4});
}

TEST_F(Core, ACallbackMayStartTheNextOperation) {
    Prime(0.25f);
    int done = 0;
    OrvaneTools::Position(target, {1, 0, 0}, 0.5f, 0, std::nullopt, nullptr, [&] {
        OrvaneTools::Position(target, {1, 1, 0}, 0.5f, 0, std::nullopt, nullptr, [&] { ++done; });
    });
    Step(2, 0.25f);  // end of the first, and the second's first step in the same frame
    ExpectVec(target->Position(), {1, 0.5f, 0});
    Step(2, 0.25f);
    EXPECT_EQ(done, 1);
    ExpectVec(target->Position(), {1, 1, 0});
}

}  // namespace
}  // namespace fl::test
