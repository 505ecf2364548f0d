/*
 * Moves a transform's position, rotation or scale from a start to an end value over time. The
 * single-value operations supply a start, a Write for one eased fraction and a Finish for the
 * exact end, and leave the stepping to their ValueOperation base. Bounce and Shaking have several
 * phases, so they run their own coroutines, in which t climbs from 0 to 1 once per phase. A start
 * taken from the target is read when the operation is built, before any delay. Both coroutines
 * test the target after each wait and, once it is gone, stop without the completion callback.
 */
#include "game/library/tween/TransformActions.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace OrvaneLibrary::Core::Actions {

namespace {
// Start values of a target that is none are the identity values; the routine then ends at once.
fl::Vector3 WorldPositionOf(fl::Transform* t) { return fl::IsLive(t) ? t->Position() : fl::Vector3{}; }
fl::Vector3 LocalPositionOf(fl::Transform* t) { return fl::IsLive(t) ? t->LocalPosition() : fl::Vector3{}; }
fl::Vector3 LocalScaleOf(fl::Transform* t) { return fl::IsLive(t) ? t->LocalScale() : fl::Vector3::One(); }
// Rebuilt from the Euler angles, as the engine reports them.
fl::Quaternion WorldRotationOf(fl::Transform* t) {
    return fl::IsLive(t) ? fl::Quaternion::Euler(t->EulerAngles()) : fl::Quaternion::Identity();
}
fl::Quaternion LocalRotationOf(fl::Transform* t) {
    return fl::IsLive(t) ? fl::Quaternion::Euler(t->LocalEulerAngles()) : fl::Quaternion::Identity();
}

// The clamp holds overshooting eases at the ends, since the lerp itself has no limit: from 0 to
// 10, a fraction of 1.2 gives 10 and -0.1 gives 0.
fl::Vector3 Straight(const fl::Vector3& from, const fl::Vector3& to, float e) {
    return fl::Vector3::LerpUnclamped(from, to, fl::Mathf::Clamp01(e));
}
// Both control points are offsets from the start, p1 included, not from the end: with from (2,0,0)
// and p0 (0,1,0) the first control point is (2,1,0). The fraction is passed on unlimited, so a
// caller that wants a limit applies it first.
fl::Vector3 Curved(const fl::Vector3& from, const fl::Vector3& to, const BezierCurve& c, float e) {
    return BezierCurve::QuadraticBezierCurves(from, from + c.p0(), from + c.p1(), to, e);
}
}  // namespace

// Position

