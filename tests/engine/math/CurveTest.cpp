/*
 * Checks a curve made of timed keys: its value between, at and beyond the keys, and the upkeep of
 * the key list. Evaluation finds the pair of keys around a time and blends them using their
 * tangents, so it relies on the keys being sorted with no two at the same time. The factory
 * helpers are tested through the values and tangents they produce.
 */
#include "MathTestSupport.h"

using fl::Curve;
using fl::CurveKey;

TEST(Curve, EmptyAndSingleKey) {
    EXPECT_EQ(Curve().Evaluate(0.5f), 0.0f);
    Curve one;
    one.AddKey(2.0f, 7.0f);
    for (float t : {-10.0f, 2.0f, 10.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f);
}

TEST(Curve, ClampsToEndValuesOutsideTheKeys) {
    const Curve c = Curve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    struct Case { float t, value; };
    const Case cases[] = {{-5.0f, 10.0f}, {1.0f, 10.0f}, {2.0f, 15.0f}, {2.5f, 17.5f}, {3.0f, 20.0f}, {99.0f, 20.0f}};
    // The slope is (20 - 10) / (3 - 1) = 5, so 2.5 gives 10 + 1.5 * 5 = 17.5.
    for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.value, 1e-5f) << k.t;
    // Not-a-number yields the first key's value, so it does not spread into the result.
    EXPECT_EQ(c.Evaluate(std::nanf("")), 10.0f);
}

TEST(Curve, HermiteSegments) {
    // Zero tangents: smooth step shape, 0.5 at the middle, 0.15625 at a quarter.
    const Curve ease = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    // With flat ends the shape is 3t² - 2t³: 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);

    // Tangents scale with the segment length: out 2 and in 0 over [0, 2] from 0 to 0.
    Curve bump;
    bump.AddKey(CurveKey{0.0f, 0.0f, 0.0f, 2.0f});
    bump.AddKey(CurveKey{2.0f, 0.0f, 0.0f, 0.0f});
    // h10(0.5) = 0.125, times dt 2 times tangent 2.
    EXPECT_NEAR(bump.Evaluate(1.0f), 0.5f, 1e-6f);

    // Several segments: each uses its own pair of keys.
    Curve steps({{2.0f, 1.0f}, {0.0f, 0.0f}, {4.0f, 5.0f}});
    // The keys were given out of order and are sorted to 0, 2, 4. With flat tangents the middle of
    // a segment is the average of its ends: (0 + 1) / 2, then (1 + 5) / 2.
    EXPECT_NEAR(steps.Evaluate(1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(steps.Evaluate(3.0f), 3.0f, 1e-6f);
    EXPECT_EQ(steps.Evaluate(2.0f), 1.0f);
}

TEST(Curve, KeysStaySortedAndUnique) {
    Curve c;
    EXPECT_EQ(c.AddKey(1.0f, 1.0f), 0);
    // AddKey returns the index where the key lands, so an earlier time gets 0 again and pushes the
    // first key back.
    EXPECT_EQ(c.AddKey(0.0f, 5.0f), 0);
    EXPECT_EQ(c.AddKey(0.5f, 2.0f), 1);
    // A time already in use is refused with -1, and the old value 2 stays.
    EXPECT_EQ(c.AddKey(0.5f, 9.0f), -1);
    ASSERT_EQ(c.Keys().size(), 3u);
    EXPECT_EQ(c.Keys()[1].value, 2.0f);
    EXPECT_TRUE(c.RemoveKey(0));
    EXPECT_FALSE(c.RemoveKey(5));
    EXPECT_EQ(c.Keys().front().time, 0.5f);
}

TEST(Curve, ConstantAndLinearTangents) {
    const Curve c = Curve::Constant(0.0f, 1.0f, 3.0f);
    EXPECT_EQ(c.Evaluate(0.3f), 3.0f);
    const Curve l = Curve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    // Both tangents equal the slope, (4 - 0) / (2 - 0) = 2, which is what makes the segment
    // straight.
    EXPECT_EQ(l.Keys()[0].outTangent, 2.0f);
    EXPECT_EQ(l.Keys()[1].inTangent, 2.0f);
}
