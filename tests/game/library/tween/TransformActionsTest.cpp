// Positions straight and along a curve, rotations, scales, bounces and shakes.
#include <vector>

#include "TweenFixture.h"

namespace fl::test {
namespace {

using Actions = TweenTest;
using Tw::MathTools::BezierCurve;

// Despite the function's name the curve is cubic: the outer points are its ends and the inner two
// only pull on it. At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, so x = 3/8 + 9/8 + 4/8 = 2 and y
// = 6/8 + 6/8 = 1.5.
TEST(BezierCurveMath, CubicThroughFourPointsAndBeyond) {
    const Vector3 a{0, 0, 0}, b{1, 2, 0}, c{3, 2, 0}, d{4, 0, 0};
    ExpectVec(BezierCurve::QuadraticBezierCurves(a, b, c, d, 0.0f), a);
    ExpectVec(BezierCurve::QuadraticBezierCurves(a, b, c, d, 1.0f), d);
    ExpectVec(BezierCurve::QuadraticBezierCurves(a, b, c, d, 0.5f), {2, 1.5f, 0});
    // Extrapolates outside 0..1: (1 - t)^3 a + 3 (1 - t)^2 t b + 3 (1 - t) t^2 c + t^3 d at t = 1.2.
    const Vector3 at = BezierCurve::QuadraticBezierCurves(a, b, c, d, 1.2f);
    // With 1 - t = -0.2 the weights of b, c and d are 0.144, -0.864 and 1.728, so x = 0.144 -
    // 2.592 + 6.912 = 4.464. Overshooting eases rely on this range.
    ExpectVec(at, {4.464f, -1.44f, 0}, 1e-4f);
    // A BezierCurve holds just the two inner points; the operation supplies the ends from its
    // start and end values.
    BezierCurve curve({1, 2, 0}, {3, 2, 0});
    ExpectVec(curve.p0(), {1, 2, 0});
    ExpectVec(curve.p1(), {3, 2, 0});
}

TEST_F(Actions, PositionAlongACurvePassesTheCurvePoint) {
    Prime(0.25f);
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, BezierCurve({1, 2, 0}, {3, 2, 0}));
    Step(1, 0.25f);  // e = 0.5
    // A straight path would be at y = 0 here, so the height of 1.5 proves that the curve is used.
    ExpectVec(target->Position(), {2, 1.5f, 0});
    Step(3, 0.25f);
    ExpectVec(target->Position(), {4, 0, 0});
}

TEST_F(Actions, CurveOffsetsAreRelativeToTheStart) {
    Prime(0.25f);
    target->SetPosition({10, 0, 0});
    OrvaneTools::Position(target, {14, 0, 0}, 1.0f, 0, BezierCurve({1, 2, 0}, {3, 2, 0}));
    Step(1, 0.25f);
    // The inner points become (11, 2, 0) and (13, 2, 0) once the start is added, which gives x =
    // 12. Taken as world points they would pull x down to 4.5.
    ExpectVec(target->Position(), {12, 1.5f, 0});
}

TEST_F(Actions, OutBackOvershootsAlongTheCurveButNotOnTheStraightPath) {
    Prime(0.05f);
    Transform* straight = Make("Straight")->GetTransform();
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, BezierCurve({1, 0, 0}, {3, 0, 0}), &Easing::EaseOutBack);
    OrvaneTools::Position(straight, {4, 0, 0}, 1.0f, 0, std::nullopt, &Easing::EaseOutBack);
    float curveMax = 0, straightMax = 0;
    // Reading before each Step includes the value written inside the start call.
    for (int i = 0; i < 21; ++i) {
        curveMax = std::max(curveMax, target->Position().x);
        straightMax = std::max(straightMax, straight->Position().x);
        Step(1, 0.05f);
    }
    // With inner points at 1 and 3 the curve is x = 3e + 3e^2 - 2e^3, which gives about 4.27 at e
    // = 1.1. The straight path limits the fraction to 1 and so stops at 4.
    EXPECT_GT(curveMax, 4.2f);  // out-back peaks near 1.1 of the way
    EXPECT_FLOAT_EQ(straightMax, 4.0f);
    ExpectVec(target->Position(), {4, 0, 0});
}

