/*
 * Fixes the rotation conventions of Quaternion and checks its conversions, constructors and
 * interpolation. A product applies its right factor first, and Euler angles are in degrees,
 * turning about z, then x, then y. Since q and -q describe one rotation, most checks compare
 * either the angle between two rotations or the vectors they produce, not raw components.
 * Degenerate input such as a zero axis, zero direction or zero quaternion is expected to give the
 * identity. Tests that loop over a table use SCOPED_TRACE so that a failure names its case.
 */
#include "MathTestSupport.h"

using fl::Quaternion;
using fl::Vector3;

TEST(Quaternion, EulerTurnsTheBasisVectors) {
    struct Case { Vector3 euler, input, output; };
    // These rows fix the sign of each axis: positive y turns Forward to Right, positive x tips
    // Forward down, and positive z takes Right to Up.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},
        {{-90, 0, 0}, Vector3::Forward(), Vector3::Up()},
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},
        {{0, 0, 90}, Vector3::Up(), Vector3::Left()},
        {{0, 180, 0}, Vector3::Forward(), Vector3::Back()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.euler));
        ExpectVectorNear(c.output, Quaternion::Euler(c.euler) * c.input);
    }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    const float x = 30.0f, y = 50.0f, z = 70.0f;
    // Read the product from right to left: z acts on the vector first and y last.
    const Quaternion expected = Quaternion::AngleAxis(y, Vector3::Up()) * Quaternion::AngleAxis(x, Vector3::Right()) *
                                Quaternion::AngleAxis(z, Vector3::Forward());
    ExpectSameRotation(expected, Quaternion::Euler(x, y, z));
    // Rotating step by step gives the same vector.
    const Vector3 v{0.3f, -1.2f, 2.0f};
    const Vector3 stepwise = Quaternion::AngleAxis(y, Vector3::Up()) *
                             (Quaternion::AngleAxis(x, Vector3::Right()) * (Quaternion::AngleAxis(z, Vector3::Forward()) * v));
    ExpectVectorNear(stepwise, Quaternion::Euler(x, y, z) * v);
    // The order matters: another order gives another rotation.
    EXPECT_NE(Quaternion::AngleAxis(x, Vector3::Right()) * Quaternion::AngleAxis(y, Vector3::Up()), Quaternion::Euler(x, y, 0));
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case { Vector3 in, out; };
    // x stays within 90 degrees of level in these rows, so the same triple comes back apart from
    // wrapping, as with -10 to 350 or 400 to 40.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 400, 0}, {45, 40, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{80, 170, 260}, {80, 170, 260}},
        {{-35.3f, 45, 0}, {324.7f, 45, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        ExpectVectorNear(c.out, e, 2e-2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // 360 itself is excluded. A tiny negative angle plus 360 can round to exactly 360 in
            // float, so the wrap has to handle that.
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(Quaternion, EulerAnglesDescribeTheSameRotationForAnyInput) {
    // x beyond 90 has another representation; the rotation itself must survive.
    const Vector3 inputs[] = {{120, 30, 10}, {-170, 200, -45}, {95, -10, 300}, {0, 0, 720}};
    for (const Vector3& in : inputs) {
        SCOPED_TRACE(testing::PrintToString(in));
        const Quaternion q = Quaternion::Euler(in);
        // Comparing angles would fail here: (120, 30, 10) is the same rotation as (60, 210, 190).
        // Only the rotation is compared after the trip through Euler angles.
        ExpectSameRotation(q, Quaternion::Euler(q.EulerAngles()));
    }
}

TEST(Quaternion, EulerAnglesAtGimbalLock) {
    struct Case { Vector3 in; float x; };
    // With x at 90 or -90, y and z turn about the same line, so only their combination survives.
    // (90, 30, 20) equals (90, 10, 0), and (-90, 30, 20) equals (270, 50, 0).
    const Case cases[] = {{{90, 30, 20}, 90.0f}, {{-90, 30, 20}, 270.0f}, {{90, 0, 0}, 90.0f}, {{90, -60, 45}, 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.EulerAngles();
        EXPECT_NEAR(e.x, c.x, 0.5f);
        // The split between y and z is arbitrary here. The rule is that z is exactly 0 and y
        // carries the whole turn.
        EXPECT_EQ(e.z, 0.0f);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(e[i] >= 0.0f && e[i] < 360.0f) << e[i];
        // The tolerance is wider than usual because angles recovered near the pole are sensitive
        // to rounding.
        ExpectSameRotation(q, Quaternion::Euler(e), 0.5f);
    }
}

TEST(Quaternion, ProductAndInverse) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 5, 60);
    const Vector3 v{1, 2, 3};
    // Rotating by b and then by a must match the single product a * b.
    ExpectVectorNear(a * (b * v), (a * b) * v);
    ExpectSameRotation(Quaternion::Identity(), a * Quaternion::Inverse(a));
    ExpectSameRotation(Quaternion::Identity(), Quaternion::Inverse(a) * a);
    ExpectVectorNear(v, Quaternion::Inverse(a) * (a * v));
    ExpectVectorNear(v, Quaternion::Identity() * v);
}

TEST(Quaternion, EqualityTreatsNegatedAsSame) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, Quaternion(-q.x, -q.y, -q.z, -q.w));
    // A difference of one degree must still count as different. The dot product of such
    // quaternions is cos(0.5 degrees), about 0.99996, so a loose equality would miss it.
    EXPECT_NE(q, Quaternion::Euler(10, 21, 30));
}

