#pragma once
// Operations on a scene object's transform: world and local position (straight or along a cubic
// Bézier path), world and local rotation, local scale, a two-phase scale bounce and a rotation
// shake. Build them through OrvaneTools, or construct one and start Execute() on the runner.
#include <optional>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/library/tween/BezierCurve.h"
#include "game/library/tween/OrvaneOperation.h"
#include "game/library/tween/ValueOperation.h"

namespace OrvaneLibrary::Core::Actions {

using MathTools::BezierCurve;

// World position. With a curve the eased fraction is not limited, so overshooting eases follow
// the curve past its ends; the straight path limits it to 0..1.
class Position : public ValueOperation<Position, fl::Transform, fl::Vector3> {
public:
    Position(fl::Transform* _target, fl::Vector3 _endValue, float _duration, float _delay,
             std::optional<BezierCurve> _bezierCurve = std::nullopt, EaseMethod _easingMethod = nullptr,
             Callback _onComplete = nullptr, bool isAdd = false);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "Position";
    static void Write(const Run& r, float e);
    void Finish();
    // A curve is read from the operation at each step.
    Run MakeRun() const {
        Run r = ValueOperation::MakeRun();
        r.extra = bezierCurve.has_value();
        return r;
    }

    const std::optional<BezierCurve> bezierCurve;
};

// Local position. The eased fraction is limited to at most 1 on both paths (a curve can still
// reach back before its start with an in-back ease) and to at least 0 on the straight path.
class LocalPosition : public ValueOperation<LocalPosition, fl::Transform, fl::Vector3> {
public:
    LocalPosition(fl::Transform* _target, fl::Vector3 _endValue, float _duration, float _delay,
                  std::optional<BezierCurve> _bezierCurve = std::nullopt, EaseMethod _easingMethod = nullptr,
                  Callback _onComplete = nullptr, bool isAdd = false);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "LocalPosition";
    static void Write(const Run& r, float e);
    void Finish();
    // A curve is read from the operation at each step.
    Run MakeRun() const {
        Run r = ValueOperation::MakeRun();
        r.extra = bezierCurve.has_value();
        return r;
    }

    const std::optional<BezierCurve> bezierCurve;
};

// World rotation, normalised interpolation. The start is rebuilt from the world Euler angles.
// With isAdd the given rotation is applied after the start one, about the parent's axes.
class Rotation : public ValueOperation<Rotation, fl::Transform, fl::Quaternion> {
public:
    Rotation(fl::Transform* _target, fl::Quaternion _endValue, float _duration, float _delay,
             EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr, bool isAdd = false);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "Rotation";
    static void Write(const Run& r, float e);
    void Finish();
};

// Local rotation, as Rotation; the start is rebuilt from the local Euler angles.
class LocalRotation : public ValueOperation<LocalRotation, fl::Transform, fl::Quaternion> {
public:
    LocalRotation(fl::Transform* _target, fl::Quaternion _endValue, float _duration, float _delay,
                  EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr, bool isAdd = false);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "LocalRotation";
    static void Write(const Run& r, float e);
    void Finish();
};

// Local scale, eased fraction limited to 0..1.
class Scale : public ValueOperation<Scale, fl::Transform, fl::Vector3> {
public:
    Scale(fl::Transform* _target, fl::Vector3 _endValue, float _duration, float _delay,
          EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "Scale";
    static void Write(const Run& r, float e);
    void Finish();
};

// Local scale in two phases with the same ease: start -> value1 over duration1, then
// value1 -> value2 over duration2. Ends on exactly value2.
class Bounce : public OrvaneOperation, public IOrvaneOperation {
public:
    Bounce(fl::Transform* _target, fl::Vector3 _value1, fl::Vector3 _value2, float _duration1, float _duration2,
           float _delay, EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr, bool isFrom0 = false);
    fl::Routine Execute() override;

    fl::Vector3 startValue;

private:
    static constexpr const char* kName = "Bounce";
    static fl::Routine Run(std::shared_ptr<Bounce> op);
    void Write(const fl::Vector3& from, const fl::Vector3& to, float e);

    Callback OnComplete;
    const fl::Ref<fl::Transform> target;
    const fl::Vector3 value1;
    const fl::Vector3 value2;
    const float duration1;
    const float duration2;
    const float delay;
};

// Local rotation swinging nbrShaking times between start x shake and start x inverse(shake)
// (shake = Euler(axes x intensity), about the target's own axes), then back to the start rotation.
// The first swing and the return take half a subdivision (duration / nbrShaking) each.
// nbrShaking below 1 shakes nothing: after the delay the start rotation is written and the
// callback runs (a warning says so when the operation is built).
class Shaking : public OrvaneOperation, public IOrvaneOperation {
public:
    Shaking(fl::Transform* _target, fl::Vector3 _axes, fl::Vector3 _intensity, int _nbrShaking, float _duration,
            float _delay, EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);
    fl::Routine Execute() override;

    fl::Quaternion startValue;

private:
    static constexpr const char* kName = "Shaking";
    static fl::Routine Run(std::shared_ptr<Shaking> op);

    Callback OnComplete;
    const fl::Ref<fl::Transform> target;
    fl::Quaternion endValue;
    fl::Quaternion move1Shake;
    const int nbrShaking;
    const float duration;
    const float delay;
};

}  // namespace OrvaneLibrary::Core::Actions