TEST_F(Actions, InBackOnTheStraightPathNeverGoesBehindTheStart) {
    Prime(0.05f);
    float minX = 0;
    OrvaneTools::Position(target, {4, 0, 0}, 1.0f, 0, std::nullopt, &Easing::EaseInBack);
    for (int i = 0; i < 21; ++i) {
        minX = std::min(minX, target->Position().x);
        Step(1, 0.05f);
    }
    // In-back starts with negative fractions, which the straight path holds at 0. The comparison
    // is exact because even a slight dip below the start would be a failure.
    EXPECT_EQ(minX, 0.0f);
    ExpectVec(target->Position(), {4, 0, 0});
}

TEST_F(Actions, LocalPositionWithACurveAndInBackFirstGoesBehindTheStart) {
    Prime(0.05f);
    std::vector<float> xs;
    OrvaneTools::LocalPosition(target, {4, 0, 0}, 1.0f, 0, BezierCurve({1, 0, 0}, {3, 0, 0}), &Easing::EaseInBack);
    for (int i = 0; i < 21; ++i) {
        xs.push_back(target->LocalPosition().x);
        Step(1, 0.05f);
    }
    // The curve is followed below 0: at e = -0.1, x is about -0.27. LocalPosition limits only the
    // upper side, unlike Position, whose curve may also pass the end.
    EXPECT_LT(*std::min_element(xs.begin(), xs.end()), -0.1f);
    EXPECT_LE(*std::max_element(xs.begin(), xs.end()), 4.0f);
    ExpectVec(target->LocalPosition(), {4, 0, 0});
}

// Out-elastic swings above 1 several times, so this checks the upper limit repeatedly; the small
// margin allows for rounding in the curve sum.
TEST_F(Actions, LocalPositionWithACurveNeverPassesTheEnd) {
    Prime(0.05f);
    float maxX = 0;
    OrvaneTools::LocalPosition(target, {4, 0, 0}, 1.0f, 0, BezierCurve({1, 0, 0}, {3, 0, 0}), &Easing::EaseOutElastic);
    for (int i = 0; i < 21; ++i) {
        maxX = std::max(maxX, target->LocalPosition().x);
        Step(1, 0.05f);
    }
    EXPECT_LE(maxX, 4.0f + 1e-5f);
}

TEST_F(Actions, AddFormsEndRelativeToTheStart) {
    Prime(0.25f);
    Transform* parent = Make("Parent")->GetTransform();
    // The parent's offset separates the two spaces: the local form must ignore the 5, and the
    // world form must keep it.
    parent->SetPosition({0, 0, 5});
    target->SetParent(parent, false);
    target->SetLocalPosition({2, 0, 0});
    OrvaneTools::LocalPositionAdd(target, {0, 1, 0}, 0.5f);
    // Two frames finish the operation and the third is spare. It has to be over before PositionAdd
    // starts, or both would write the same position.
    Step(3, 0.25f);
    ExpectVec(target->LocalPosition(), {2, 1, 0});

    OrvaneTools::PositionAdd(target, {1, 0, 0}, 0.5f);
    Step(3, 0.25f);
    ExpectVec(target->Position(), {3, 1, 5});
}

TEST_F(Actions, ExplicitStartValuesReplaceTheCapturedOnes) {
    Prime(0.25f);
    target->SetPosition({9, 9, 9});
    OrvaneTools::Position(target, Vector3{0, 0, 0}, Vector3{4, 0, 0}, 1.0f);
    // A quarter of the way from 0 to 4. From the captured 9 the first step would give 7.75.
    ExpectVec(target->Position(), {1, 0, 0});
    OrvaneTools::Scale(target, Vector3{0, 0, 0}, Vector3{4, 4, 4}, 1.0f);
    ExpectVec(target->LocalScale(), {1, 1, 1});
}

TEST_F(Actions, LocalEulerAddTurnsAfterTheStartAboutTheParentAxes) {
    Prime(0.25f);
    const Quaternion start = Quaternion::Euler(30, 0, 0);
    target->SetLocalRotation(start);
    OrvaneTools::LocalEulerAdd(target, {0, 90, 0}, 1.0f);
    Step(4, 0.25f);
    // The added turn stands on the left of the product, which applies it in the parent's space; on
    // the right it would turn about the target's own axes.
    const Quaternion expected = Quaternion::AngleAxis(90, Vector3::Up()) * start;
    ExpectRot(target->LocalRotation(), expected);
    // The parent's y axis, not the target's own tilted one.
    EXPECT_GT(Quaternion::Angle(expected, start * Quaternion::AngleAxis(90, Vector3::Up())), 1.0f);
}

