/*
 * Fixes the start and end of a UI tween at construction, then turns eased fractions into writes on
 * the element or calls of a callback. Most constructors read the target's current value as the
 * start, so a change made during the delay is not picked up. During a run, Write or Step handles
 * an intermediate fraction and Finish sets the exact end value. The colour and float operations
 * supply their own Execute() and Step(); the others get theirs from their base classes.
 */
#include "game/library/tween/UiActions.h"

#include "engine/math/Mathf.h"

namespace OrvaneLibrary::Core::Actions {

namespace {
// Start values of a target that is none; the routine then ends at once.
fl::Vector2 AnchoredOf(fl::RectTransform* r) { return fl::IsLive(r) ? r->AnchoredPosition() : fl::Vector2{}; }
fl::Quaternion LocalRotationOf(fl::Transform* t) {
    // The constructors call this before any liveness check of the run, so a null or destroyed
    // target must be caught here.
    return fl::IsLive(t) ? t->LocalRotation() : fl::Quaternion::Identity();
}
template <class T>
fl::Color ColorOf(T* c) {
    return fl::IsLive(c) ? c->Color() : fl::Color::White();
}
}  // namespace

// PositionUI

PositionUI::PositionUI(fl::RectTransform* _target, fl::Vector2 _endValue, float _duration, float _delay,
                       EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : ValueOperation(
          _target, AnchoredOf(_target), [&](const fl::Vector2& start) { return isAdd ? _endValue + start : _endValue; },
          _duration, _delay, std::move(_easingMethod), std::move(_onComplete)) {}

// An ease that overshoots, say e = 1.2, still gives the end position, because Lerp limits the
// fraction.
void PositionUI::Write(const Run& r, float e) { r.target->SetAnchoredPosition(fl::Vector2::Lerp(r.from, r.to, e)); }

// Needs a live target. Writing endValue directly makes the result exact even if the ease ends at
// 0.98.
void PositionUI::Finish() { target->SetAnchoredPosition(endValue); }

// RotationUI

RotationUI::RotationUI(fl::Transform* _target, float _endValue, float _duration, float _delay, EaseMethod _easingMethod,
                       Callback _onComplete, bool isAdd)
    : ValueOperation(
          _target, LocalRotationOf(_target),
          [&](const fl::Quaternion& start) {
              // With a start of 30 degrees and _endValue 90, isAdd ends at 120, otherwise at 90.
              // This runs once, during construction, so changing startValue later does not move
              // the end.
              return isAdd ? fl::Quaternion::Euler(0, 0, _endValue) * start : fl::Quaternion::Euler(0, 0, _endValue);
          },
          _duration, _delay, std::move(_easingMethod), std::move(_onComplete)) {}

void RotationUI::Write(const Run& r, float e) {
    // Only orientations are blended, so full turns are lost: 450 degrees ends in the same
    // orientation as 90.
    r.target->SetLocalRotation(fl::Quaternion::Lerp(r.from, r.to, e));
}

void RotationUI::Finish() { target->SetLocalRotation(endValue); }

// ShakingUI

ShakingUI::ShakingUI(fl::Transform* _target, float _intensity, int _nbrShaking, float _duration, float _delay,
                     EaseMethod _easingMethod, Callback _onComplete)
    : Shaking(_target, fl::Vector3(0, 0, 1), fl::Vector3(0, 0, _intensity), _nbrShaking, _duration, _delay,
              std::move(_easingMethod), std::move(_onComplete)) {}

// ColorImageUI

ColorImageUI::ColorImageUI(fl::Image* image, fl::SpriteRenderer* sprite, fl::Text* text, fl::Color start,
                           fl::Color end, float _duration, float _delay, EaseMethod ease, Callback onComplete)
    : OrvaneOperation(std::move(ease)),
      startValue(start),
      OnComplete(std::move(onComplete)),
      target(image),
      target2(sprite),
      target3(text),
      endValue(end),
      duration(_duration),
      delay(_delay) {}

// The two null slots make Write fall through to the one target given.
ColorImageUI::ColorImageUI(fl::Image* _target, fl::Color _endValue, float _duration, float _delay,
                           EaseMethod _easingMethod, Callback _onComplete)
    : ColorImageUI(_target, nullptr, nullptr, ColorOf(_target), _endValue, _duration, _delay,
                   std::move(_easingMethod), std::move(_onComplete)) {}

ColorImageUI::ColorImageUI(fl::SpriteRenderer* _target, fl::Color _endValue, float _duration, float _delay,
                           EaseMethod _easingMethod, Callback _onComplete)
    : ColorImageUI(nullptr, _target, nullptr, ColorOf(_target), _endValue, _duration, _delay,
                   std::move(_easingMethod), std::move(_onComplete)) {}

ColorImageUI::ColorImageUI(fl::Text* _target, fl::Color _endValue, float _duration, float _delay,
                           EaseMethod _easingMethod, Callback _onComplete)
    : ColorImageUI(nullptr, nullptr, _target, ColorOf(_target), _endValue, _duration, _delay,
                   std::move(_easingMethod), std::move(_onComplete)) {}

fl::Routine ColorImageUI::Execute() { return RunSteps(Keep(*this)); }

void ColorImageUI::Write(const fl::Color& c) {
    // The handles are looked up again on every write, so a target destroyed between steps is
    // skipped; with none left, nothing is written.
    if (fl::Image* image = target.Get()) {
        image->SetColor(c);
    } else if (fl::SpriteRenderer* sprite = target2.Get()) {
        sprite->SetColor(c);
    } else if (fl::Text* text = target3.Get()) {
        text->SetColor(c);
    }
}

// startValue is public and read afresh here, so changing it mid-run shifts the following steps.
void ColorImageUI::Step(float e) { Write(fl::Color::Lerp(startValue, endValue, e)); }

void ColorImageUI::Finish() { Write(endValue); }

// FillImageUI

FillImageUI::FillImageUI(fl::Image* _target, float _startValue, float _endValue, float _duration, float _delay,
                         EaseMethod _easingMethod, Callback _onComplete)
    : ValueOperation(_target, _startValue, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}

void FillImageUI::Write(const Run& r, float e) {
    // The clamp limits the fraction, not the amount: 0.2 to 0.8 at e = 0.5 gives 0.5, while an end
    // of 1.5 would be passed on as it is.
    r.target->SetFillAmount(r.from + (r.to - r.from) * fl::Mathf::Clamp01(e));
}

void FillImageUI::Finish() { target->SetFillAmount(endValue); }

// Interpolation

Interpolation::Interpolation(float _startValue, float _endValue, float _duration, float _delay,
                             FloatCallback _callback, EaseMethod _easingMethod, Callback _onComplete)
    : OrvaneOperation(std::move(_easingMethod)),
      startValue(_startValue),
      OnComplete(std::move(_onComplete)),
      callback(std::move(_callback)),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

// TargetLive() is always true here, so no destroyed object stops the run; whatever the callback
// captures must stay valid while it lasts.
fl::Routine Interpolation::Execute() { return RunSteps(Keep(*this)); }

void Interpolation::Step(float e) {
    // Calling an empty std::function would throw, so without a callback the step does nothing.
    // Falling ranges work too: 10 to 0 at e = 0.25 hands over 7.5.
    if (callback) callback(startValue + (endValue - startValue) * fl::Mathf::Clamp01(e));
}

}  // namespace OrvaneLibrary::Core::Actions
