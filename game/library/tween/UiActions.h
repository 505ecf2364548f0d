#pragma once
// Operations on UI elements and plain values: anchored position, rotation and wobble in the
// element's plane, the colour of an image, sprite or text, an image's fill amount, and a float
// handed to a callback. Build them through OrvaneTools, or construct one and start Execute() on
// the runner.
#include <functional>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/library/tween/OrvaneOperation.h"
#include "game/library/tween/ValueOperation.h"
#include "game/library/tween/TransformActions.h"

namespace OrvaneLibrary::Core::Actions {

// Anchored position of a UI rectangle, eased fraction limited to 0..1.
class PositionUI : public ValueOperation<PositionUI, fl::RectTransform, fl::Vector2> {
public:
    PositionUI(fl::RectTransform* _target, fl::Vector2 _endValue, float _duration, float _delay,
               EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr, bool isAdd = false);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "PositionUI";
    static void Write(const Run& r, float e);
    void Finish();
};

// Local rotation about z (degrees), normalised interpolation. With isAdd the turn is applied after
// the start rotation (given rotation on the left).
class RotationUI : public ValueOperation<RotationUI, fl::Transform, fl::Quaternion> {
public:
    RotationUI(fl::Transform* _target, float _endValue, float _duration, float _delay,
               EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr, bool isAdd = false);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "RotationUI";
    static void Write(const Run& r, float e);
    void Finish();
};

// The rotation shake of Shaking, about z only, so the element wobbles in its plane.
class ShakingUI : public Shaking {
public:
    ShakingUI(fl::Transform* _target, float _intensity, int _nbrShaking, float _duration, float _delay,
              EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);
};

// Colour of a UI image, a sprite renderer or a UI text, per channel, eased fraction limited to 0..1.
// Exactly one of the three targets is set; each step writes to the first of them still alive.
class ColorImageUI : public OrvaneOperation, public IOrvaneOperation {
public:
    ColorImageUI(fl::Image* _target, fl::Color _endValue, float _duration, float _delay,
                 EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);
    ColorImageUI(fl::SpriteRenderer* _target, fl::Color _endValue, float _duration, float _delay,
                 EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);
    ColorImageUI(fl::Text* _target, fl::Color _endValue, float _duration, float _delay,
                 EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);
    fl::Routine Execute() override;

    fl::Color startValue;

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "ColorImageUI";
    ColorImageUI(fl::Image* image, fl::SpriteRenderer* sprite, fl::Text* text, fl::Color start, fl::Color end,
                 float duration, float delay, EaseMethod ease, Callback onComplete);
    bool TargetLive() const { return target || target2 || target3; }
    void Write(const fl::Color& c);
    void Step(float e);
    void Finish();

    Callback OnComplete;
    const fl::Ref<fl::Image> target;
    const fl::Ref<fl::SpriteRenderer> target2;
    const fl::Ref<fl::Text> target3;
    const fl::Color endValue;
    const float duration;
    const float delay;
};

// Fill amount of a UI image, from the given start, eased fraction limited to 0..1.
class FillImageUI : public ValueOperation<FillImageUI, fl::Image, float> {
public:
    FillImageUI(fl::Image* _target, float _startValue, float _endValue, float _duration, float _delay,
                EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "FillImageUI";
    static void Write(const Run& r, float e);
    void Finish();
};

// A float from startValue to endValue handed to a callback each step; no target. There is no
// final call of the callback: since the ease sees the fraction limited to 1, the last step already
// hands over exactly endValue.
class Interpolation : public OrvaneOperation, public IOrvaneOperation {
public:
    using FloatCallback = std::function<void(float)>;

    Interpolation(float _startValue, float _endValue, float _duration, float _delay, FloatCallback _callback,
                  EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);
    fl::Routine Execute() override;

    float startValue;

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "Interpolation";
    bool TargetLive() const { return true; }
    void Step(float e);
    void Finish() {}

    Callback OnComplete;
    FloatCallback callback;
    const float endValue;
    const float duration;
    const float delay;
};

}  // namespace OrvaneLibrary::Core::Actions
