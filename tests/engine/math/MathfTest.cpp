/*
 * Pins down the scalar helpers of Mathf through independent tests, each feeding fixed inputs and
 * checking the result directly. Tests with several similar inputs keep them in a local table and
 * stream the input into the failure message. Exact comparison is used where the result must come
 * out exactly, such as clamped ends and saturated integers, and a tolerance where rounding is
 * expected. SmoothDamp is the one helper here that needs state carried between calls, in a
 * velocity the caller owns.
 */
#include "MathTestSupport.h"

#include <cmath>
#include <limits>

using fl::Mathf;

TEST(Mathf, ConstantsMatchTheEngineConventions) {
    EXPECT_EQ(Mathf::Deg2Rad, 0.017453292f);
    EXPECT_NEAR(Mathf::Rad2Deg * Mathf::Deg2Rad, 1.0f, 1e-6f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // Halving to zero holds for the smallest positive float. A machine epsilon of about 1.19e-7
    // would fail here.
    EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);
    EXPECT_TRUE(std::isinf(Mathf::Infinity));
}

TEST(Mathf, RoundToIntGoesToEvenOnHalves) {
    struct Case { float in; int out; };
    // 0.5 and 2.5 go down while 1.5 and 3.5 go up, since the even neighbour wins. std::round would
    // give 1 and 3 for the first two.
    const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
                          {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {0.0f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
}

TEST(Mathf, ToIntConversionsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
    // Casting an out-of-range float to int is undefined behaviour in C++, so the limits must be
    // applied before the cast. NaN fits neither limit and gives 0.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

TEST(Mathf, RepeatWrapsNegativesIntoTheHalfOpenRange) {
    struct Case { float t, length, out; };
    // -1 with length 3 gives -1 + 3 = 2. For -1e-6 with length 360, adding the length rounds to
    // exactly 360 in float, which lies outside the range, so 0 is expected. A zero length also
    // gives 0.
    const Case cases[] = {{5.0f, 3.0f, 2.0f}, {-1.0f, 3.0f, 2.0f}, {-3.0f, 3.0f, 0.0f}, {3.0f, 3.0f, 0.0f},
                          {-370.0f, 360.0f, 350.0f}, {720.0f, 360.0f, 0.0f}, {-1e-6f, 360.0f, 0.0f},
                          {4.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        const float r = Mathf::Repeat(c.t, c.length);
        EXPECT_NEAR(r, c.out, 1e-4f) << c.t << " mod " << c.length;
        if (c.length > 0.0f) {
            EXPECT_LT(r, c.length);
        }
    }
}

TEST(Mathf, PingPongBouncesBetweenZeroAndLength) {
    EXPECT_NEAR(Mathf::PingPong(0.5f, 2.0f), 0.5f, 1e-6f);
    // The motion repeats after twice the length: 3 is one unit past the turn at 2, so it comes
    // back to 1.
    EXPECT_NEAR(Mathf::PingPong(3.0f, 2.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Mathf::PingPong(-1.0f, 2.0f), 1.0f, 1e-6f);
}

TEST(Mathf, DeltaAngleTakesTheShortWay) {
    struct Case { float from, to, out; };
    // From 350 to 10 the raw difference is -340, which wraps to 20. From 10 to 350 it is 340, more
    // than half a turn, so it becomes -20. Exactly half a turn stays positive.
    const Case cases[] = {{10.0f, 30.0f, 20.0f}, {350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f},
                          {0.0f, 180.0f, 180.0f}, {-720.0f, 90.0f, 90.0f}, {1080.0f, -90.0f, -90.0f}};
    for (const Case& c : cases) EXPECT_NEAR(Mathf::DeltaAngle(c.from, c.to), c.out, 1e-3f) << c.from << "->" << c.to;
    // The short delta of 20 is added to the start and the sum is not wrapped, hence 360 instead of
    // 0. Clamping t to 1 gives 370 below.
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-3f);
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f, 1e-3f);
}

TEST(Mathf, LerpFamily) {
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // Reversed ends work too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    // Equal ends would divide by zero.
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 7.0f), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
    // t * t * (3 - 2t) at 0.25 is 0.0625 * 2.5 = 0.15625, scaled by 10.
    EXPECT_NEAR(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f, 1e-5f);
}

TEST(Mathf, MoveTowardsStopsAtTheTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, SignAndClamp) {
    // Zero counts as positive, so Sign does not return 0 here.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(Mathf::Approximately(std::sin(Mathf::PI), 0.0f));
    // A gap of 0.5 passes here while 1e-4 next to 1 fails below, so no fixed tolerance could
    // satisfy both.
    EXPECT_TRUE(Mathf::Approximately(1000000.0f, 1000000.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-4f));
}

TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
    float velocity = 0.0f;
    float value = 0.0f;
    // 200 steps of 1/60 second are about 3.3 seconds, some eleven smoothing times. The velocity
    // must survive from one step to the next.
    for (int i = 0; i < 200; ++i) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f);
    }
    EXPECT_NEAR(value, 10.0f, 1e-2f);

    // The speed limit holds even for a far target.
    velocity = 0.0f;
    value = 0.0f;
    // 60 steps make one second, so a speed limit of 5 allows at most 5 units of travel.
    for (int i = 0; i < 60; ++i) value = Mathf::SmoothDamp(value, 1000.0f, velocity, 0.1f, 5.0f, 1.0f / 60.0f);
    EXPECT_LE(value, 5.0f + 1e-3f);

    // No time passing changes nothing.
    velocity = 2.0f;
    // A velocity computed by dividing by the time step would break on this zero, so both value and
    // velocity must come back untouched.
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 2.0f);
}