TEST_F(Actions, RotationsInterpolateAndEndExactly) {
    Prime(0.25f);
    Transform* parent = Make("Parent")->GetTransform();
    parent->SetRotation(Quaternion::Euler(0, 45, 0));
    target->SetParent(parent, false);
    OrvaneTools::Euler(target, {0, 135, 0}, 1.0f);  // world: from 45 to 135
    // The expected value uses Lerp and not the angle 67.5, since a normalised lerp does not turn
    // at constant speed.
    ExpectRot(target->Rotation(), Quaternion::Lerp(Quaternion::Euler(0, 45, 0), Quaternion::Euler(0, 135, 0), 0.25f));
    Step(4, 0.25f);
    ExpectRot(target->Rotation(), Quaternion::Euler(0, 135, 0));
    // The world end of 135 less the parent's 45 leaves 90 as the local angle.
    ExpectRot(target->LocalRotation(), Quaternion::Euler(0, 90, 0));

    OrvaneTools::LocalEuler(target, {0, 0, 0}, {0, 0, 60}, 0.5f, 0, &Easing::EaseInOutBack);
    Step(3, 0.25f);
    ExpectRot(target->LocalRotation(), Quaternion::Euler(0, 0, 60));

    // Taken only after the previous operation has ended, since it stands for the start that
    // EulerAdd captures. The added turn goes on the left again, here about the world axes.
    const Quaternion before = Quaternion::Euler(target->EulerAngles());
    OrvaneTools::EulerAdd(target, {0, 0, 10}, 0.5f);
    Step(3, 0.25f);
    ExpectRot(target->Rotation(), Quaternion::Euler(0, 0, 10) * before);
}

TEST_F(Actions, ScaleLimitsTheEaseAndEndsOnItsValue) {
    Prime(0.1f);
    float maxX = 0;
    OrvaneTools::Scale(target, {2, 2, 2}, 0.5f, 0, &Easing::EaseOutBack);
    for (int i = 0; i < 7; ++i) {
        maxX = std::max(maxX, target->LocalScale().x);
        Step(1, 0.1f);
    }
    // Out-back passes 1, but the scale holds the fraction at 1, so 2 is never exceeded.
    EXPECT_FLOAT_EQ(maxX, 2.0f);
    ExpectVec(target->LocalScale(), {2, 2, 2});
    OrvaneTools::ScaleMultiply(target, 1.5f, 0.2f);
    Step(3, 0.1f);
    ExpectVec(target->LocalScale(), {3, 3, 3});
}