TEST(Quaternion, AngleAndAngleAxis) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-2f);
    // 10 and 350 are 20 degrees apart through zero, not 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f, 1e-2f);
    // Exactly zero is required. Taking acos of a dot product rounded slightly below 1 would give a
    // small angle instead.
    EXPECT_EQ(Quaternion::Angle(Quaternion::Euler(5, 5, 5), Quaternion::Euler(5, 5, 5)), 0.0f);

    float angle = 0.0f;
    Vector3 axis;
    // The axis has length 2 and comes back with length 1, so callers need not normalise it first.
    Quaternion::AngleAxis(70.0f, Vector3{0, 2, 0}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    ExpectVectorNear(Vector3::Up(), axis);
    // angle still holds about 70 from above, so the zero shows that it is written. The axis is not
    // checked, since no turn has no particular axis.
    Quaternion::Identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::Zero()), Quaternion::Identity());
}

TEST(Quaternion, FromToRotation) {
    struct Case { Vector3 from, to; };
    // For opposite directions the cross product is zero and gives no axis, so a perpendicular one
    // must be picked. Several are valid, so the loop checks where the vector lands and not the
    // quaternion itself. Lengths are ignored.
    const Case cases[] = {{Vector3::Forward(), Vector3::Right()},   {Vector3::Up(), Vector3{1, 1, 1}},
                          {Vector3::Forward(), Vector3::Back()},    {Vector3::Right(), Vector3::Left() * 3.0f},
                          {Vector3::Up(), Vector3::Up() * 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.to));
        ExpectVectorNear(c.to.Normalized(), Quaternion::FromToRotation(c.from, c.to) * c.from.Normalized());
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(Quaternion, LookRotation) {
    ExpectSameRotation(Quaternion::Identity(), Quaternion::LookRotation(Vector3::Forward()));
    ExpectSameRotation(Quaternion::Euler(0, 90, 0), Quaternion::LookRotation(Vector3::Right()));
    ExpectSameRotation(Quaternion::Identity(), Quaternion::LookRotation(Vector3::Zero()));

    // The up hint rolls the rotation: looking forward with up = Right rolls by -90 degrees about z.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::Forward(), Vector3::Right());
    ExpectVectorNear(Vector3::Forward(), rolled * Vector3::Forward());
    ExpectVectorNear(Vector3::Right(), rolled * Vector3::Up());

    // Looking along (1, 1, 1) with world up: about (-35.26, 45, 0).
    const Quaternion diag = Quaternion::LookRotation(Vector3{1, 1, 1});
    ExpectVectorNear(Vector3{1, 1, 1}.Normalized(), diag * Vector3::Forward());
    ExpectVectorNear(Vector3{324.7356f, 45.0f, 0.0f}, diag.EulerAngles(), 1e-2f);
    // With world up the right axis stays level, meaning the view has no roll.
    EXPECT_NEAR((diag * Vector3::Right()).y, 0.0f, 1e-5f);

    // An up parallel to forward still looks where asked.
    ExpectVectorNear(Vector3::Up(), Quaternion::LookRotation(Vector3::Up(), Vector3::Up()) * Vector3::Forward());
    // Down is opposite to the default up, the other case where up and forward give no right axis.
    ExpectVectorNear(Vector3::Down(), Quaternion::LookRotation(Vector3::Down() * 5.0f) * Vector3::Forward());
}

TEST(Quaternion, LerpIsNormalisedAndClamped) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    const Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
    // A plain average of these two has length cos(22.5 degrees), about 0.92, so the result must be
    // scaled back to unit length.
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
    ExpectSameRotation(Quaternion::Euler(0, 45, 0), mid);
    ExpectSameRotation(b, Quaternion::Lerp(a, b, 5.0f));
    ExpectSameRotation(a, Quaternion::Lerp(a, b, -5.0f));
    // The shorter way even when b is stored negated.
    const Quaternion negated{-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(Quaternion::Euler(0, 45, 0), Quaternion::Lerp(a, negated, 0.5f));
    // Without the clamp, t = 1.5 carries on past b.
    EXPECT_GT(Quaternion::Angle(a, Quaternion::LerpUnclamped(a, b, 1.5f)), 90.0f);
}

TEST(Quaternion, SlerpMidpointAndClamp) {
    const Quaternion a = Quaternion::Euler(0, 0, 0);
    const Quaternion b = Quaternion::Euler(0, 120, 0);
    ExpectSameRotation(Quaternion::Euler(0, 60, 0), Quaternion::Slerp(a, b, 0.5f));
    // The angle grows evenly with t: a quarter of 120 is 30. A normalised Lerp would give about
    // 27.8 here, well outside the tolerance.
    ExpectSameRotation(Quaternion::Euler(0, 30, 0), Quaternion::Slerp(a, b, 0.25f));
    ExpectSameRotation(b, Quaternion::Slerp(a, b, 2.0f));
    ExpectSameRotation(Quaternion::Euler(0, 180, 0), Quaternion::SlerpUnclamped(a, b, 1.5f));
    // Equal ends have an angle of zero between them, and the usual division by its sine would give
    // NaN.
    ExpectSameRotation(a, Quaternion::Slerp(a, a, 0.5f));
}

TEST(Quaternion, RotateTowards) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    // The step limit is in degrees, unlike Vector3::RotateTowards, which takes radians.
    ExpectSameRotation(Quaternion::Euler(0, 30, 0), Quaternion::RotateTowards(a, b, 30.0f));
    ExpectSameRotation(b, Quaternion::RotateTowards(a, b, 500.0f));
}

TEST(Quaternion, NormalizeOfZeroIsIdentity) {
    // A zero quaternion has no direction to keep, so it becomes the identity and not NaN.
    EXPECT_EQ(Quaternion::Normalize(Quaternion{0, 0, 0, 0}), Quaternion::Identity());
    const Quaternion q = Quaternion{0, 2, 0, 2}.Normalized();
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
}
