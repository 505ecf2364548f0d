#pragma once
// The 31 easing functions of the tween library. Each maps an elapsed fraction x to an eased
// fraction and fits OrvaneOperation::EaseMethod. Arithmetic is single precision; x is not limited,
// a value outside 0..1 goes through the same formula.
//
// Defined here so direct calls inline. Integer powers are repeated multiplications, as the in forms
// always were: a general power function costs a call, and is itself off by up to one unit in the
// last place, as the products are.
//
// Several forms are written in an order that gives the same float, bit for bit, as the formula read
// left to right, with fewer instructions: halving and doubling are exact, so 1 - b/2 is b * -0.5 + 1
// and (x * pi) * 0.5 is x * (pi / 2); and 2 - 2x is -(2x - 2) exactly, which an odd power carries
// out as a sign and an even power drops. Constants then end up added, not subtracted from, which
// needs no register copy.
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
inline float Pow3(float b) { return b * b * b; }
inline float Pow4(float b) {
    const float b2 = b * b;
    return b2 * b2;
}
inline float Pow5(float b) {
    const float b2 = b * b;
    return b2 * b2 * b;
}
inline float Exp2(float y) { return std::exp2(y); }
// Square root of a value that rounding or an x past the ends may push just below zero. On x86 the
// clamp is one maxss, which keeps a NaN as std::max(v, 0) does, and sqrtss is the same correctly
// rounded root without std::sqrt's errno branch: no branch at all. Written as instructions because the
// intrinsics want a vector, and filling one costs a shuffle or a trip through an integer register.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE__)))
inline float SafeSqrt(float v) {
    float r = 0.0f;
    asm("maxss %1, %0" : "+x"(r) : "x"(v));
    asm("sqrtss %0, %0" : "+x"(r));
    return r;
}
#else
inline float SafeSqrt(float v) { return std::sqrt(std::max(v, 0.0f)); }
#endif
}  // namespace detail

class Easing {
public:
    Easing() = default;

    static float EaseLinear(float x) { return x; }

    static float EaseInSine(float x) { return 1.0f - std::cos(x * (detail::kPi * 0.5f)); }
    static float EaseOutSine(float x) { return std::sin(x * (detail::kPi * 0.5f)); }
    static float EaseInOutSine(float x) { return 0.5f - std::cos(detail::kPi * x) * 0.5f; }

    static float EaseInQuad(float x) { return x * x; }
    static float EaseOutQuad(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }
    static float EaseInOutQuad(float x) {
        if (x < 0.5f) return 2.0f * x * x;
        const float t = x * 2.0f - 2.0f;  // -(2 - 2x)
        return t * t * -0.5f + 1.0f;
    }

    static float EaseInCubic(float x) { return x * x * x; }
    static float EaseOutCubic(float x) { return detail::Pow3(x - 1.0f) + 1.0f; }
    static float EaseInOutCubic(float x) {
        if (x < 0.5f) return 4.0f * x * x * x;
        return detail::Pow3(x * 2.0f - 2.0f) * 0.5f + 1.0f;
    }

    static float EaseInQuart(float x) { return detail::Pow4(x); }
    static float EaseOutQuart(float x) { return 1.0f - detail::Pow4(1.0f - x); }
    static float EaseInOutQuart(float x) {
        const float a = x + x;  // exact, so a < 1 is x < 0.5 and a - 2 is 2x - 2
        if (a < 1.0f) return detail::Pow4(a) * 0.5f;  // 8 x^4, not lost below the normal range
        return detail::Pow4(a - 2.0f) * -0.5f + 1.0f;
    }

    static float EaseInQuint(float x) { return detail::Pow5(x); }
    static float EaseOutQuint(float x) { return detail::Pow5(x - 1.0f) + 1.0f; }
    static float EaseInOutQuint(float x) {
        if (x < 0.5f) return detail::Pow5(x) * 16.0f;
        return detail::Pow5(x * 2.0f - 2.0f) * 0.5f + 1.0f;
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
        if (x < 0.5f) {
            const float a = x + x;
            return 0.5f - detail::SafeSqrt(1.0f - a * a) * 0.5f;
        }
        const float t = x * 2.0f - 2.0f;
        return detail::SafeSqrt(1.0f - t * t) * 0.5f + 0.5f;
    }

    // c3 x^3 - c1 x^2 and 1 + c3 (x-1)^3 + c1 (x-1)^2, with the square factored out.
    static float EaseInBack(float x) { return x * x * (detail::c3 * x - detail::c1); }
    static float EaseOutBack(float x) {
        const float a = x - 1.0f;
        return 1.0f + a * a * (detail::c3 * a + detail::c1);
    }
    static float EaseInOutBack(float x) {
        using detail::c2;
        const float a = x + x;  // exact, so a < 1 is x < 0.5 and a - 2 is 2x - 2
        if (a < 1.0f) return a * a * ((c2 + 1.0f) * a - c2) * 0.5f;
        const float t = a - 2.0f;
        return t * t * ((c2 + 1.0f) * t + c2) * 0.5f + 1.0f;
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
        // The first piece is the others' parabola with no shift and no lift (x - 0 and n1 x x + 0 change
        // no bit: n1 x x is never -0), so the pieces only pick two constants and share one evaluation.
        // The third threshold is 0.9090909090909091 compared in double precision. No float lies between
        // it and 2.5f / 2.75f (the float just above it), so that float test is the same one. Each test
        // is "not below", so a NaN takes the last piece as it does in the formula.
        float shift = 0.0f, lift = 0.0f;
        if (!(x < 1.0f / 2.75f)) {
            shift = 0.54545456f, lift = 0.75f;
            if (!(x < 2.0f / 2.75f)) {
                shift = 0.81818181f, lift = 0.9375f;
                if (!(x < 2.5f / 2.75f)) shift = 0.95454544f, lift = 0.984375f;
            }
        }
        const float a = x - shift;
        return n1 * a * a + lift;
    }
    static float EaseInOutBounce(float x) {
        return x < 0.5f ? (1.0f - EaseOutBounce(1.0f - 2.0f * x)) / 2.0f
                        : (1.0f + EaseOutBounce(2.0f * x - 1.0f)) / 2.0f;
    }
};

}  // namespace OrvaneLibrary::Core::EasingTools
