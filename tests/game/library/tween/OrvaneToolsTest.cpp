// The facade's transform functions: values they form, activation and deactivation, bad targets.
#include "TweenFixture.h"

namespace fl::test {
namespace {

using Tools = TweenTest;

// At 0.25 s frames a 0.5 s operation takes its first step inside the start call and its second in
// frame 1. The final write, the callback and the deactivation fall in frame 2, and frame 3 would
// reveal a second callback.
TEST_F(Tools, ScaleTo0EndsAtAThousandthCallsBackThenDeactivates) {
    Prime(0.25f);
    bool activeInCallback = false;
    int calls = 0;
    OrvaneTools::ScaleTo0(target, 0.5f, 0, true, nullptr, [&] {
        ++calls;
        activeInCallback = target->GetSceneObject()->ActiveSelf();
    });
    Step(3, 0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(activeInCallback);  // the caller's callback runs first
    EXPECT_FALSE(target->GetSceneObject()->ActiveSelf());
    // Compared exactly, not with a tolerance: the final write must store 0.001f itself and not a
    // nearly equal interpolated value.
    EXPECT_EQ(target->LocalScale().x, 0.001f);
    EXPECT_EQ(target->LocalScale().y, 0.001f);
    EXPECT_EQ(target->LocalScale().z, 0.001f);
}

// The duration equals one frame, so the step in the start call already reaches the end and the
// next frame finishes. The second object differs only in its fourth argument, which switches the
// deactivation off.
TEST_F(Tools, ScaleTo0CanKeepTheObjectActive) {
    Prime(0.25f);
    OrvaneTools::ScaleTo0(target, 0.25f);  // defaults: deactivates, no callback needed
    Transform* kept = Make("Kept")->GetTransform();
    OrvaneTools::ScaleTo0(kept, 0.25f, 0, false);
    Step(2, 0.25f);
    EXPECT_FALSE(target->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(kept->GetSceneObject()->ActiveSelf());
    ExpectVec(kept->LocalScale(), {0.001f, 0.001f, 0.001f});
}

// Deactivation comes after the scaling, so it has to cope with a target that died in between. A
// running count of 0 shows that the routine ended instead of waiting on the dead object.
TEST_F(Tools, ScaleTo0OnATargetDestroyedMeanwhileDoesNothingMore) {
    Prime(0.25f);
    OrvaneTools::ScaleTo0(target, 0.5f);
    DestroyImmediate(target->GetSceneObject());
    Step(4, 0.25f);  // no crash, no deactivation of a dead object
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

// The scale of 2 set before the call is the value to return to, so it must be read before the
// bounce first writes from 0. Activation happens in the call itself, ahead of any frame.
TEST_F(Tools, BounceFrom0ActivatesAndGrowsBackToThePreviousScale) {
    Prime(0.05f);
    target->SetLocalScale({2, 2, 2});
    target->GetSceneObject()->SetActive(false);
    OrvaneTools::BounceFrom0(target, {3, 3, 3}, 0.1f, 0.1f);
    EXPECT_TRUE(target->GetSceneObject()->ActiveSelf());
    ExpectVec(target->LocalScale(), {1.5f, 1.5f, 1.5f});  // halfway from 0 to value1
    Step(1, 0.05f);
    ExpectVec(target->LocalScale(), {3, 3, 3});
    // Two frames fall back through 2.5 to 2, and the third does the final write.
    Step(3, 0.05f);
    ExpectVec(target->LocalScale(), {2, 2, 2});
}

TEST_F(Tools, BounceMultiplyGoesOutAndBackToTheCurrentScale) {
    Prime(0.05f);
    target->SetLocalScale({2, 2, 2});
    OrvaneTools::BounceMultiply(target, 1.2f, 0.1f, 0.1f);
    Step(1, 0.05f);
    // The peak is the current scale times the multiplier: 2 * 1.2 = 2.4.
    ExpectVec(target->LocalScale(), {2.4f, 2.4f, 2.4f});
    Step(3, 0.05f);
    ExpectVec(target->LocalScale(), {2, 2, 2});

    // Five numbers: two multipliers and two durations.
    OrvaneTools::BounceMultiply(target, 1.5f, 0.5f, 0.1f, 0.1f);
    // Both multipliers apply to the scale of 2 found at the call: the peak is 2 * 1.5 = 3 and the
    // end 2 * 0.5 = 1. Applying the second to the peak would end at 1.5 instead.
    Step(1, 0.05f);
    ExpectVec(target->LocalScale(), {3, 3, 3});
    Step(3, 0.05f);
    ExpectVec(target->LocalScale(), {1, 1, 1});
}

TEST_F(Tools, BounceMultiplyWithADelayTakesItWithAnEase) {
    Prime(0.05f);
    // The trailing ease argument selects the form whose fifth number is a delay. Without it, five
    // numbers mean two multipliers and two durations, as in the test above.
    OrvaneTools::BounceMultiply(target, 2.0f, 0.1f, 0.1f, 0.1f, nullptr);
    ExpectVec(target->LocalScale(), {1, 1, 1});
    Step(2, 0.05f);
    ExpectVec(target->LocalScale(), {1.5f, 1.5f, 1.5f});
}

// The parent is scaled too, so the child's world scale differs from its local one. The peak comes
// from the local scale, 2 * 1.5 = 3; a world scale of 4 would give a peak of 6 and a first step of
// 3.
TEST_F(Tools, BounceMultiplyFrom0StartsAtZeroWithoutActivating) {
    Prime(0.05f);
    target->SetLocalScale({2, 2, 2});
    Transform* child = Make("Child")->GetTransform();
    child->SetParent(target, false);
    child->SetLocalScale({2, 2, 2});
    OrvaneTools::BounceMultiplyFrom0(child, 1.5f, 0.1f, 0.1f);
    ExpectVec(child->LocalScale(), {1.5f, 1.5f, 1.5f});  // halfway from 0 to 3
    Step(4, 0.05f);
    ExpectVec(child->LocalScale(), {2, 2, 2});

    // Unlike BounceFrom0, this form leaves an inactive object inactive.
    target->GetSceneObject()->SetActive(false);
    OrvaneTools::BounceMultiplyFrom0(target, 1.5f, 0.1f, 0.1f);
    EXPECT_FALSE(target->GetSceneObject()->ActiveSelf());
}

TEST_F(Tools, BounceWithOneValueReturnsToTheCurrentScale) {
    Prime(0.05f);
    target->SetLocalScale({2, 2, 2});
    OrvaneTools::Bounce(target, {4, 4, 4}, 0.05f, 0.05f);
    // Each phase lasts exactly one frame, so the step in the start call is already the peak.
    ExpectVec(target->LocalScale(), {4, 4, 4});
    Step(2, 0.05f);
    ExpectVec(target->LocalScale(), {2, 2, 2});
}

TEST_F(Tools, ShakingWithOneIntensityUsesItOnEveryAxis) {
    Prime(0.1f);
    Transform* other = Make("Other")->GetTransform();
    OrvaneTools::Shaking(target, {1, 0.5f, 0}, 10.0f, 2, 0.4f);
    OrvaneTools::Shaking(other, {1, 0.5f, 0}, Vector3{10, 10, 10}, 2, 0.4f);
    // Two shakes over 0.4 s begin with a half swing of 0.1 s, one frame here, so the start call
    // reaches the full angle. The axis weights scale the intensity: 10 * 1, 10 * 0.5 and 10 * 0.
    ExpectRot(target->LocalRotation(), Quaternion::Euler(10, 5, 0));
    ExpectRot(target->LocalRotation(), other->LocalRotation());
}

TEST_F(Tools, ATargetThatIsNoneStartsNothing) {
    LogCapture log;
    // Each call returns an empty handle, which converts to false, so callers can test the result.
    EXPECT_FALSE(OrvaneTools::Position(nullptr, {1, 1, 1}, 1.0f));
    EXPECT_FALSE(OrvaneTools::ScaleTo0(nullptr, 1.0f));
    EXPECT_FALSE(OrvaneTools::BounceMultiply(nullptr, 1.2f, 0.1f, 0.1f));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "OrvaneTools.Position: the target is none or destroyed; nothing is started"), 1);
    EXPECT_EQ(Engine::Get().Routines().RunningCount(), 0u);
}

// The handle outlives the last step by one frame: frame 1 reaches the end value, and frame 2
// writes it once more and ends the routine.
TEST_F(Tools, HandlesAreLiveUntilTheOperationEnds) {
    Prime(0.25f);
    RoutineHandle h = OrvaneTools::LocalEuler(target, {0, 90, 0}, 0.5f);
    EXPECT_TRUE(h.IsRunning());
    Step(2, 0.25f);
    EXPECT_FALSE(h.IsRunning());
    ExpectRot(target->LocalRotation(), Quaternion::Euler(0, 90, 0));
}

}  // namespace
}  // namespace fl::test
