/*
 * Checks the arithmetic, angles and movement helpers of Vector3, with shorter tests for Vector2
 * and Vector4. Vector equality is approximate, which lets many results be compared with EXPECT_EQ
 * despite rounding. Zero-length input has an agreed answer, either a zero vector or a zero angle,
 * so NaN does not spread to callers. The MoveTowards and RotateTowards helpers land on the target
 * once the step reaches it.
 */
#include "MathTestSupport.h"

using fl::Vector2;
using fl::Vector3;
using fl::Vector4;

TEST(Vector3, CrossFollowsTheLeftHandedAxes) {
    // The three axes form a cycle, and swapping the operands of a cross product flips its sign.
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
}

TEST(Vector3, EqualityIsApproximate) {
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f + 1e-6f, 2.0f, 3.0f));
    // The tolerance has to lie between the 1e-6 accepted above and the 1e-3 rejected here.
    EXPECT_NE(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.001f, 2.0f, 3.0f));
}

TEST(Vector3, NormalizedOfTinyVectorIsZero) {
    // Below a small length the direction is mostly noise, so the result is zero instead of a unit
    // vector.
    EXPECT_EQ(Vector3(1e-7f, 0.0f, 0.0f).Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector3(0.0f, 3.0f, 4.0f).Normalized(), Vector3(0.0f, 0.6f, 0.8f));
    Vector3 v{0.0f, 0.0f, -2.0f};
    // Normalize changes the vector in place, whereas Normalized above returns the result.
    v.Normalize();
    EXPECT_EQ(v, Vector3::Back());
}

TEST(Vector3, Angle) {
    struct Case { Vector3 a, b; float degrees; };
    // Lengths do not affect the angle. A zero vector has no direction and gives 0, where dividing
    // by its length would give NaN.
    const Case cases[] = {
        {Vector3::Right(), Vector3::Up(), 90.0f},
        {Vector3::Right(), Vector3::Left(), 180.0f},
        {Vector3::Forward(), Vector3::Forward() * 5.0f, 0.0f},
        {Vector3{1, 0, 0}, Vector3{1, 1, 0}, 45.0f},
        {Vector3::Zero(), Vector3::Up(), 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.degrees, 1e-3f);
}

TEST(Vector3, SignedAngleSignFollowsTheAxis) {
    // A positive turn about Up takes Forward to Right.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f, 1e-3f);
    // The same turn seen along the opposite axis changes sign, while its size stays 90.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Down()), -90.0f, 1e-3f);
}

TEST(Vector3, MoveTowards) {
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3{10, 0, 0}, 3.0f), Vector3(3, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3{1, 0, 0}, 3.0f), Vector3(1, 0, 0));
    // Start and target coincide, so a direction computed by dividing by the distance would be NaN.
    EXPECT_EQ(Vector3::MoveTowards(Vector3{1, 1, 1}, Vector3{1, 1, 1}, 3.0f), Vector3(1, 1, 1));
}

TEST(Vector3, ClampMagnitude) {
    // Length 10 is cut to 5 by halving each component. The shorter vector below is left as it is.
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3{0, 6, 8}, 5.0f), Vector3(0, 3, 4));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3{0, 0.6f, 0.8f}, 5.0f), Vector3(0, 0.6f, 0.8f));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3{0, 6, 8}, 0.0f), Vector3::Zero());
}

TEST(Vector3, ProjectReflect) {
    // The normal need not have unit length: the dot product 8 over the squared length 4 gives 2,
    // times (0, 2, 0).
    EXPECT_EQ(Vector3::Project(Vector3{3, 4, 5}, Vector3{0, 2, 0}), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::Project(Vector3{3, 4, 5}, Vector3::Zero()), Vector3::Zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3{3, 4, 5}, Vector3::Up()), Vector3(3, 0, 5));
    // v - 2 * dot(v, n) * n: the dot product is -1, so 2 is added to y.
    EXPECT_EQ(Vector3::Reflect(Vector3{1, -1, 0}, Vector3::Up()), Vector3(1, 1, 0));
}

