#pragma once
// The shape most operations share: one target, a value from startValue to endValue over `duration`
// seconds after `delay`, then the completion callback. The fields stand in the order every such
// operation lists them; an operation adds only its name, its Write(run, e) (one step, from the
// packed Run) and Finish() (the final write), and what else it needs (a path, say).
#include <utility>

#include "engine/core/Object.h"
#include "game/library/tween/OrvaneOperation.h"

namespace OrvaneLibrary::Core {

template <class Self, class Target, class Value>
class ValueOperation : public OrvaneOperation, public IOrvaneOperation {
public:
    fl::Routine Execute() override { return RunValueSteps(Keep(static_cast<Self&>(*this))); }

    Value startValue;

protected:
    friend class Core::OrvaneOperation;
    using Run = ValueRun<Self, Target, Value>;

    // The run's state as the first step sees it; an operation with more to read sets `extra`.
    Run MakeRun() const {
        Target* object = target.Get();
        return Run{object ? object->Cell() : nullptr, object, static_cast<const Self*>(this), DirectEase(),
                   startValue, endValue, duration};
    }

    ValueOperation(Target* _target, Value _startValue, Value _endValue, float _duration, float _delay,
                   EaseMethod _easingMethod, Callback _onComplete)
        : ValueOperation(_target, _startValue, [&](const Value&) { return _endValue; }, _duration, _delay,
                         std::move(_easingMethod), std::move(_onComplete)) {}
    // The end value computed from the start value (an end given relative to the start).
    template <class EndOf>
    ValueOperation(Target* _target, Value _startValue, EndOf&& endOf, float _duration, float _delay,
                   EaseMethod _easingMethod, Callback _onComplete)
        : OrvaneOperation(std::move(_easingMethod)),
          startValue(_startValue),
          OnComplete(std::move(_onComplete)),
          target(_target),
          endValue(endOf(startValue)),
          duration(_duration),
          delay(_delay) {}

    Callback OnComplete;
    const fl::Ref<Target> target;
    const Value endValue;
    const float duration;
    const float delay;
};

}  // namespace OrvaneLibrary::Core
