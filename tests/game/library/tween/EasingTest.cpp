/*
 * Checks the easing curves from several sides, each catching what the others let through. The
 * table kCases drives the tests that cover the whole family: sampled values, the two ends and the
 * middle of the in-out forms. Hand-picked inputs then pin exact ends, the joints of the bounce
 * arcs and behaviour outside 0..1. Two sweeps compare the functions with formulas written out
 * here, one in double precision with a small tolerance, one in single precision with none. The
 * tests share only constant tables and pure helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/library/tween/Easing.h"
#include "game/library/tween/OrvaneOperation.h"

namespace {

using OrvaneLibrary::Core::EaseMethod;
using OrvaneLibrary::Core::EasingTools::Easing;

using EaseFn = float (*)(float);

// One row of the table. The name is more than a label for failure messages: IsInOut reads it to
// decide whether the midpoint check applies, so it must match the function beside it.
struct EaseCase {
    const char* name;
    EaseFn fn;
    double at[7];  // values at kPoints, from the formulas in double precision
};

// Four points lie below 0.5 and three above, so both halves of the in-out forms are sampled. For
// EaseOutBounce they reach the first three arcs; the last one starts at 2.5 / 2.75, about 0.909,
// just past 0.9, and is covered by the single-precision sweep.
constexpr float kPoints[7] = {0.1f, 0.25f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f};

// The linear form, then ten families with an in, an out and an in-out form each. Column i belongs
// to kPoints[i]: EaseInOutQuad at 0.6 is 1 - (2 - 1.2)^2 / 2 = 0.68, the fifth value of its row.
const EaseCase kCases[] = {
    {"EaseLinear", &Easing::EaseLinear, {0.1, 0.25, 0.3, 0.45, 0.6, 0.75, 0.9}},
    {"EaseInSine", &Easing::EaseInSine, {0.0123116594, 0.0761204675, 0.108993476, 0.239594034, 0.412214748, 0.617316568, 0.843565535}},
    {"EaseOutSine", &Easing::EaseOutSine, {0.156434465, 0.382683432, 0.4539905, 0.649448048, 0.809016994, 0.923879533, 0.987688341}},
    {"EaseInOutSine", &Easing::EaseInOutSine, {0.0244717419, 0.146446609, 0.206107374, 0.421782767, 0.654508497, 0.853553391, 0.975528258}},
    {"EaseInQuad", &Easing::EaseInQuad, {0.01, 0.0625, 0.09, 0.2025, 0.36, 0.5625, 0.81}},
    {"EaseOutQuad", &Easing::EaseOutQuad, {0.19, 0.4375, 0.51, 0.6975, 0.84, 0.9375, 0.99}},
    {"EaseInOutQuad", &Easing::EaseInOutQuad, {0.02, 0.125, 0.18, 0.405, 0.68, 0.875, 0.98}},
    {"EaseInCubic", &Easing::EaseInCubic, {0.001, 0.015625, 0.027, 0.091125, 0.216, 0.421875, 0.729}},
    {"EaseOutCubic", &Easing::EaseOutCubic, {0.271, 0.578125, 0.657, 0.833625, 0.936, 0.984375, 0.999}},
    {"EaseInOutCubic", &Easing::EaseInOutCubic, {0.004, 0.0625, 0.108, 0.3645, 0.744, 0.9375, 0.996}},
    {"EaseInQuart", &Easing::EaseInQuart, {0.0001, 0.00390625, 0.0081, 0.04100625, 0.1296, 0.31640625, 0.6561}},
    {"EaseOutQuart", &Easing::EaseOutQuart, {0.3439, 0.68359375, 0.7599, 0.90849375, 0.9744, 0.99609375, 0.9999}},
    {"EaseInOutQuart", &Easing::EaseInOutQuart, {0.0008, 0.03125, 0.0648, 0.32805, 0.7952, 0.96875, 0.9992}},
    {"EaseInQuint", &Easing::EaseInQuint, {1e-05, 0.0009765625, 0.00243, 0.0184528125, 0.07776, 0.237304688, 0.59049}},
    {"EaseOutQuint", &Easing::EaseOutQuint, {0.40951, 0.762695312, 0.83193, 0.949671562, 0.98976, 0.999023438, 0.99999}},
    {"EaseInOutQuint", &Easing::EaseInOutQuint, {0.00016, 0.015625, 0.03888, 0.295245, 0.83616, 0.984375, 0.99984}},
    {"EaseInExpo", &Easing::EaseInExpo, {0.001953125, 0.00552427173, 0.0078125, 0.0220970869, 0.0625, 0.176776695, 0.5}},
    {"EaseOutExpo", &Easing::EaseOutExpo, {0.5, 0.823223305, 0.875, 0.955805826, 0.984375, 0.994475728, 0.998046875}},
    {"EaseInOutExpo", &Easing::EaseInOutExpo, {0.001953125, 0.015625, 0.03125, 0.25, 0.875, 0.984375, 0.998046875}},
    {"EaseInCirc", &Easing::EaseInCirc, {0.00501256289, 0.0317541634, 0.0460607986, 0.106971445, 0.2, 0.338562172, 0.564110106}},
    {"EaseOutCirc", &Easing::EaseOutCirc, {0.435889894, 0.661437828, 0.714142843, 0.835164654, 0.916515139, 0.968245837, 0.994987437}},
    {"EaseInOutCirc", &Easing::EaseInOutCirc, {0.0101020514, 0.0669872981, 0.1, 0.282055053, 0.8, 0.933012702, 0.989897949}},
    {"EaseInBack", &Easing::EaseInBack, {-0.01431422, -0.0641365625, -0.08019954, -0.0983884725, -0.02902752, 0.182590312, 0.59117202}},
    {"EaseOutBack", &Easing::EaseOutBack, {0.40882798, 0.817409688, 0.90713226, 1.06525258, 1.09935168, 1.06413656, 1.01431422}},
    {"EaseInOutBack", &Easing::EaseInOutBack, {-0.037518552, -0.0996818437, -0.078833484, 0.259406165, 0.910074208, 1.09968184, 1.03751855}},
    {"EaseInElastic", &Easing::EaseInElastic, {0.001953125, -0.00552427173, -0.00390625, 0.0110485435, -0.03125, 0.0883883476, -0.25}},
    {"EaseOutElastic", &Easing::EaseOutElastic, {1.25, 0.911611652, 0.875, 1.04419417, 0.984375, 1.00552427, 0.998046875}},
    {"EaseInOutElastic", &Easing::EaseInOutElastic, {0.000339156597, 0.0119694444, 0.0239388888, 0.0434120444, 1.11746158, 0.988030556, 0.999660843}},
    {"EaseInBounce", &Easing::EaseInBounce, {0.011875, 0.02734375, 0.069375, 0.24984375, 0.09, 0.52734375, 0.924375}},
    {"EaseOutBounce", &Easing::EaseOutBounce, {0.075625, 0.47265625, 0.680625, 0.81890625, 0.7725, 0.97265625, 0.988125}},
    {"EaseInOutBounce", &Easing::EaseInOutBounce, {0.03, 0.1171875, 0.045, 0.4621875, 0.65125, 0.8828125, 0.97}},
};

// A plain substring search: "EaseInOutSine" matches, while "EaseInSine" and "EaseOutSine" do not,
// since neither has the two words side by side.
bool IsInOut(const std::string& name) { return name.find("InOut") != std::string::npos; }

TEST(Easing, EveryFunctionMatchesItsFormulaAtChosenPoints) {
    // Counted at compile time, 1 + 10 * 3 rows, so a row dropped or added by accident stops the
    // build. Change the number together with the table.
    static_assert(sizeof(kCases) / sizeof(kCases[0]) == 31);
    for (const EaseCase& c : kCases)
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(c.fn(kPoints[i]), c.at[i], 4e-6) << c.name << " at " << kPoints[i];
}

TEST(Easing, EndPointsAndTheMiddleOfInOutForms) {
    for (const EaseCase& c : kCases) {
        // A tolerance rather than equality, because some forms reach their ends only by
        // cancellation: EaseOutBack at 0 is 1 - 2.70158 + 1.70158, which need not round to exactly
        // 0.
        EXPECT_NEAR(c.fn(0.0f), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(c.fn(1.0f), 1.0f, 1e-6f) << c.name;
        if (IsInOut(c.name)) {
            // In the formulas below, 0.5 fails the test x < 0.5 and so takes the second half: for
            // the quadratic form 1 - 1 * 1 / 2 = 0.5, the value the first half runs towards.
            EXPECT_NEAR(c.fn(0.5f), 0.5f, 1e-6f) << c.name;
        }
    }
}

TEST(Easing, ExponentialAndElasticEndsAreExact) {
    EXPECT_EQ(Easing::EaseInExpo(0.0f), 0.0f);  // not 2^-10
    EXPECT_EQ(Easing::EaseOutExpo(1.0f), 1.0f);  // not 1 - 2^-10
    // Unlike the two forms above, these have to be exact at both ends, hence EXPECT_EQ without
    // tolerance.
    for (EaseFn f : {&Easing::EaseInOutExpo, &Easing::EaseInElastic, &Easing::EaseOutElastic, &Easing::EaseInOutElastic}) {
        EXPECT_EQ(f(0.0f), 0.0f);
        EXPECT_EQ(f(1.0f), 1.0f);
    }
    // Only the tested end is special: the other goes through the formula.
    EXPECT_FLOAT_EQ(Easing::EaseInExpo(1.0f), 1.0f);
    // The formula gives 1 - 2^0 = 0 here. EXPECT_FLOAT_EQ allows four units in the last place,
    // which next to zero is practically equality.
    EXPECT_FLOAT_EQ(Easing::EaseOutExpo(0.0f), 0.0f);
}

TEST(Easing, BounceArcsAndTheirThresholds) {
    // Since 7.5625 is 121/16, the first arc gives 121/16 * 1/16 = 121/256.
    EXPECT_FLOAT_EQ(Easing::EaseOutBounce(0.25f), 121.0f / 256.0f);
    // Second arc: 0.5 lies 1/22 before its centre 1.5 / 2.75, so the value is 121/16 / 484 + 3/4 =
    // 1/64 + 48/64.
    EXPECT_FLOAT_EQ(Easing::EaseOutBounce(0.5f), 49.0f / 64.0f);
    // Third arc: 0.75 lies 3/44 before its centre 2.25 / 2.75, which adds 9/256 to the arc's floor
    // of 240/256.
    EXPECT_FLOAT_EQ(Easing::EaseOutBounce(0.75f), 249.0f / 256.0f);
    // Each arc starts where the test before it fails; the arcs meet there (within rounding).
    const float t1 = 1.0f / 2.75f, t2 = 2.0f / 2.75f;
    // At t1 the second arc applies: its centre is 0.5 / 2.75 away, and 7.5625 * (0.5 / 2.75)^2 =
    // 0.25 on top of 0.75 makes 1. The float just below t1, tested further down, still belongs to
    // the first arc and must arrive at 1 as well.
    EXPECT_NEAR(Easing::EaseOutBounce(t1), 1.0f, 1e-5f);
    EXPECT_NEAR(Easing::EaseOutBounce(t2), 1.0f, 1e-5f);
    EXPECT_NEAR(Easing::EaseOutBounce(2.5f / 2.75f), 1.0f, 1e-5f);
    EXPECT_NEAR(Easing::EaseOutBounce(std::nextafter(t1, 0.0f)), 1.0f, 1e-5f);
    // The in form is the out form turned round, 1 - out(1 - x): here 1 - 249/256 = 7/256.
    EXPECT_FLOAT_EQ(Easing::EaseInBounce(0.25f), 1.0f - Easing::EaseOutBounce(0.75f));
}

TEST(Easing, ValuesOutsideZeroToOneGoThroughTheFormula) {
    EXPECT_NEAR(Easing::EaseInBack(0.5f), -0.0876975f, 1e-6f);  // back forms leave 0..1
    EXPECT_GT(Easing::EaseOutBack(0.6f), 1.0f);
    EXPECT_NEAR(Easing::EaseOutQuad(1.1f), 0.99f, 1e-6f);  // out forms fall back below 1 past the end
    // A tolerance of zero demands the very input back; 1.25 has an exact float, so no rounding can
    // excuse a difference.
    EXPECT_NEAR(Easing::EaseLinear(1.25f), 1.25f, 0.0f);
    EXPECT_NEAR(Easing::EaseInQuad(-0.5f), 0.25f, 1e-7f);
}

TEST(Easing, CircularFormsGiveNoNaNJustPastTheirEnds) {
    // 1 - x*x goes negative for x past 1: the square root would give NaN.
    EXPECT_EQ(Easing::EaseInCirc(1.05f), 1.0f);
    // The root is taken of 1 - (x - 1)^2, which at -0.05 is 1 - 1.1025. Held at 0, it yields the
    // curve's own start value.
    EXPECT_EQ(Easing::EaseOutCirc(-0.05f), 0.0f);
    // Doubled, -0.6 becomes -1.2 and the radicand 1 - 1.44 is held at 0, leaving (1 - 0) / 2. At
    // 1.6 the other half does the same with 2 - 3.2 = -1.2 and leaves (0 + 1) / 2.
    EXPECT_EQ(Easing::EaseInOutCirc(-0.6f), 0.5f);
    EXPECT_EQ(Easing::EaseInOutCirc(1.6f), 0.5f);
    EXPECT_FALSE(std::isnan(Easing::EaseOutCirc(2.5f)));
}

// The polynomial forms against their formulas in double precision over a dense sweep (and a little past
// the ends, as a last step sees them): products instead of a power function, and the back forms with
// the square factored out, stay within rounding of the formula.
TEST(Easing, PolynomialFormsStayWithinRoundingOfTheirFormulas) {
    using Ref = double (*)(double);
    struct Form {
        const char* name;
        EaseFn fn;
        Ref formula;
    };
    // These are constexpr so that the lambdas can use them without a capture; a lambda with a
    // capture would not convert to the function pointer Ref. With c3 = c1 + 1 the in form ends at
    // c3 - c1 = 1.
    constexpr double c1 = 1.70158, c2 = 1.70158 * 1.525, c3 = c1 + 1;
    const Form forms[] = {
        {"EaseInOutQuad", &Easing::EaseInOutQuad,
         [](double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(2 - 2 * x, 2) / 2; }},
        {"EaseInCubic", &Easing::EaseInCubic, [](double x) { return x * x * x; }},
        {"EaseOutCubic", &Easing::EaseOutCubic, [](double x) { return 1 - std::pow(1 - x, 3); }},
        {"EaseInOutCubic", &Easing::EaseInOutCubic,
         [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2; }},
        {"EaseInQuart", &Easing::EaseInQuart, [](double x) { return std::pow(x, 4); }},
        {"EaseOutQuart", &Easing::EaseOutQuart, [](double x) { return 1 - std::pow(1 - x, 4); }},
        {"EaseInOutQuart", &Easing::EaseInOutQuart,
         [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(2 - 2 * x, 4) / 2; }},
        {"EaseInQuint", &Easing::EaseInQuint, [](double x) { return std::pow(x, 5); }},
        {"EaseOutQuint", &Easing::EaseOutQuint, [](double x) { return 1 - std::pow(1 - x, 5); }},
        {"EaseInOutQuint", &Easing::EaseInOutQuint,
         [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(2 - 2 * x, 5) / 2; }},
        {"EaseInBack", &Easing::EaseInBack, [](double x) { return c3 * x * x * x - c1 * x * x; }},
        {"EaseOutBack", &Easing::EaseOutBack,
         [](double x) { return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2); }},
        {"EaseInOutBack", &Easing::EaseInOutBack,
         [](double x) {
             return x < 0.5 ? std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2) / 2
                            : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
         }},
    };
    for (const Form& f : forms) {
        double worst = 0;
        float at = 0;
        // From -0.015625 to 1.0625. Dividing by a power of two makes each x an exact float, and it
        // widens to double unchanged, so function and formula see the same input and the error is
        // the function's alone.
        for (int i = -64; i <= 4096 + 256; ++i) {
            const float x = static_cast<float>(i) / 4096.0f;
            const double err = std::abs(f.fn(x) - f.formula(x));
            // Only the worst point is kept, so a failing form reports once, with the place to look
            // at, instead of once per sample.
            if (err > worst) {
                worst = err;
                at = x;
            }
        }
        // A few units in the last place of values around 1 (the single-precision constants count too).
        EXPECT_LT(worst, 5e-7) << f.name << " at " << at;
    }
}

// The single-precision reference for the bounce forms. The tests must stay in rising order, as
// each relies on the ones before having failed. Products run left to right, (n1 * x) * x, because
// another grouping can round differently. Input past 1 stays on the last arc, and a NaN fails all
// three tests and comes out of that arc as a NaN. Example: 0.95 is 1/220 from the last centre,
// giving 0.00015625 + 0.984375.
float OutBounceInOrder(float x) {
    constexpr float n1 = 7.5625f;
    if (x < 1.0f / 2.75f) return n1 * x * x;
    if (x < 2.0f / 2.75f) return n1 * (x - 1.5f / 2.75f) * (x - 1.5f / 2.75f) + 0.75f;
    if (x < 2.5f / 2.75f) return n1 * (x - 2.25f / 2.75f) * (x - 2.25f / 2.75f) + 0.9375f;
    return n1 * (x - 2.625f / 2.75f) * (x - 2.625f / 2.75f) + 0.984375f;
}

// Forms reordered for speed (a halving as a product by 0.5, 2 - 2x through its negation) give the very
// float of the formula read left to right in single precision, not merely a near one.
TEST(Easing, ReorderedFormsGiveTheFloatOfTheFormulaReadInOrder) {
    // Here the reference has the same type as the function, so its grouping and parentheses are
    // part of what is tested; rewriting a formula into an algebraically equal one can make the
    // test fail.
    struct Form {
        const char* name;
        EaseFn fn;
        EaseFn formula;
    };
    constexpr float kPi = 3.1415927f, c2 = 2.5949094f;
    const Form forms[] = {
        {"EaseInSine", &Easing::EaseInSine, [](float x) { return 1.0f - std::cos(x * kPi * 0.5f); }},
        {"EaseOutSine", &Easing::EaseOutSine, [](float x) { return std::sin(x * kPi * 0.5f); }},
        {"EaseInOutSine", &Easing::EaseInOutSine, [](float x) { return -(std::cos(kPi * x) - 1.0f) / 2.0f; }},
        {"EaseInOutQuad", &Easing::EaseInOutQuad,
         [](float x) {
             // 2x - 2 is the exact negation of this float, so its square is the same float too.
             // Halving by division or by a product with 0.5 also agrees.
             const float b = 2.0f - 2.0f * x;
             return x < 0.5f ? 2.0f * x * x : 1.0f - b * b / 2.0f;
         }},
        {"EaseOutCubic", &Easing::EaseOutCubic,
         [](float x) {
             const float b = 1.0f - x;
             return 1.0f - b * b * b;
         }},
        {"EaseInOutCubic", &Easing::EaseInOutCubic,
         [](float x) {
             const float b = 2.0f - 2.0f * x;
             // An odd power keeps the sign of its base, so a version built on 2x - 2 has to add
             // the halved cube where this one subtracts it. At 0.75, b is 0.5 and the result 1 -
             // 0.125 / 2 = 0.9375.
             return x < 0.5f ? 4.0f * x * x * x : 1.0f - b * b * b / 2.0f;
         }},
        {"EaseInOutQuart", &Easing::EaseInOutQuart,
         [](float x) {
             const float b = 2.0f - 2.0f * x;
             // The fourth power is the square of a square, not three products in a row, which
             // could round differently.
             return x < 0.5f ? 8.0f * ((x * x) * (x * x)) : 1.0f - (b * b) * (b * b) / 2.0f;
         }},
        {"EaseOutQuint", &Easing::EaseOutQuint,
         [](float x) {
             const float b = 1.0f - x;
             return 1.0f - (b * b) * (b * b) * b;
         }},
        {"EaseInOutQuint", &Easing::EaseInOutQuint,
         [](float x) {
             const float b = 2.0f - 2.0f * x;
             return x < 0.5f ? 16.0f * ((x * x) * (x * x) * x) : 1.0f - (b * b) * (b * b) * b / 2.0f;
         }},
        {"EaseInOutCirc", &Easing::EaseInOutCirc,
         [](float x) {
             // The order of the arguments to std::max below matters: it returns the first unless
             // that is less than the second, so a NaN put first survives. Swapped, the result
             // would be 0 and the NaN sample would no longer come out as a NaN.
             const float b = 2.0f - 2.0f * x;
             return x < 0.5f ? (1.0f - std::sqrt(std::max(1.0f - (2.0f * x) * (2.0f * x), 0.0f))) / 2.0f
                             : (std::sqrt(std::max(1.0f - b * b, 0.0f)) + 1.0f) / 2.0f;
         }},
        {"EaseInOutBack", &Easing::EaseInOutBack,
         [](float x) {
             const float a = 2.0f * x, t = 2.0f * x - 2.0f;
             return x < 0.5f ? (a * a) * ((c2 + 1.0f) * 2.0f * x - c2) / 2.0f
                             : ((t * t) * ((c2 + 1.0f) * (x * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
         }},
        // The bounce piece by piece, its thresholds as float tests (see BounceArcsAndTheirThresholds).
        {"EaseOutBounce", &Easing::EaseOutBounce, &OutBounceInOrder},
        {"EaseInBounce", &Easing::EaseInBounce, [](float x) { return 1.0f - OutBounceInOrder(1.0f - x); }},
        {"EaseInOutBounce", &Easing::EaseInOutBounce,
         [](float x) {
             // The first half is the out bounce mirrored and halved: at 0.25 it is (1 - 49/64) / 2
             // = 0.1171875.
             return x < 0.5f ? (1.0f - OutBounceInOrder(1.0f - 2.0f * x)) / 2.0f
                             : (1.0f + OutBounceInOrder(2.0f * x - 1.0f)) / 2.0f;
         }},
    };
    for (const Form& f : forms) {
        int differing = 0;
        float first = 0;
        const auto check = [&](float x) {
            const float got = f.fn(x), want = f.formula(x);
            // The same value; a zero may carry the other sign (-0 and +0 ease alike).
            if (got != want && !(std::isnan(got) && std::isnan(want))) {
                // The old count is tested, so first keeps the earliest differing input in the
                // order of the checks, while the count goes on.
                if (differing++ == 0) first = x;
            }
        };
        // Every 1/65536 from 1/16 before 0 to 1/8 past 1, and a NaN, which must stay one.
        for (int i = -4096; i <= 65536 + 8192; ++i) check(static_cast<float>(i) / 65536.0f);
        // A NaN is unequal even to itself, which is why check also asks whether both sides are
        // NaN.
        check(std::nanf(""));
        // The bounce thresholds themselves and the floats next to them, in both directions.
        for (float t : {1.0f / 2.75f, 2.0f / 2.75f, 2.5f / 2.75f, 1.0f - 1.0f / 2.75f, 1.0f - 2.0f / 2.75f,
                        1.0f - 2.5f / 2.75f}) {
            // The in-out bounce passes 1 - 2x or 2x - 1 to the out bounce, so its thresholds sit
            // elsewhere. For 1 / 2.75 = 0.3636 the second half gets there at (0.3636 + 1) / 2 =
            // 0.6818, the first at half of 1 - 0.3636, which is 0.3182. The unhalved 1 - t values
            // serve EaseInBounce.
            for (float y : {t, t / 2.0f, (t + 1.0f) / 2.0f}) {
                // All y lie between 0 and 1, so stepping towards 0 gives the float below and
                // towards 2 the float above.
                check(std::nextafter(y, 0.0f));
                check(y);
                check(std::nextafter(y, 2.0f));
            }
        }
        EXPECT_EQ(differing, 0) << f.name << " first differs at " << first;
    }
}

TEST(Easing, FitsTheEaseCallable) {
    EaseMethod ease = &Easing::EaseInOutCubic;
    // A call through the wrapper, on the first half: 4 * 0.25^3 = 0.0625.
    EXPECT_FLOAT_EQ(ease(0.25f), 0.0625f);
    Easing instance;  // nothing needs one, but it can be made
    (void)instance;
}

}  // namespace
