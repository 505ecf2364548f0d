/*
 * Turns an elapsed fraction into an eased one, with a closed formula per curve and no state
 * between calls. Apart from the sine, the in-out forms switch formula at x = 0.5, where both
 * halves give 0.5, so a changed constant must keep that joint. Back and elastic curves leave 0..1
 * on the way, so callers must accept such values.
 */
#include "game/library/tween/Easing.h"

#include <algorithm>
#include <cmath>

namespace OrvaneLibrary::Core::EasingTools {

namespace {
constexpr float kPi = 3.1415927f;
// Sets how far the back curves overshoot: EaseInBack dips to about -0.1 near x = 0.42 before it
// rises to 1.
constexpr float c1 = 1.70158f;
constexpr float c2 = 2.5949094f;  // c1 * 1.525
constexpr float c3 = 2.70158f;    // c1 + 1
constexpr float c4 = 2.0943952f;  // 2 pi / 3
constexpr float c5 = 1.3962635f;  // 2 pi / 4.5 in single precision

// b may be negative, as x - 1 is in EaseOutBack; std::pow accepts that because the exponents
// passed here are whole numbers, while a fractional one would give NaN.
float Pow(float b, float n) { return std::pow(b, n); }
float Exp2(float y) { return std::exp2(y); }
// Square root of a value that rounding or an x past the ends may push just below zero.
float SafeSqrt(float v) { return std::sqrt(std::max(v, 0.0f)); }
}  // namespace

float Easing::EaseLinear(float x) { return x; }

float Easing::EaseInSine(float x) { return 1.0f - std::cos(x * kPi * 0.5f); }
float Easing::EaseOutSine(float x) { return std::sin(x * kPi * 0.5f); }
float Easing::EaseInOutSine(float x) { return -(std::cos(kPi * x) - 1.0f) / 2.0f; }

float Easing::EaseInQuad(float x) { return x * x; }
float Easing::EaseOutQuad(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }
float Easing::EaseInOutQuad(float x) {
    if (x < 0.5f) return 2.0f * x * x;
    // The distance left to the end, doubled: x = 0.75 gives a = 0.5 and a result of 0.875.
    const float a = 2.0f - 2.0f * x;
    return 1.0f - a * a / 2.0f;
}

float Easing::EaseInCubic(float x) { return x * x * x; }
float Easing::EaseOutCubic(float x) { return 1.0f - Pow(1.0f - x, 3.0f); }
float Easing::EaseInOutCubic(float x) {
    return x < 0.5f ? 4.0f * x * x * x : 1.0f - Pow(2.0f - 2.0f * x, 3.0f) / 2.0f;
}

float Easing::EaseInQuart(float x) { return x * x * x * x; }
float Easing::EaseOutQuart(float x) { return 1.0f - Pow(1.0f - x, 4.0f); }
float Easing::EaseInOutQuart(float x) {
    return x < 0.5f ? 8.0f * x * x * x * x : 1.0f - Pow(2.0f - 2.0f * x, 4.0f) / 2.0f;
}

float Easing::EaseInQuint(float x) { return x * x * x * x * x; }
float Easing::EaseOutQuint(float x) { return 1.0f - Pow(1.0f - x, 5.0f); }
float Easing::EaseInOutQuint(float x) {
    return x < 0.5f ? 16.0f * x * x * x * x * x : 1.0f - Pow(2.0f - 2.0f * x, 5.0f) / 2.0f;
}

// Without the exact test the curve would start at 2^-10, about 0.001, instead of 0.
float Easing::EaseInExpo(float x) { return x == 0.0f ? 0.0f : Exp2(10.0f * x - 10.0f); }
float Easing::EaseOutExpo(float x) { return x == 1.0f ? 1.0f : 1.0f - Exp2(-10.0f * x); }
float Easing::EaseInOutExpo(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    return x < 0.5f ? Exp2(20.0f * x - 10.0f) / 2.0f : (2.0f - Exp2(10.0f - 20.0f * x)) / 2.0f;
}

float Easing::EaseInCirc(float x) { return 1.0f - SafeSqrt(1.0f - x * x); }
float Easing::EaseOutCirc(float x) { return SafeSqrt(1.0f - (x - 1.0f) * (x - 1.0f)); }
float Easing::EaseInOutCirc(float x) {
    if (x < 0.5f) return (1.0f - SafeSqrt(1.0f - (2.0f * x) * (2.0f * x))) / 2.0f;
    const float a = 2.0f - 2.0f * x;
    return (SafeSqrt(1.0f - a * a) + 1.0f) / 2.0f;
}

float Easing::EaseInBack(float x) { return c3 * x * x * x - c1 * x * x; }
float Easing::EaseOutBack(float x) { return 1.0f + c3 * Pow(x - 1.0f, 3.0f) + c1 * Pow(x - 1.0f, 2.0f); }
float Easing::EaseInOutBack(float x) {
    if (x < 0.5f) return Pow(2.0f * x, 2.0f) * ((c2 + 1.0f) * 2.0f * x - c2) / 2.0f;
    return (Pow(2.0f * x - 2.0f, 2.0f) * ((c2 + 1.0f) * (x * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
}

float Easing::EaseInElastic(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    // The factor c4 makes one swing last 0.3 of x, while the power of two grows the swings towards
    // the end.
    return -Exp2(10.0f * x - 10.0f) * std::sin((x * 10.0f - 10.75f) * c4);
}
float Easing::EaseOutElastic(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    return Exp2(-10.0f * x) * std::sin((x * 10.0f - 0.75f) * c4) + 1.0f;
}
float Easing::EaseInOutElastic(float x) {
    if (x == 0.0f) return 0.0f;
    if (x == 1.0f) return 1.0f;
    if (x < 0.5f) return -(Exp2(20.0f * x - 10.0f) * std::sin((20.0f * x - 11.125f) * c5)) / 2.0f;
    return Exp2(10.0f - 20.0f * x) * std::sin((20.0f * x - 11.125f) * c5) / 2.0f + 1.0f;
}

float Easing::EaseInBounce(float x) { return 1.0f - EaseOutBounce(1.0f - x); }
// Four parabolas of equal steepness, each shifted to its own low point. Neighbours meet at 1, the
// floor of the bounce: x = 0.5 falls in the second piece and gives 0.015625 + 0.75 = 0.765625.
float Easing::EaseOutBounce(float x) {
    constexpr float n1 = 7.5625f;
    if (x < 1.0f / 2.75f) return n1 * x * x;
    if (x < 2.0f / 2.75f) {
        const float a = x - 0.54545456f;
        return n1 * a * a + 0.75f;
    }
    // This one threshold is compared in double precision.
    if (static_cast<double>(x) < 0.9090909090909091) {
        const float a = x - 0.81818181f;
        return n1 * a * a + 0.9375f;
    }
    const float a = x - 0.95454544f;
    return n1 * a * a + 0.984375f;
}
// Each half runs the whole bounce at double speed and half height: x = 0.25 gives (1 - 0.765625) /
// 2 = 0.1171875.
float Easing::EaseInOutBounce(float x) {
    return x < 0.5f ? (1.0f - EaseOutBounce(1.0f - 2.0f * x)) / 2.0f : (1.0f + EaseOutBounce(2.0f * x - 1.0f)) / 2.0f;
}

}  // namespace OrvaneLibrary::Core::EasingTools