TEST(Vector3, SlerpTurnsDirectionAndBlendsLength) {
    const Vector3 mid = Vector3::Slerp(Vector3::Right(), Vector3::Forward() * 3.0f, 0.5f);
    // Length is blended apart from direction: halfway between 1 and 3 is 2. A straight Lerp would
    // give about 1.58.
    EXPECT_NEAR(mid.Magnitude(), 2.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::Right()), 45.0f, 1e-2f);
    EXPECT_EQ(Vector3::Slerp(Vector3::Right(), Vector3::Forward(), 2.0f), Vector3::Forward());
    // Opposite directions still give a unit-length halfway vector.
    const Vector3 half = Vector3::Slerp(Vector3::Right(), Vector3::Left(), 0.5f);
    EXPECT_NEAR(half.Magnitude(), 1.0f, 1e-4f);
    // Many halfway directions are possible between opposites, so the test asks just for a right
    // angle.
    EXPECT_NEAR(Vector3::Dot(half, Vector3::Right()), 0.0f, 1e-4f);
}

TEST(Vector3, RotateTowardsLimitsAngleAndLength) {
    // The angle limit is in radians and the length limit is separate: the length goes from 1
    // towards 4 but may change by 1, giving 2.
    const Vector3 r = Vector3::RotateTowards(Vector3::Forward(), Vector3::Right() * 4.0f, 30.0f * fl::Mathf::Deg2Rad, 1.0f);
    EXPECT_NEAR(Vector3::Angle(r, Vector3::Forward()), 30.0f, 1e-2f);
    EXPECT_NEAR(r.Magnitude(), 2.0f, 1e-4f);
    EXPECT_EQ(Vector3::RotateTowards(Vector3::Forward(), Vector3::Right(), 10.0f, 10.0f), Vector3::Right());
}

TEST(Vector3, IndexingAndConversions) {
    Vector3 v{1, 2, 3};
    v[2] = 7.0f;
    EXPECT_EQ(v.z, 7.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(Vector2(v), Vector2(1, 2));
    EXPECT_EQ(Vector3(Vector2(4, 5)), Vector3(4, 5, 0));
    EXPECT_FALSE((Vector3{1, fl::Mathf::Infinity, 0}).IsFinite());
    // v is (1, 2, 7) after the write through the index, so z is 14 - 3.5 - 7 = 3.5.
    EXPECT_EQ(2.0f * v - v / 2.0f + (-v), Vector3(0.5f, 1.0f, 3.5f));
}

TEST(Vector2, AnglesAndHelpers) {
    EXPECT_NEAR(Vector2::Angle(Vector2::Right(), Vector2::Up()), 90.0f, 1e-3f);
    // In 2D a positive angle is counterclockwise with y up, and Perpendicular below turns the same
    // way.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90.0f, 1e-3f);
    EXPECT_EQ(Vector2::Perpendicular(Vector2::Right()), Vector2::Up());
    EXPECT_EQ(Vector2::Lerp(Vector2::Zero(), Vector2::One(), 3.0f), Vector2::One());
    EXPECT_EQ(Vector2::ClampMagnitude(Vector2{3, 4}, 1.0f), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero(), Vector2{0, 10}, 4.0f), Vector2(0, 4));
    EXPECT_EQ(Vector2(1e-7f, 0).Normalized(), Vector2::Zero());
}

TEST(Vector4, ArithmeticAndConversion) {
    const Vector4 v{Vector3{1, 2, 3}, 4};
    EXPECT_EQ(v * 2.0f - Vector4::One(), Vector4(1, 3, 5, 7));
    EXPECT_EQ(Vector4::Dot(v, Vector4::One()), 10.0f);
    // XYZ drops w without dividing by it. A divide by 4 would give (0.25, 0.5, 0.75).
    EXPECT_EQ(v.XYZ(), Vector3(1, 2, 3));
}