Position::Position(fl::Transform* _target, fl::Vector3 _endValue, float _duration, float _delay,
                   std::optional<BezierCurve> _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : ValueOperation(
          _target, WorldPositionOf(_target),
          [&](const fl::Vector3& start) { return isAdd ? _endValue + start : _endValue; }, _duration, _delay,
          std::move(_easingMethod), std::move(_onComplete)),
      bezierCurve(_bezierCurve) {}

// MakeRun sets extra exactly when bezierCurve holds a value, so the optional may be dereferenced
// in that branch only.
void Position::Write(const Run& r, float e) {
    r.target->SetPosition(r.extra ? Curved(r.from, r.to, *r.op->bezierCurve, e) : Straight(r.from, r.to, e));
}

// Lands on the exact end, whatever fraction the ease gave last.
void Position::Finish() { target->SetPosition(endValue); }

// LocalPosition

LocalPosition::LocalPosition(fl::Transform* _target, fl::Vector3 _endValue, float _duration, float _delay,
                             std::optional<BezierCurve> _bezierCurve, EaseMethod _easingMethod, Callback _onComplete,
                             bool isAdd)
    : ValueOperation(
          _target, LocalPositionOf(_target),
          [&](const fl::Vector3& start) { return isAdd ? _endValue + start : _endValue; }, _duration, _delay,
          std::move(_easingMethod), std::move(_onComplete)),
      bezierCurve(_bezierCurve) {}

void LocalPosition::Write(const Run& r, float e) {
    // Applied before the path is chosen, so it also holds the curve at its end: 1.1 becomes 1,
    // while -0.1 passes through and only the straight path raises it to 0.
    e = fl::Mathf::Min(e, 1.0f);
    r.target->SetLocalPosition(r.extra ? Curved(r.from, r.to, *r.op->bezierCurve, e) : Straight(r.from, r.to, e));
}

void LocalPosition::Finish() { target->SetLocalPosition(endValue); }

// Rotation

Rotation::Rotation(fl::Transform* _target, fl::Quaternion _endValue, float _duration, float _delay,
                   EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : ValueOperation(
          _target, WorldRotationOf(_target),
          [&](const fl::Quaternion& start) { return isAdd ? _endValue * start : _endValue; }, _duration, _delay,
          std::move(_easingMethod), std::move(_onComplete)) {}

// The fraction is not limited here, unlike the straight position and scale paths.
void Rotation::Write(const Run& r, float e) { r.target->SetRotation(fl::Quaternion::Lerp(r.from, r.to, e)); }

void Rotation::Finish() { target->SetRotation(endValue); }

// LocalRotation

LocalRotation::LocalRotation(fl::Transform* _target, fl::Quaternion _endValue, float _duration, float _delay,
                             EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : ValueOperation(
          _target, LocalRotationOf(_target),
          [&](const fl::Quaternion& start) { return isAdd ? _endValue * start : _endValue; }, _duration, _delay,
          std::move(_easingMethod), std::move(_onComplete)) {}

void LocalRotation::Write(const Run& r, float e) {
    r.target->SetLocalRotation(fl::Quaternion::Lerp(r.from, r.to, e));
}

void LocalRotation::Finish() { target->SetLocalRotation(endValue); }

// Scale

Scale::Scale(fl::Transform* _target, fl::Vector3 _endValue, float _duration, float _delay, EaseMethod _easingMethod,
             Callback _onComplete)
    : ValueOperation(_target, LocalScaleOf(_target), _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}

void Scale::Write(const Run& r, float e) { r.target->SetLocalScale(Straight(r.from, r.to, e)); }

void Scale::Finish() { target->SetLocalScale(endValue); }

// Bounce

Bounce::Bounce(fl::Transform* _target, fl::Vector3 _value1, fl::Vector3 _value2, float _duration1, float _duration2,
               float _delay, EaseMethod _easingMethod, Callback _onComplete, bool isFrom0)
    : OrvaneOperation(std::move(_easingMethod)),
      startValue(isFrom0 ? fl::Vector3::Zero() : LocalScaleOf(_target)),
      OnComplete(std::move(_onComplete)),
      target(_target),
      value1(_value1),
      value2(_value2),
      duration1(_duration1),
      duration2(_duration2),
      delay(_delay) {}

// Run is static and takes the shared pointer by value, so the coroutine frame itself holds the
// operation across its waits.
fl::Routine Bounce::Execute() { return Run(Keep(*this)); }

// Goes through Straight, so an overshooting ease cannot push the scale past the end of a phase;
// the overshoot has to come from value1 itself.
void Bounce::Write(const fl::Vector3& from, const fl::Vector3& to, float e) {
    target->SetLocalScale(Straight(from, to, e));
}

fl::Routine Bounce::Run(std::shared_ptr<Bounce> op) {
    float t = 0.0f;
    bool reported = false;
    // Nothing is written before the delay is over, so a bounce from 0 leaves the target at its
    // present scale until then.
    if (op->delay > 0.0f) co_await fl::WaitSeconds{op->delay};
    while (t < 1.0f) {
        if (Gone(op->target, kName)) co_return;
        t = Advance(t, op->duration1);
        float e = 0.0f;
        // When no eased fraction is available the scale stays as it is for this frame, but t has
        // already moved on, so the phase still ends.
        if (op->EasedFraction(t, e, reported, kName)) op->Write(op->startValue, op->value1, e);
        co_await fl::WaitNextFrame{};
    }
    if (Gone(op->target, kName)) co_return;
    // Overwritten in this same frame by the second phase's first step.
    op->target->SetLocalScale(op->value1);
    // Any excess over 1 from the first phase is dropped. No wait lies between the phases, so the
    // second one takes its first step in this same frame.
    t = 0.0f;
    while (t < 1.0f) {
        if (Gone(op->target, kName)) co_return;
        t = Advance(t, op->duration2);
        float e = 0.0f;
        if (op->EasedFraction(t, e, reported, kName)) op->Write(op->value1, op->value2, e);
        co_await fl::WaitNextFrame{};
    }
    if (Gone(op->target, kName)) co_return;
    op->target->SetLocalScale(op->value2);
    if (op->OnComplete) op->OnComplete();
}

// Shaking

Shaking::Shaking(fl::Transform* _target, fl::Vector3 _axes, fl::Vector3 _intensity, int _nbrShaking, float _duration,
                 float _delay, EaseMethod _easingMethod, Callback _onComplete)
    : OrvaneOperation(std::move(_easingMethod)),
      startValue(fl::IsLive(_target) ? _target->LocalRotation() : fl::Quaternion::Identity()),
      OnComplete(std::move(_onComplete)),
      target(_target),
      move1Shake(fl::Quaternion::Euler(_axes.x * _intensity.x, _axes.y * _intensity.y, _axes.z * _intensity.z)),
      nbrShaking(_nbrShaking),
      duration(_duration),
      delay(_delay) {
    // Target of the first swing; Run replaces it after each swing.
    endValue = startValue * move1Shake;
    if (nbrShaking < 1)
        fl::Log::Warning("Shaking: the number of shakes is " + std::to_string(nbrShaking) +
                         "; it must be at least 1, so the target only gets its start rotation back");
}

fl::Routine Shaking::Execute() { return Run(Keep(*this)); }

fl::Routine Shaking::Run(std::shared_ptr<Shaking> op) {
    float t = 0.0f;
    bool reported = false;
    const int n = op->nbrShaking;
    // The test avoids a division by zero and a negative swing time when there are no shakes.
    const float s = n > 0 ? op->duration / static_cast<float>(n) : 0.0f;
    fl::Quaternion lastRot = op->startValue;
    if (op->delay > 0.0f) co_await fl::WaitSeconds{op->delay};
    for (int i = 0;; ++i) {
        // With n below 1 this breaks out on the first pass, before any swing. Otherwise it
        // replaces the side prepared after the last swing with the start rotation, for the return.
        if (i >= n) {
            op->endValue = op->startValue;
            break;
        }
        // The first swing covers only the way from the centre to one side, so it gets half the
        // time. With a duration of 3 and 3 shakes, s is 1 and the swings take 0.5, 1 and 1; the
        // return adds 0.5, which makes 3 again.
        const float swing = i == 0 ? s * 0.5f : s;
        while (t < 1.0f) {
            if (Gone(op->target, kName)) co_return;
            t = Advance(t, swing);
            float e = 0.0f;
            if (op->EasedFraction(t, e, reported, kName))
                op->target->SetLocalRotation(fl::Quaternion::Lerp(lastRot, op->endValue, fl::Mathf::Min(e, 1.0f)));
            co_await fl::WaitNextFrame{};
        }
        if (Gone(op->target, kName)) co_return;
        // Each swing starts from wherever the target is now; the next one goes to the other side.
        lastRot = op->target->LocalRotation();
        // Swing 0 goes to start x shake, so after an even i the inverse side follows and after an
        // odd i the shake side. Both are built from startValue, so errors do not add up from swing
        // to swing.
        op->endValue = (i % 2 == 1) ? op->startValue * op->move1Shake
                                    : op->startValue * fl::Quaternion::Inverse(op->move1Shake);
        t = 0.0f;
    }
    // The return swing is linear; with no swings at all there is nothing to return from.
    if (n > 0) {
        while (t < 1.0f) {
            if (Gone(op->target, kName)) co_return;
            // Capped because a long frame can carry t past 1.
            t = fl::Mathf::Min(Advance(t, s * 0.5f), 1.0f);
            op->target->SetLocalRotation(fl::Quaternion::Lerp(lastRot, op->endValue, t));
            co_await fl::WaitNextFrame{};
        }
    }
    if (Gone(op->target, kName)) co_return;
    // Sets the start rotation exactly; with no shakes this is the only write.
    op->target->SetLocalRotation(op->endValue);
    if (op->OnComplete) op->OnComplete();
}

}  // namespace OrvaneLibrary::Core::Actions
