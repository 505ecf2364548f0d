/*
 * Checks tweens by starting them on transforms, running engine frames of a chosen length and
 * comparing the positions or rotations that result. A tween started by a test does nothing until
 * the tween pass of the next frame, so easing and callbacks can still be chained onto the returned
 * handle. Expected values between the ends are worked out by hand and compared with a tolerance,
 * while end values are mostly compared exactly, because a finished tween must land on its target.
 * The remaining tests cover stopping, destroyed targets, callbacks, wrong arguments and handles
 * that outlive their tween.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/EngineTest.h"
#include "support/Near.h"

namespace fl {
namespace {

class TweenTest : public test::EngineTest {
protected:
    Transform* MakeAt(const Vector3& p, const std::string& name = "Tweened") {
        Transform* t = Make(name)->GetTransform();
        t->SetPosition(p);
        return t;
    }
};

// Sets the tolerance used in this file. The inner call is qualified because the plain name would
// find this wrapper again and recurse.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) { fl::test::ExpectNear(a, b, eps); }

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndDefaultIsOutQuad) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad}) {
        // Exact comparison on purpose: an ease that ended at 0.9999 would leave a tween short of
        // its target.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);  // clamped
    }
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    // Halfway in time OutQuad has covered three quarters, 1 - 0.5 * 0.5. InOutQuad is symmetric:
    // 0.125 at a quarter of the time mirrors 1 - 0.125 = 0.875 at three quarters.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.75f), 0.875f);
}

TEST_F(TweenTest, MoveStepsOncePerFrameAndLandsExactlyThenCompletes) {
    Transform* t = MakeAt({0, 0, 0});
    int completed = 0;
    TweenHandle h = Tween::Move(t, {4, 0, 8}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    EXPECT_TRUE(h.IsActive());
    EXPECT_FLOAT_EQ(h.Duration(), 1.0f);
    ExpectNear(t->Position(), {0, 0, 0});  // nothing moves before the tween pass

    Step(1, 0.25f);
    // A quarter of the way to (4, 0, 8) after a quarter of the second.
    ExpectNear(t->Position(), {1, 0, 2});
    Step(2, 0.25f);
    ExpectNear(t->Position(), {3, 0, 6});
    EXPECT_EQ(completed, 0);
    Step(1, 0.25f);
    EXPECT_EQ(t->Position(), Vector3(4, 0, 8));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
    // More frames after the end must not call the callback again.
    Step(3, 0.25f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Transform* t = MakeAt({0, 0, 0});
    Tween::Move(t, {10, 0, 0}, 1.0f);
    Step(2, 0.25f);
    // Two frames reach time 0.5, where OutQuad gives 0.75, so 7.5 of 10. Linear would give 5.
    ExpectNear(t->Position(), {7.5f, 0, 0});
}

TEST_F(TweenTest, LastStepIsNotSnappedToAGrid) {
    Transform* t = MakeAt({0.1f, 0.2f, 0.3f});
    Tween::Move(t, {1.37f, 2.71f, -0.43f}, 0.1f).SetEase(Ease::Linear);
    Step(1, 0.05f);
    // The midpoint of start and target, for example (0.1 + 1.37) / 2 = 0.735 for x.
    ExpectNear(t->Position(), {0.735f, 1.455f, -0.065f});
    Step(1, 0.05f);
    EXPECT_EQ(t->Position(), Vector3(1.37f, 2.71f, -0.43f));
}

// Tweens follow game time, which the engine caps at Time::MaximumDeltaTime() per frame (1/3 s by
// default); the other tests keep their frames below that cap.
TEST_F(TweenTest, LongFrameAdvancesByTheCappedGameTime) {
    Transform* t = MakeAt({0, 0, 0});
    Tween::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Step(1, 0.5f);
    // About 3.33 and not 5: the frame asks for 0.5 s but game time moves on by a third of a
    // second.
    ExpectNear(t->Position(), {10 * Time::MaximumDeltaTime(), 0, 0});
}

TEST_F(TweenTest, TimeScaleSlowsTweens) {
    Transform* t = MakeAt({0, 0, 0});
    Tween::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Time::SetTimeScale(0.5f);
    Step(1, 0.2f);
    // The scale is global, so it is put back before the check. The frame counted as 0.2 * 0.5 =
    // 0.1 s, which is 1 of the 10 units.
    Time::SetTimeScale(1);
    ExpectNear(t->Position(), {1, 0, 0});
}

// Speed-based durations: distance / speed for moves, angle / speed for turns.
TEST_F(TweenTest, SpeedGivesDurationFromDistanceOrAngle) {
    // Each start function is a lambda without captures and gets a fresh transform at the origin.
    // LocalMove to (3, 4, 0) covers a distance of 5, so speed 10 takes 0.5 s. A target already
    // reached gives duration 0 and is not an error.
    struct Case {
        const char* name;
        TweenHandle (*start)(Transform*);
        float expected;
    };
    const Case cases[] = {
        {"Move 10 at 5", [](Transform* t) { return Tween::Move(t, {10, 0, 0}, TweenTiming::Speed(5)); }, 2.0f},
        {"MoveY 3 at 2", [](Transform* t) { return Tween::MoveY(t, -3, TweenTiming::Speed(2)); }, 1.5f},
        {"LocalMove 5 at 10", [](Transform* t) { return Tween::LocalMove(t, {3, 4, 0}, TweenTiming::Speed(10)); }, 0.5f},
        {"Rotate 90 at 45",
         [](Transform* t) { return Tween::Rotate(t, Quaternion::Euler(0, 90, 0), TweenTiming::Speed(45)); }, 2.0f},
        {"LocalRotate 180 at 90",
         [](Transform* t) { return Tween::LocalRotate(t, {0, 180, 0}, TweenTiming::Speed(90)); }, 2.0f},
        {"already there", [](Transform* t) { return Tween::Move(t, {0, 0, 0}, TweenTiming::Speed(1)); }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* t = MakeAt({0, 0, 0});
        TweenHandle h = c.start(t);
        EXPECT_NEAR(h.Duration(), c.expected, 1e-3f);
        // Stops the tween so that it does not carry over into the next case.
        Tween::Kill(t);
    }
}

TEST_F(TweenTest, SpeedBasedMoveCoversDistanceAtThatSpeed) {
    Transform* t = MakeAt({0, 1, 0});
    Tween::Move(t, {0, 1, 10}, TweenTiming::Speed(4)).SetEase(Ease::Linear);
    // 10 units at speed 4 take 2.5 s, exactly ten frames of 0.25 s. The second move below stops
    // looking after 1 s and finds 4 units covered.
    Step(10, 0.25f);
    ExpectNear(t->Position(), {0, 1, 10});
    Step(0);
    Transform* u = MakeAt({0, 1, 0});
    Tween::Move(u, {0, 1, 10}, TweenTiming::Speed(4)).SetEase(Ease::Linear);
    Step(4, 0.25f);
    ExpectNear(u->Position(), {0, 1, 4});
}

TEST_F(TweenTest, MoveYChangesOnlyTheHeight) {
    Transform* t = MakeAt({1, 10, 2});
    Tween::MoveY(t, 2, 1.0f).SetEase(Ease::Linear);
    Step(2, 0.25f);
    // The tween may write only y. If it stored the whole start position, x and z would jump back
    // to 1 and 2 in the next step.
    t->SetPosition({5, t->Position().y, 7});  // other movement meanwhile
    Step(2, 0.25f);
    EXPECT_EQ(t->Position(), Vector3(5, 2, 7));
}

TEST_F(TweenTest, LocalMoveFollowsTheParent) {
    Transform* parent = MakeAt({100, 0, 0}, "Parent");
    Transform* child = Make("Child")->GetTransform();
    child->SetParent(parent, false);
    Tween::LocalMove(child, {0, 0, 2}, 1.0f).SetEase(Ease::Linear);
    Step(2, 0.25f);
    // Moving the parent halfway must not disturb the tween, which works in the parent's space: the
    // child ends at local z 2, so at x 200 in the world.
    parent->SetPosition({200, 0, 0});
    Step(2, 0.25f);
    EXPECT_EQ(child->LocalPosition(), Vector3(0, 0, 2));
    ExpectNear(child->Position(), {200, 0, 2});
}

TEST_F(TweenTest, RotationsTakeTheShorterWayAndLandExactly) {
    Transform* t = MakeAt({0, 0, 0});
    t->SetRotation(Quaternion::Euler(0, 350, 0));
    // From 350 to 10 degrees the short way is 20 degrees through 0, so the halfway point is the
    // identity. The long way would pass 180.
    Tween::Rotate(t, Quaternion::Euler(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    Step(2, 0.25f);
    EXPECT_NEAR(Quaternion::Angle(t->Rotation(), Quaternion::Identity()), 0.0f, 0.05f);
    Step(2, 0.25f);
    EXPECT_NEAR(Quaternion::Angle(t->Rotation(), Quaternion::Euler(0, 10, 0)), 0.0f, 1e-3f);

    Transform* parent = MakeAt({0, 0, 0}, "Parent");
    parent->SetRotation(Quaternion::Euler(0, 45, 0));
    Transform* child = Make("Child")->GetTransform();
    child->SetParent(parent, false);
    // The parent is turned by 45 degrees, so a tween that set the world rotation would leave a
    // different local one.
    Tween::LocalRotate(child, {30, 0, 0}, 0.2f);
    Step(1, 0.2f);
    EXPECT_EQ(child->LocalRotation(), Quaternion::Euler(30, 0, 0));
}

TEST_F(TweenTest, KillStopsEveryTweenOfTheTransformWithoutCompleting) {
    Transform* a = MakeAt({0, 0, 0}, "A");
    Transform* b = MakeAt({0, 0, 0}, "B");
    int completedA = 0, completedB = 0;
    Tween::Move(a, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    Tween::LocalRotate(a, {0, 90, 0}, 1.0f).OnComplete([&] { ++completedA; });
    Tween::Move(b, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completedB; });
    Step(2, 0.25f);
    EXPECT_EQ(Tween::CountOf(a), 2);
    // Kill returns how many tweens it stopped: the move and the turn of a, then none on the second
    // call.
    EXPECT_EQ(Tween::Kill(a), 2);
    EXPECT_EQ(Tween::Kill(a), 0);
    EXPECT_EQ(Tween::CountOf(a), 0);
    Step(4, 0.25f);
    ExpectNear(a->Position(), {5, 0, 0});  // stays where it was stopped
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(b->Position(), Vector3(10, 0, 0));
    EXPECT_EQ(completedB, 1);
}

TEST_F(TweenTest, KillFromACompletionCallbackStopsOthersInTheSamePass) {
    Transform* a = MakeAt({0, 0, 0}, "A");
    Transform* b = MakeAt({0, 0, 0}, "B");
    // This tween was started first and finishes first in the pass, so its callback stops the other
    // before that one has taken a single step.
    Tween::Move(a, {1, 0, 0}, 0.1f).OnComplete([&] { Tween::Kill(b); });
    Tween::Move(b, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Step(1, 0.1f);
    EXPECT_EQ(b->Position(), Vector3(0, 0, 0));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, TweenOfADestroyedTransformEndsSilently) {
    SceneObject* o = Make("Doomed");
    int completed = 0;
    TweenHandle h = Tween::Move(o->GetTransform(), {1, 0, 0}, 0.1f).OnComplete([&] { ++completed; });
    // One frame would have been enough to finish this tween. With its target gone it must end
    // without touching it and without reporting completion.
    DestroyImmediate(o);
    Step(3, 0.1f);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, TweenStartedByACallbackTakesItsFirstStepInTheNextPass) {
    Transform* t = MakeAt({0, 0, 0});
    Tween::Move(t, {1, 0, 0}, 0.1f).OnComplete([t] { Tween::Move(t, {1, 0, 1}, 0.2f).SetEase(Ease::Linear); });
    Step(1, 0.1f);
    EXPECT_EQ(t->Position(), Vector3(1, 0, 0));
    // The new tween has run for 0.1 of its 0.2 s, so z is at 0.5. A step already taken in the pass
    // of the callback would have put it at 1 by now.
    Step(1, 0.1f);
    ExpectNear(t->Position(), {1, 0, 0.5f});
}

TEST_F(TweenTest, ZeroDurationLandsInTheNextPass) {
    Transform* t = MakeAt({0, 0, 0});
    bool completed = false;
    Tween::MoveY(t, 3, 0.0f).OnComplete([&] { completed = true; });
    // Even with no time to run, the callback does not fire inside the call that starts the tween,
    // so it can still be attached afterwards.
    EXPECT_FALSE(completed);
    Step(1, 0.02f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(t->Position().y, 3.0f);
}

TEST_F(TweenTest, MisuseLogsAnErrorAndStartsNothing) {
    LogCapture log;
    Transform* t = MakeAt({0, 0, 0});
    // A missing target, a negative duration, a speed of zero and a duration that is not a number
    // each log one error and return an inactive handle.
    EXPECT_FALSE(Tween::Move(nullptr, {1, 0, 0}, 1.0f).IsActive());
    EXPECT_FALSE(Tween::Move(t, {1, 0, 0}, -1.0f).IsActive());
    EXPECT_FALSE(Tween::Move(t, {1, 0, 0}, TweenTiming::Speed(0)).IsActive());
    EXPECT_FALSE(Tween::Rotate(t, Quaternion::Identity(), std::nanf("")).IsActive());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
    EXPECT_EQ(log.Count(LogLevel::Error, "Tween::Move: no target transform"), 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);

    // Targets that are not numbers would poison the transform.
    log.Clear();
    const float nan = std::nanf("");
    EXPECT_FALSE(Tween::Move(t, {nan, 0, 0}, 1.0f).IsActive());
    EXPECT_FALSE(Tween::MoveY(t, std::numeric_limits<float>::infinity(), 1.0f).IsActive());
    EXPECT_FALSE(Tween::LocalRotate(t, {0, nan, 0}, 1.0f).IsActive());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "is not a finite number"), 3);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_EQ(t->Position(), Vector3(0, 0, 0));

    // A handle that never had a tween accepts the same calls and ignores them, so code can chain
    // onto a failed start without checking it first.
    TweenHandle none;
    none.Kill();
    EXPECT_FALSE(none.SetEase(Ease::Linear).OnComplete([] {}).IsActive());
}

TEST_F(TweenTest, StaleHandleDoesNotReachATweenThatReusedItsSlot) {
    Transform* t = MakeAt({0, 0, 0});
    TweenHandle first = Tween::Move(t, {1, 0, 0}, 0.1f);
    Step(1, 0.1f);
    EXPECT_FALSE(first.IsActive());
    TweenHandle second = Tween::Move(t, {2, 0, 0}, 1.0f);
    // The finished tween's place may now belong to the second one, so the old handle must
    // recognize that its own tween is over.
    first.Kill();
    EXPECT_TRUE(second.IsActive());
}

TEST_F(TweenTest, ResetDropsEveryTween) {
    Transform* t = MakeAt({0, 0, 0});
    Tween::Move(t, {1, 0, 0}, 1.0f);
    // An engine reset must also drop tweens that are still running, or they would go on into the
    // next scene or test.
    Engine::Get().Reset();
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
}  // namespace fl
