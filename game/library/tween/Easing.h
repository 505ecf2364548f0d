#pragma once
// The 31 easing functions of the tween library. Each maps an elapsed fraction x to an eased
// fraction and fits OrvaneOperation::EaseMethod. Arithmetic is single precision; x is not limited,
// a value outside 0..1 goes through the same formula.
//
// Defined here so direct calls inline. Integer powers are taken in double precision and rounded
// once, which gives b^n correctly rounded (a general float power function is off by one unit in the
// last place now and then, and costs a call).
#include <algorithm>
#include <cmath>

namespace OrvaneLibrary::Core::EasingTools {

namespace detail {
constexpr float kPi = 3.1415927f;
constexpr float c1 = 1.70158f;
constexpr float c2 = 2.5949094f;  // c1 * 1.525
constexpr float c3 = 2.70158f;    // c1 + 1
constexpr float c4 = 2.0943952f;  // 2 pi / 3
constexpr float c5 = 1.3962635f;  // 2 pi / 4.5 in single precision

inline float Pow2(float b) { return b * b; }
inline float Pow3(float b) {
    const double d = b;
    return static_cast<float>(d * d * d);
}
inline float Pow4(float b) {
    const double d = static_cast<double>(b) * b;
    return static_cast<float>(d * d);
}
inline float Pow5(float b) {
    const double d = b, d2 = d * d;
    return static_cast<float>(d2 * d2 * d);
}
inline float Exp2(float y) { return std::exp2(y); }
// Square root of a value that rounding or an x past the ends may push just below zero.
inline float SafeSqrt(float v) { return std::sqrt(std::max(v, 0.0f)); }
}  // namespace detail

class Easing {
public:
    Easing() = default;

    static float EaseLinear(float x) { return x; }

    static float EaseInSine(float x) { return 1.0f - std::cos(x * detail::kPi * 0.5f); }
    static float EaseOutSine(float x) { return std::sin(x * detail::kPi * 0.5f); }
    static float EaseInOutSine(float x) { return -(std::cos(detail::kPi * x) - 1.0f) / 2.0f; }

    static float EaseInQuad(float x) { return x * x; }
    static float EaseOutQuad(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }
    static float EaseInOutQuad(float x) {
        if (x < 0.5f) return 2.0f * x * x;
        const float a = 2.0f - 2.0f * x;
        return 1.0f - a * a / 2.0f;
    }

    static float EaseInCubic(float x) { return x * x * x; }
    static float EaseOutCubic(float x) { return 1.0f - detail::Pow3(1.0f - x); }
    static float EaseInOutCubic(float x) {
        return x < 0.5f ? 4.0f * x * x * x : 1.0f - detail::Pow3(2.0f - 2.0f * x) / 2.0f;
    }

    static float EaseInQuart(float x) { return x * x * x * x; }
    static float EaseOutQuart(float x) { return 1.0f - detail::Pow4(1.0f - x); }
    static float EaseInOutQuart(float x) {
        return x < 0.5f ? 8.0f * x * x * x * x : 1.0f - detail::Pow4(2.0f - 2.0f * x) / 2.0f;
    }

    static float EaseInQuint(float x) { return x * x * x * x * x; }
    static float EaseOutQuint(float x) { return 1.0f - detail::Pow5(1.0f - x); }
    static float EaseInOutQuint(float x) {
        return x < 0.5f ? 16.0f * x * x * x * x * x : 1.0f - detail::Pow5(2.0f - 2.0f * x) / 2.0f;
    }

    static float EaseInExpo(float x) { return x == 0.0f ? 0.0f : detail::Exp2(10.0f * x - 10.0f); }
    static float EaseOutExpo(float x) { return x == 1.0f ? 1.0f : 1.0f - detail::Exp2(-10.0f * x); }
    static float EaseInOutExpo(float x) {
        if (x == 0.0f) return 0.0f;
        if (x == 1.0f) return 1.0f;
        return x < 0.5f ? detail::Exp2(20.0f * x - 10.0f) / 2.0f : (2.0f - detail::Exp2(10.0f - 20.0f * x)) / 2.0f;
    }

    // The circular forms keep the square root's argument at 0 or above, so x a little past 0..1
    // (an operation's last step) gives the end value instead of NaN.
    static float EaseInCirc(float x) { return 1.0f - detail::SafeSqrt(1.0f - x * x); }
    static float EaseOutCirc(float x) { return detail::SafeSqrt(1.0f - (x - 1.0f) * (x - 1.0f)); }
    static float EaseInOutCirc(float x) {
        if (x < 0.5f) return (1.0f - detail::SafeSqrt(1.0f - (2.0f * x) * (2.0f * x))) / 2.0f;
        const float a = 2.0f - 2.0f * x;
        return (detail::SafeSqrt(1.0f - a * a) + 1.0f) / 2.0f;
    }

    static float EaseInBack(float x) { return detail::c3 * x * x * x - detail::c1 * x * x; }
    static float EaseOutBack(float x) {
        return 1.0f + detail::c3 * detail::Pow3(x - 1.0f) + detail::c1 * detail::Pow2(x - 1.0f);
    }
    static float EaseInOutBack(float x) {
        using detail::c2;
        if (x < 0.5f) return detail::Pow2(2.0f * x) * ((c2 + 1.0f) * 2.0f * x - c2) / 2.0f;
        return (detail::Pow2(2.0f * x - 2.0f) * ((c2 + 1.0f) * (x * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
    }

    static float EaseInElastic(float x) {
        if (x == 0.0f) return 0.0f;
        if (x == 1.0f) return 1.0f;
        return -detail::Exp2(10.0f * x - 10.0f) * std::sin((x * 10.0f - 10.75f) * detail::c4);
    }
    static float EaseOutElastic(float x) {
        if (x == 0.0f) return 0.0f;
        if (x == 1.0f) return 1.0f;
        return detail::Exp2(-10.0f * x) * std::sin((x * 10.0f - 0.75f) * detail::c4) + 1.0f;
    }
    static float EaseInOutElastic(float x) {
        using detail::c5;
        if (x == 0.0f) return 0.0f;
        if (x == 1.0f) return 1.0f;
        if (x < 0.5f) return -(detail::Exp2(20.0f * x - 10.0f) * std::sin((20.0f * x - 11.125f) * c5)) / 2.0f;
        return detail::Exp2(10.0f - 20.0f * x) * std::sin((20.0f * x - 11.125f) * c5) / 2.0f + 1.0f;
    }

    static float EaseInBounce(float x) { return 1.0f - EaseOutBounce(1.0f - x); }
    static float EaseOutBounce(float x) {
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
    static float EaseInOutBounce(float x) {
        return x < 0.5f ? (1.0f - EaseOutBounce(1.0f - 2.0f * x)) / 2.0f
                        : (1.0f + EaseOutBounce(2.0f * x - 1.0f)) / 2.0f;
    }
};

}  // namespace OrvaneLibrary::Core::EasingTools
