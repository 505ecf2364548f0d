#include "game/library/tween/OrvaneTools.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "game/library/tween/CoroutineInstance.h"
#include "game/library/tween/TransformActions.h"

namespace OrvaneLibrary::Core {

namespace {
namespace A = Actions;
using fl::Quaternion;
using fl::RoutineHandle;
using fl::Transform;
using fl::Vector3;

// The transform functions would otherwise read through a null target.
bool Usable(const Transform* target, const char* function) {
    if (fl::IsLive(target)) return true;
    fl::Log::Error(std::string("OrvaneTools.") + function + ": the target is none or destroyed; nothing is started");
    return false;
}

template <class Op>
RoutineHandle Start(const std::shared_ptr<Op>& op) {
    return CoroutineInstance::Instance()->StartRoutine(op->Execute());
}

template <class Op, class... Args>
RoutineHandle Build(const char* function, Transform* target, Args&&... args) {
    if (!Usable(target, function)) return {};
    return Start(std::make_shared<Op>(target, std::forward<Args>(args)...));
}

// Builds, then replaces the captured start value before the routine starts.
template <class Op, class Value, class... Args>
RoutineHandle BuildFrom(const char* function, Transform* target, const Value& start, Args&&... args) {
    if (!Usable(target, function)) return {};
    auto op = std::make_shared<Op>(target, std::forward<Args>(args)...);
    op->startValue = start;
    return Start(op);
}

RoutineHandle BounceFrom0Impl(const char* function, Transform* target, const Vector3& value1, const Vector3& value2,
                              float duration1, float duration2, float delay, OrvaneTools::EaseMethod ease,
                              OrvaneTools::Callback onComplete, bool activate) {
    if (!Usable(target, function)) return {};
    auto op = std::make_shared<A::Bounce>(target, value1, value2, duration1, duration2, delay, std::move(ease),
                                          std::move(onComplete), true);
    fl::SceneObject* object = target->GetSceneObject();
    if (activate && !object->ActiveSelf()) object->SetActive(true);
    return Start(op);
}
}  // namespace

// Positions

RoutineHandle OrvaneTools::LocalPosition(Transform* target, Vector3 endValue, float duration, float delay,
                                         Curve _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::LocalPosition>("LocalPosition", target, endValue, duration, delay, _bezierCurve,
                                   std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::LocalPosition(Transform* target, Vector3 startValue, Vector3 endValue, float duration,
                                         float delay, Curve _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
    return BuildFrom<A::LocalPosition>("LocalPosition", target, startValue, endValue, duration, delay, _bezierCurve,
                                       std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::LocalPositionAdd(Transform* target, Vector3 endValue, float duration, float delay,
                                            Curve _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::LocalPosition>("LocalPositionAdd", target, endValue, duration, delay, _bezierCurve,
                                   std::move(_easeMethod), std::move(onComplete), true);
}
RoutineHandle OrvaneTools::Position(Transform* target, Vector3 endValue, float duration, float delay,
                                    Curve _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Position>("Position", target, endValue, duration, delay, _bezierCurve, std::move(_easeMethod),
                              std::move(onComplete), false);
}
RoutineHandle OrvaneTools::Position(Transform* target, Vector3 startValue, Vector3 endValue, float duration,
                                    float delay, Curve _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
    return BuildFrom<A::Position>("Position", target, startValue, endValue, duration, delay, _bezierCurve,
                                  std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::PositionAdd(Transform* target, Vector3 endValue, float duration, float delay,
                                       Curve _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Position>("PositionAdd", target, endValue, duration, delay, _bezierCurve, std::move(_easeMethod),
                              std::move(onComplete), true);
}

// Rotations

RoutineHandle OrvaneTools::LocalEuler(Transform* target, Vector3 endValue, float duration, float delay,
                                      EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::LocalRotation>("LocalEuler", target, Quaternion::Euler(endValue), duration, delay,
                                   std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::LocalEuler(Transform* target, Vector3 startValue, Vector3 endValue, float duration,
                                      float delay, EaseMethod _easeMethod, Callback onComplete) {
    return BuildFrom<A::LocalRotation>("LocalEuler", target, Quaternion::Euler(startValue), Quaternion::Euler(endValue),
                                       duration, delay, std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::LocalEulerAdd(Transform* target, Vector3 endValue, float duration, float delay,
                                         EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::LocalRotation>("LocalEulerAdd", target, Quaternion::Euler(endValue), duration, delay,
                                   std::move(_easeMethod), std::move(onComplete), true);
}
RoutineHandle OrvaneTools::Euler(Transform* target, Vector3 endValue, float duration, float delay,
                                 EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Rotation>("Euler", target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod),
                              std::move(onComplete), false);
}
RoutineHandle OrvaneTools::Euler(Transform* target, Vector3 startValue, Vector3 endValue, float duration, float delay,
                                 EaseMethod _easeMethod, Callback onComplete) {
    return BuildFrom<A::Rotation>("Euler", target, Quaternion::Euler(startValue), Quaternion::Euler(endValue), duration,
                                  delay, std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::EulerAdd(Transform* target, Vector3 endValue, float duration, float delay,
                                    EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Rotation>("EulerAdd", target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod),
                              std::move(onComplete), true);
}

// Scale

RoutineHandle OrvaneTools::Scale(Transform* target, Vector3 endValue, float duration, float delay,
                                 EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Scale>("Scale", target, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::Scale(Transform* target, Vector3 startValue, Vector3 endValue, float duration, float delay,
                                 EaseMethod _easeMethod, Callback onComplete) {
    return BuildFrom<A::Scale>("Scale", target, startValue, endValue, duration, delay, std::move(_easeMethod),
                               std::move(onComplete));
}
RoutineHandle OrvaneTools::ScaleMultiply(Transform* target, float multiplier, float duration, float delay,
                                         EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "ScaleMultiply")) return {};
    return Build<A::Scale>("ScaleMultiply", target, target->LocalScale() * multiplier, duration, delay,
                           std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::ScaleTo0(Transform* target, float duration, float delay, bool disableObject,
                                    EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "ScaleTo0")) return {};
    Callback done = std::move(onComplete);
    if (disableObject) {
        // The caller's callback first, then the deactivation.
        done = [callback = std::move(done), kept = fl::Ref<Transform>(target)] {
            if (callback) callback();
            if (kept) kept->GetSceneObject()->SetActive(false);
        };
    }
    return Build<A::Scale>("ScaleTo0", target, Vector3(0.001f, 0.001f, 0.001f), duration, delay,
                           std::move(_easeMethod), std::move(done));
}

// Bounces

RoutineHandle OrvaneTools::Bounce(Transform* target, Vector3 value1, float duration1, float duration2, float delay,
                                  EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "Bounce")) return {};
    return Build<A::Bounce>("Bounce", target, value1, target->LocalScale(), duration1, duration2, delay,
                            std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::Bounce(Transform* target, Vector3 value1, Vector3 value2, float duration1, float duration2,
                                  float delay, EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Bounce>("Bounce", target, value1, value2, duration1, duration2, delay, std::move(_easeMethod),
                            std::move(onComplete), false);
}
RoutineHandle OrvaneTools::BounceFrom0(Transform* target, Vector3 value1, float duration1, float duration2,
                                       float delay, EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "BounceFrom0")) return {};
    return BounceFrom0Impl("BounceFrom0", target, value1, target->LocalScale(), duration1, duration2, delay,
                           std::move(_easeMethod), std::move(onComplete), true);
}
RoutineHandle OrvaneTools::BounceFrom0(Transform* target, Vector3 value1, Vector3 value2, float duration1,
                                       float duration2, float delay, EaseMethod _easeMethod, Callback onComplete) {
    return BounceFrom0Impl("BounceFrom0", target, value1, value2, duration1, duration2, delay, std::move(_easeMethod),
                           std::move(onComplete), true);
}
RoutineHandle OrvaneTools::BounceMultiply(Transform* target, float multiplier1, float duration1, float duration2) {
    return BounceMultiply(target, multiplier1, duration1, duration2, 0.0f, nullptr, nullptr);
}
RoutineHandle OrvaneTools::BounceMultiply(Transform* target, float multiplier1, float duration1, float duration2,
                                          float delay, EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "BounceMultiply")) return {};
    const Vector3 scale = target->LocalScale();
    return Build<A::Bounce>("BounceMultiply", target, scale * multiplier1, scale, duration1, duration2, delay,
                            std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::BounceMultiply(Transform* target, float multiplier1, float multiplier2, float duration1,
                                          float duration2, float delay, EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "BounceMultiply")) return {};
    const Vector3 scale = target->LocalScale();
    return Build<A::Bounce>("BounceMultiply", target, scale * multiplier1, scale * multiplier2, duration1, duration2,
                            delay, std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::BounceMultiplyFrom0(Transform* target, float multiplier1, float duration1, float duration2) {
    return BounceMultiplyFrom0(target, multiplier1, duration1, duration2, 0.0f, nullptr, nullptr);
}
RoutineHandle OrvaneTools::BounceMultiplyFrom0(Transform* target, float multiplier1, float duration1, float duration2,
                                               float delay, EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "BounceMultiplyFrom0")) return {};
    const Vector3 scale = target->LocalScale();
    return BounceFrom0Impl("BounceMultiplyFrom0", target, scale * multiplier1, scale, duration1, duration2, delay,
                           std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::BounceMultiplyFrom0(Transform* target, float multiplier1, float multiplier2,
                                               float duration1, float duration2, float delay, EaseMethod _easeMethod,
                                               Callback onComplete) {
    if (!Usable(target, "BounceMultiplyFrom0")) return {};
    const Vector3 scale = target->LocalScale();
    return BounceFrom0Impl("BounceMultiplyFrom0", target, scale * multiplier1, scale * multiplier2, duration1,
                           duration2, delay, std::move(_easeMethod), std::move(onComplete), false);
}

// Shakes

RoutineHandle OrvaneTools::Shaking(Transform* target, Vector3 axes, float intensity, int nbrOfShake,
                                   float totalDuration, float delay, EaseMethod _easeMethod, Callback onComplete) {
    return Shaking(target, axes, Vector3(intensity, intensity, intensity), nbrOfShake, totalDuration, delay,
                   std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::Shaking(Transform* target, Vector3 axes, Vector3 intensity, int nbrOfShake,
                                   float totalDuration, float delay, EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Shaking>("Shaking", target, axes, intensity, nbrOfShake, totalDuration, delay,
                             std::move(_easeMethod), std::move(onComplete));
}

}  // namespace OrvaneLibrary::Core
