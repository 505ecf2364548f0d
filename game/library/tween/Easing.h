#pragma once
// The 31 easing functions of the tween library. Each maps an elapsed fraction x to an eased
// fraction and fits OrvaneOperation::EaseMethod. Arithmetic is single precision; x is not limited,
// a value outside 0..1 goes through the same formula.

namespace OrvaneLibrary::Core::EasingTools {

class Easing {
public:
    Easing() = default;

    static float EaseLinear(float x);

    static float EaseInSine(float x);
    static float EaseOutSine(float x);
    static float EaseInOutSine(float x);

    static float EaseInQuad(float x);
    static float EaseOutQuad(float x);
    static float EaseInOutQuad(float x);

    static float EaseInCubic(float x);
    static float EaseOutCubic(float x);
    static float EaseInOutCubic(float x);

    static float EaseInQuart(float x);
    static float EaseOutQuart(float x);
    static float EaseInOutQuart(float x);

    static float EaseInQuint(float x);
    static float EaseOutQuint(float x);
    static float EaseInOutQuint(float x);

    static float EaseInExpo(float x);
    static float EaseOutExpo(float x);
    static float EaseInOutExpo(float x);

    // The circular forms keep the square root's argument at 0 or above, so x a little past 0..1
    // (an operation's last step) gives the end value instead of NaN.
    static float EaseInCirc(float x);
    static float EaseOutCirc(float x);
    static float EaseInOutCirc(float x);

    static float EaseInBack(float x);
    static float EaseOutBack(float x);
    static float EaseInOutBack(float x);

    static float EaseInElastic(float x);
    static float EaseOutElastic(float x);
    static float EaseInOutElastic(float x);

    static float EaseInBounce(float x);
    static float EaseOutBounce(float x);
    static float EaseInOutBounce(float x);
};

}  // namespace OrvaneLibrary::Core::EasingTools
