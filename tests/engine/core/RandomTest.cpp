/*
 * Checks the random generator for repeatable sequences, range limits, error handling and the
 * lengths of its unit shapes. The generator's state is shared by all its static calls, so tests
 * that depend on particular draws seed it first with InitState.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"

namespace fl {
namespace {

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    // Mixes all three kinds of draw, so one that used up state unpredictably would shift
    // everything after it.
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(Random::Value());
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
            out.push_back(Random::Range(-5.0f, 5.0f));
        }
        return out;
    };
    Random::InitState(42);
    const auto a = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), a);
    Random::InitState(43);
    EXPECT_NE(draw(), a);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random::InitState(1);
    // Started at the opposite ends, so the first draws already pull them into place.
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::Range(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 3.0f);
        // These come from Value(), not from v, so the limits checked after the loop are those of 0
        // to 1.
        lo = std::min(lo, Random::Value());
        hi = std::max(hi, Random::Value());
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    // Swapped ends still land between them; equal ends give that value.
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::Range(1.0f, -1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_EQ(Random::Range(4.5f, 4.5f), 4.5f);
}

TEST(RandomTest, IntRangeExcludesTheMaximumAndReachesEveryOtherValue) {
    Random::InitState(7);
    int seen[5] = {};
    for (int i = 0; i < 10000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        // Maps -2..2 to 0..4; the two assertions above keep the index inside the array.
        ++seen[v + 2];
    }
    for (int n : seen) EXPECT_GT(n, 1700);  // roughly 2000 each
    struct Case {
        int min, max, expected;
    };
    // An empty or reversed range returns the minimum: 9 to 3 gives 9.
    for (Case c : {Case{5, 5, 5}, Case{9, 3, 9}, Case{-1, 0, -1}}) EXPECT_EQ(Random::Range(c.min, c.max), c.expected);
    // The widest span works without overflow.
    for (int i = 0; i < 100; ++i) {
        // The span is 2^32 - 1, more than a signed int can hold.
        const int v = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::max());
    }
}

TEST(RandomTest, NonFiniteFloatEndsAreAnError) {
    LogCapture log;
    // A bad maximum falls back to the finite minimum; with an infinite minimum the result is 0.
    EXPECT_EQ(Random::Range(1.0f, std::nanf("")), 1.0f);
    EXPECT_EQ(Random::Range(std::numeric_limits<float>::infinity(), 1.0f), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Random::Range: the ends must be finite numbers"), 2);
}

TEST(RandomTest, UnitShapes) {
    Random::InitState(3);
    for (int i = 0; i < 2000; ++i) {
        // The small margin allows for rounding in the length itself.
        ASSERT_LE(Random::InsideUnitSphere().Magnitude(), 1.0f + 1e-6f);
        ASSERT_LE(Random::InsideUnitCircle().Magnitude(), 1.0f + 1e-6f);
        ASSERT_NEAR(Random::OnUnitSphere().Magnitude(), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace fl