TEST_F(Actions, BounceRisesThenFallsBackExactly) {
    Prime(0.05f);
    int calls = 0;
    std::vector<float> xs;
    OrvaneTools::Bounce(target, {1.2f, 1.2f, 1.2f}, {1, 1, 1}, 0.1f, 0.2f, 0, nullptr, [&] { ++calls; });
    // The loop ends as soon as the callback runs, so the final write is not recorded. The bound of
    // 8 keeps a callback that never comes from hanging the test.
    for (int i = 0; i < 8 && calls == 0; ++i) {
        xs.push_back(target->LocalScale().x);
        Step(1, 0.05f);
    }
    // Phase 1 in two steps, phase 2 in four, the final write in the frame after.
    const std::vector<float> expected{1.1f, 1.2f, 1.15f, 1.1f, 1.05f, 1.0f};
    ASSERT_EQ(xs.size(), expected.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(calls, 1);
    // Exact equality: the final write stores the given end value, without the rounding error of
    // the steps.
    EXPECT_EQ(target->LocalScale(), Vector3(1, 1, 1));
}

TEST_F(Actions, BounceFromZeroIgnoresTheCurrentScale) {
    Prime(0.05f);
    target->SetLocalScale({3, 3, 3});
    auto op = std::make_shared<TwA::Bounce>(target, Vector3{2, 2, 2}, Vector3{1, 1, 1}, 0.1f, 0.1f, 0.0f, nullptr,
                                            nullptr, true);
    // The start is already set before Execute is called. Had the current scale of 3 been captured,
    // the first step would be 2.5 and not 1.
    ExpectVec(op->startValue, {0, 0, 0});
    CoroutineInstance::Instance()->StartRoutine(op->Execute());
    ExpectVec(target->LocalScale(), {1, 1, 1});  // halfway from 0 to 2
}

TEST_F(Actions, ShakingSwingsToBothSidesAndReturns) {
    // 3 shakes over 0.6 s: swings of 0.1, 0.2, 0.2 and a return of 0.1 at 0.05 s frames.
    Prime(0.05f);
    // The parent's rotation makes local and world rotation differ, so a shake applied in world
    // space would fail the checks below.
    Transform* parent = Make("Parent")->GetTransform();
    parent->SetRotation(Quaternion::Euler(0, 70, 20));
    target->SetParent(parent, false);
    const Quaternion start = Quaternion::Euler(10, 20, 0);
    target->SetLocalRotation(start);
    const Quaternion shake = Quaternion::Euler(0, 0, 15);
    int calls = 0;
    std::vector<Quaternion> seen;
    OrvaneTools::Shaking(target, {0, 0, 1}, 15.0f, 3, 0.6f, 0, nullptr, [&] { ++calls; });
    seen.push_back(target->LocalRotation());
    for (int i = 0; i < 13; ++i) {
        Step(1, 0.05f);
        seen.push_back(target->LocalRotation());
    }
    // Entry i is the rotation after (i + 1) * 0.05 s, because entry 0 comes from the start call.
    // The swings end at 0.1, 0.3, 0.5 and 0.6 s, hence entries 1, 5, 9 and 11; the callback
    // follows in entry 12's frame.
    ASSERT_EQ(seen.size(), 14u);
    // The shake multiplies the start from the right, so it turns about the target's own axes.
    ExpectRot(seen[1], start * shake);                        // end of the first half swing
    ExpectRot(seen[5], start * Quaternion::Inverse(shake));   // end of the second
    ExpectRot(seen[9], start * shake);                        // end of the third
    ExpectRot(seen[11], start);                               // the return
    ExpectRot(seen[3], start, 0.5f);                          // halfway across
    EXPECT_EQ(calls, 1);
    ExpectRot(target->LocalRotation(), start, 1e-4f);
}

TEST_F(Actions, ASingleShakeIsAHalfSwingAndTheReturn) {
    Prime(0.1f);
    const Quaternion shake = Quaternion::Euler(20, 0, 0);
    int calls = 0;
    // The axis weights of 0 cancel both intensities of 99. One shake splits 0.4 s into 0.2 s out
    // and 0.2 s back, two frames each.
    OrvaneTools::Shaking(target, {1, 0, 0}, {20, 99, 99}, 1, 0.4f, 0, nullptr, [&] { ++calls; });
    ExpectRot(target->LocalRotation(), Quaternion::Lerp(Quaternion::Identity(), shake, 0.5f));
    Step(1, 0.1f);
    ExpectRot(target->LocalRotation(), shake);
    Step(1, 0.1f);
    ExpectRot(target->LocalRotation(), Quaternion::Lerp(shake, Quaternion::Identity(), 0.5f));
    Step(1, 0.1f);
    ExpectRot(target->LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(calls, 0);
    Step(1, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(Actions, NoShakesEndsOnTheStartRotationWithAWarning) {
    Prime(0.1f);
    LogCapture log;
    target->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    int calls = 0;
    OrvaneTools::Shaking(target, {1, 1, 1}, 10.0f, 0, 0.5f, 0, nullptr, [&] { ++calls; });
    // No Step has run yet: with nothing to swing, the operation finishes inside the start call,
    // whereas other operations call back in a later frame.
    EXPECT_EQ(calls, 1);
    ExpectRot(target->LocalRotation(), Quaternion::Euler(0, 30, 0));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "at least 1"), 1);
}

TEST_F(Actions, ZeroDurationShakeStillEnds) {
    Prime(0.1f);
    int calls = 0;
    OrvaneTools::Shaking(target, {0, 1, 0}, 10.0f, 2, 0.0f, 0, &Easing::EaseInOutSine, [&] { ++calls; });
    // Five frames are an allowance, not an exact count; what matters is that swings of no length
    // still lead to one callback and the start rotation.
    Step(5, 0.1f);
    EXPECT_EQ(calls, 1);
    ExpectRot(target->LocalRotation(), Quaternion::Identity());
}

}  // namespace
}  // namespace fl::test
