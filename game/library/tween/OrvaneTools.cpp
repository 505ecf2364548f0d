/*
 * Starts tweens on scene objects: each public function turns a target and its values into an
 * operation and hands that operation's routine to CoroutineInstance, except
 * GradientMaterialCreator, which returns a material at once. The path is the same throughout:
 * check the target, look up the component when one is needed, build the operation with Make(),
 * optionally replace its start value, then call Start(). That order matters, because building
 * reads from the target and the routine works from whatever start value the operation holds by
 * then. When a check fails, an error is logged, an empty handle comes back and the completion
 * callback is not called. No state is kept here between calls; a running tween lives in its
 * operation and routine.
 */
#include "game/library/tween/OrvaneTools.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/RecyclingAllocator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/library/tween/CoroutineInstance.h"
#include "game/library/tween/MaterialActions.h"
#include "game/library/tween/TransformActions.h"
#include "game/library/tween/UiActions.h"

namespace OrvaneLibrary::Core {

namespace {
namespace A = Actions;
using fl::Quaternion;
using fl::RoutineHandle;
using fl::Transform;
using fl::Vector3;

// The transform functions would otherwise read through a null target.
bool Usable(const Transform* target, const char* function) {
    // Covers the moment of the call only. A target destroyed later is noticed by the step loops in
    // OrvaneOperation, which test it again before each step and before the final write.
    if (fl::IsLive(target)) return true;
    fl::Log::Error(std::string("OrvaneTools.") + function + ": the target is none or destroyed; nothing is started");
    return false;
}

// Operations are made and dropped every few frames: their blocks are recycled.
template <class Op, class... Args>
std::shared_ptr<Op> Make(Args&&... args) {
    // The operation must be owned by a shared_ptr from the start. OrvaneOperation::Keep() then
    // finds that owner through weak_from_this() and shares it; without an owner it would copy the
    // operation into the routine. allocate_shared also puts the object and its reference counts in
    // one block, so a single recycled block serves both.
    return std::allocate_shared<Op>(fl::RecyclingAllocator<Op>(), std::forward<Args>(args)...);
}

// Execute() only creates the routine; StartRoutine() sets it going. The caller's shared_ptr may go
// away right after this, since the routine holds its own share of the operation.
template <class Op>
RoutineHandle Start(const std::shared_ptr<Op>& op) {
    return CoroutineInstance::Instance()->StartRoutine(op->Execute());
}

// The arguments after `target` go to Op's constructor unchanged and in order, so they must match
// it, including the trailing flag that some operations take. `function` serves only the error
// text.
template <class Op, class... Args>
RoutineHandle Build(const char* function, Transform* target, Args&&... args) {
    // Has to come before Make(), because the constructor reads the start value from the target. It
    // cannot protect an argument that the caller computes from the target: that is evaluated
    // before this function is entered, so such callers run Usable() themselves first.
    if (!Usable(target, function)) return {};
    return Start(Make<Op>(target, std::forward<Args>(args)...));
}

// Builds, then replaces the captured start value before the routine starts.
template <class Op, class Value, class... Args>
RoutineHandle BuildFrom(const char* function, Transform* target, const Value& start, Args&&... args) {
    if (!Usable(target, function)) return {};
    auto op = Make<Op>(target, std::forward<Args>(args)...);
    // Replaces what the constructor captured. It has to happen before Start(): without a delay the
    // common routine takes its first step as soon as it runs, and that step would otherwise leave
    // from the target's current value.
    op->startValue = start;
    return Start(op);
}

// French for "the component is not a UI element" and, below, "the component is not an image". Both
// are logged without the function name, unlike the errors of Usable() and HasMeshRenderer(). The
// second one also stands for a missing sprite renderer or text.
constexpr const char* kNotUi = "Le composant n'est pas un élément d'UI";
constexpr const char* kNotImage = "Le composant n'est pas une image";

// The UI rectangle on the target's object, or none after the error line.
fl::RectTransform* UiElement(Transform* target, const char* function) {
    // Usable() has already logged its own error here, so a failed call leaves one line in the log
    // and not two.
    if (!Usable(target, function)) return nullptr;
    fl::RectTransform* rect = fl::RectTransform::Of(target->GetSceneObject());
    if (!rect) fl::Log::Error(kNotUi);
    return rect;
}

// Builds an operation on the target's UI rectangle (PositionUI) or on its transform (the rotations),
// replacing the captured start value when one is given.
template <class Op, class... Args>
RoutineHandle BuildUi(const char* function, Transform* target, const std::optional<decltype(Op::startValue)>& start,
                      Args&&... args) {
    // The type of `start` is taken from Op::startValue and not deduced from the argument. Callers
    // can therefore pass {} for "keep the captured value", or a plain value that converts: a
    // Vector2 for PositionUI, a Quaternion for RotationUI.
    fl::RectTransform* rect = UiElement(target, function);
    if (!rect) return {};
    std::shared_ptr<Op> op;
    // The two kinds of operation are built on different pointer types. With `if constexpr` only
    // the matching branch is compiled for a given Op, so neither constructor has to accept the
    // other's argument. A new operation that works on the rectangle itself must be added to this
    // condition, or it gets the transform.
    if constexpr (std::is_same_v<Op, A::PositionUI>) op = Make<Op>(rect, std::forward<Args>(args)...);
    else op = Make<Op>(rect->GetTransform(), std::forward<Args>(args)...);
    // Tests whether a start was given, not what it is: a start of (0, 0) counts and replaces the
    // captured one.
    if (start) op->startValue = *start;
    return Start(op);
}

// The first colour component on the target's object: image, sprite renderer, text (when allowed).
struct ImageTarget {
    // FindImage() sets at most one of these three. They are plain pointers, meant to be used
    // within the call that looked them up.
    fl::Image* image = nullptr;
    fl::SpriteRenderer* sprite = nullptr;
    fl::Text* text = nullptr;
    explicit operator bool() const { return image || sprite || text; }
    // Needs a found target. When neither image nor sprite is set it reads through `text` without a
    // test, so callers check the bool conversion first.
    fl::Color Color() const { return image ? image->Color() : sprite ? sprite->Color() : text->Color(); }
};
// The search order decides when an object carries several of these components: with both an Image
// and a SpriteRenderer, the image is taken and the sprite is left alone. The single `=` in each
// condition is intended: it stores the result and tests it in one go.
ImageTarget FindImage(Transform* target, const char* function, bool acceptText) {
    ImageTarget found;
    if (!Usable(target, function)) return found;
    const fl::SceneObject* object = target->GetSceneObject();
    if ((found.image = object->GetComponent<fl::Image>())) return found;
    if ((found.sprite = object->GetComponent<fl::SpriteRenderer>())) return found;
    // With `acceptText` false, an object that has only a text falls through to the error below.
    // GradientImageUI relies on this, as it has no case for a text.
    if (acceptText && (found.text = object->GetComponent<fl::Text>())) return found;
    fl::Log::Error(kNotImage);
    return found;
}

// `found` must hold a component, because the last branch takes the text without testing it. A null
// `start` keeps the colour captured by the constructor. A given one is copied into the operation
// before this returns, so it may point at a local or a parameter of the caller.
RoutineHandle StartColorImage(const ImageTarget& found, const fl::Color* start, const fl::Color& end, float duration,
                              float delay, OrvaneTools::EaseMethod ease, OrvaneTools::Callback onComplete) {
    std::shared_ptr<A::ColorImageUI> op;
    if (found.image)
        op = Make<A::ColorImageUI>(found.image, end, duration, delay, std::move(ease), std::move(onComplete));
    else if (found.sprite)
        op = Make<A::ColorImageUI>(found.sprite, end, duration, delay, std::move(ease), std::move(onComplete));
    else
        op = Make<A::ColorImageUI>(found.text, end, duration, delay, std::move(ease), std::move(onComplete));
    if (start) op->startValue = *start;
    return Start(op);
}

// The mesh renderer the material functions need, or none after an error line.
bool HasMeshRenderer(Transform* target, const char* function) {
    // The material functions call this ahead of Build(), which tests only the transform and would
    // accept an object without a renderer. Build() then repeats the target check, which costs
    // little and logs nothing the second time.
    if (!Usable(target, function)) return false;
    if (target->GetSceneObject()->GetComponent<fl::MeshRenderer>()) return true;
    fl::Log::Error(std::string("OrvaneTools.") + function + ": \"" + target->GetSceneObject()->Name() +
                   "\" has no mesh renderer; nothing is started");
    return false;
}

// Shared by the From0 bounces. They differ from the plain ones in the `true` that ends the
// constructor arguments, and in `activate`: BounceFrom0 passes true and switches an inactive
// object on, while BounceMultiplyFrom0 passes false and leaves an inactive object inactive.
RoutineHandle BounceFrom0Impl(const char* function, Transform* target, const Vector3& value1, const Vector3& value2,
                              float duration1, float duration2, float delay, OrvaneTools::EaseMethod ease,
                              OrvaneTools::Callback onComplete, bool activate) {
    if (!Usable(target, function)) return {};
    auto op = Make<A::Bounce>(target, value1, value2, duration1, duration2, delay, std::move(ease),
                                          std::move(onComplete), true);
    fl::SceneObject* object = target->GetSceneObject();
    // Done after the operation is built and before its routine starts, so code that reacts to the
    // activation runs before the first step. An object that is already active gets no second
    // SetActive call.
    if (activate && !object->ActiveSelf()) object->SetActive(true);
    return Start(op);
}
}  // namespace

// Positions

RoutineHandle OrvaneTools::LocalPosition(Transform* target, Vector3 endValue, float duration, float delay,
                                         Curve _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
    // The trailing `false` is what separates this from LocalPositionAdd, which passes `true` to
    // the same operation and leaves it to combine endValue with the start. Position and
    // PositionAdd, and the rotation pairs below, work the same way.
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
    // The angles become one orientation before the operation sees them, so the number of turns is
    // lost: a full turn is the same orientation as none and gives no spin by itself.
    return Build<A::LocalRotation>("LocalEuler", target, Quaternion::Euler(endValue), duration, delay,
                                   std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::LocalEuler(Transform* target, Vector3 startValue, Vector3 endValue, float duration,
                                      float delay, EaseMethod _easeMethod, Callback onComplete) {
    // Start and end are both converted here, because the operation's startValue is a rotation and
    // not a set of angles.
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
    // Needed although Build() checks too: target->LocalScale() in the next statement is evaluated
    // before Build() is entered.
    if (!Usable(target, "ScaleMultiply")) return {};
    // The end is fixed at the moment of the call, before any delay. A scale of (2, 2, 2) with
    // multiplier 1.5 ends at (3, 3, 3). Called again while that tween is at 2.5, it takes 2.5 as
    // its base and aims for 3.75, so repeated calls add up.
    return Build<A::Scale>("ScaleMultiply", target, target->LocalScale() * multiplier, duration, delay,
                           std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::ScaleTo0(Transform* target, float duration, float delay, bool disableObject,
                                    EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "ScaleTo0")) return {};
    Callback done = std::move(onComplete);
    // Wraps the caller's callback in one that also switches the object off. The capture moves the
    // old content of `done` out before the wrapper is assigned to it, so the wrapper does not
    // contain itself. With no callback given, the deactivation still happens.
    if (disableObject) {
        // The caller's callback first, then the deactivation.
        done = [callback = std::move(done), kept = fl::Ref<Transform>(target)] {
            if (callback) callback();
            // Tested only after the callback has run, since the callback may itself have destroyed
            // the object. Holding a Ref and not the raw pointer is what makes this test possible.
            if (kept) kept->GetSceneObject()->SetActive(false);
        };
    }
    // The end is 0.001 on each axis, not exactly 0, so the scale can still be inverted. Nothing
    // here restores the former scale: whoever shows the object again has to set it.
    return Build<A::Scale>("ScaleTo0", target, Vector3(0.001f, 0.001f, 0.001f), duration, delay,
                           std::move(_easeMethod), std::move(done));
}

// Bounces

RoutineHandle OrvaneTools::Bounce(Transform* target, Vector3 value1, float duration1, float duration2, float delay,
                                  EaseMethod _easeMethod, Callback onComplete) {
    // The scale is read from the target in the next statement, so the check cannot be left to
    // Build(). The current scale serves as value2, and the caller gives only value1.
    if (!Usable(target, "Bounce")) return {};
    return Build<A::Bounce>("Bounce", target, value1, target->LocalScale(), duration1, duration2, delay,
                            std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::Bounce(Transform* target, Vector3 value1, Vector3 value2, float duration1, float duration2,
                                  float delay, EaseMethod _easeMethod, Callback onComplete) {
    // No check of its own: nothing is read from the target here, so the one in Build() comes early
    // enough.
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
    // An empty ease stands for EaseLinear and an empty callback is skipped. All seven arguments
    // are written out so that the call reaches the overload below and not this one again.
    return BounceMultiply(target, multiplier1, duration1, duration2, 0.0f, nullptr, nullptr);
}
RoutineHandle OrvaneTools::BounceMultiply(Transform* target, float multiplier1, float duration1, float duration2,
                                          float delay, EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "BounceMultiply")) return {};
    // Read once, so both values come from the same scale. At scale 2 with multiplier1 1.2 the
    // values are 2.4 and 2.
    const Vector3 scale = target->LocalScale();
    return Build<A::Bounce>("BounceMultiply", target, scale * multiplier1, scale, duration1, duration2, delay,
                            std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::BounceMultiply(Transform* target, float multiplier1, float multiplier2, float duration1,
                                          float duration2, float delay, EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "BounceMultiply")) return {};
    const Vector3 scale = target->LocalScale();
    // Both multipliers apply to the scale at the call, not one after the other: scale 2 with 1.5
    // and 0.5 gives 3 and 1, not 3 and 1.5.
    return Build<A::Bounce>("BounceMultiply", target, scale * multiplier1, scale * multiplier2, duration1, duration2,
                            delay, std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::BounceMultiplyFrom0(Transform* target, float multiplier1, float duration1, float duration2) {
    return BounceMultiplyFrom0(target, multiplier1, duration1, duration2, 0.0f, nullptr, nullptr);
}
RoutineHandle OrvaneTools::BounceMultiplyFrom0(Transform* target, float multiplier1, float duration1, float duration2,
                                               float delay, EaseMethod _easeMethod, Callback onComplete) {
    if (!Usable(target, "BounceMultiplyFrom0")) return {};
    // The base is the scale the object has now, even though the bounce is a From0 one. An object
    // already at scale 0 gives 0 for both values whatever the multiplier; BounceFrom0 with
    // explicit values suits that case.
    const Vector3 scale = target->LocalScale();
    return BounceFrom0Impl("BounceMultiplyFrom0", target, scale * multiplier1, scale, duration1, duration2, delay,
                           std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::BounceMultiplyFrom0(Transform* target, float multiplier1, float multiplier2,
                                               float duration1, float duration2, float delay, EaseMethod _easeMethod,
                                               Callback onComplete) {
    if (!Usable(target, "BounceMultiplyFrom0")) return {};
    const Vector3 scale = target->LocalScale();
    // As in the overload above, the final `false` keeps an inactive object inactive; the caller
    // activates it when that is wanted.
    return BounceFrom0Impl("BounceMultiplyFrom0", target, scale * multiplier1, scale * multiplier2, duration1,
                           duration2, delay, std::move(_easeMethod), std::move(onComplete), false);
}

// Shakes

RoutineHandle OrvaneTools::Shaking(Transform* target, Vector3 axes, float intensity, int nbrOfShake,
                                   float totalDuration, float delay, EaseMethod _easeMethod, Callback onComplete) {
    // Spreads one intensity over the three axes, 0.5 becoming (0.5, 0.5, 0.5). `axes` is passed on
    // as it is.
    return Shaking(target, axes, Vector3(intensity, intensity, intensity), nbrOfShake, totalDuration, delay,
                   std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::Shaking(Transform* target, Vector3 axes, Vector3 intensity, int nbrOfShake,
                                   float totalDuration, float delay, EaseMethod _easeMethod, Callback onComplete) {
    return Build<A::Shaking>("Shaking", target, axes, intensity, nbrOfShake, totalDuration, delay,
                             std::move(_easeMethod), std::move(onComplete));
}

// UI shake, positions and rotations

RoutineHandle OrvaneTools::ShakingUI(Transform* target, float intensity, int nbrOfShake, float totalDuration,
                                     float delay, EaseMethod _easeMethod, Callback onComplete) {
    // Goes through Build() and hands over the transform itself, unlike the UI functions below,
    // which look up the RectTransform first.
    return Build<A::ShakingUI>("ShakingUI", target, intensity, nbrOfShake, totalDuration, delay,
                               std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::PositionUI(Transform* target, fl::Vector2 endValue, float duration, float delay,
                                      EaseMethod _easeMethod, Callback onComplete) {
    // The {} means no start value: the tween leaves from what the constructor captured.
    return BuildUi<A::PositionUI>("PositionUI", target, {}, endValue, duration, delay, std::move(_easeMethod),
                                  std::move(onComplete), false);
}
RoutineHandle OrvaneTools::PositionUI(Transform* target, fl::Vector2 startValue, fl::Vector2 endValue,
                                      float duration, float delay, EaseMethod _easeMethod, Callback onComplete) {
    return BuildUi<A::PositionUI>("PositionUI", target, startValue, endValue, duration, delay, std::move(_easeMethod),
                                  std::move(onComplete), false);
}
RoutineHandle OrvaneTools::PositionAddUI(Transform* target, Vector3 endValue, float duration, float delay,
                                         EaseMethod _easeMethod, Callback onComplete) {
    // Only x and y are used, as a UI position has two components: (10, 5, 3) adds (10, 5).
    return BuildUi<A::PositionUI>("PositionAddUI", target, {}, fl::Vector2(endValue.x, endValue.y), duration, delay,
                                  std::move(_easeMethod), std::move(onComplete), true);
}
RoutineHandle OrvaneTools::EulerUI(Transform* target, float endValue, float duration) {
    return EulerUI(target, endValue, duration, 0.0f, nullptr, nullptr);
}
RoutineHandle OrvaneTools::EulerUI(Transform* target, float endValue, float duration, float delay,
                                   EaseMethod _easeMethod, Callback onComplete) {
    return BuildUi<A::RotationUI>("EulerUI", target, {}, endValue, duration, delay, std::move(_easeMethod),
                                  std::move(onComplete), false);
}
RoutineHandle OrvaneTools::EulerUI(Transform* target, float startValue, float endValue, float duration, float delay,
                                   EaseMethod _easeMethod, Callback onComplete) {
    // The end stays a plain angle while the start must be a rotation, the type of the operation's
    // startValue; hence the conversion about z on one side only.
    return BuildUi<A::RotationUI>("EulerUI", target, Quaternion::Euler(0, 0, startValue), endValue, duration, delay,
                                  std::move(_easeMethod), std::move(onComplete), false);
}
RoutineHandle OrvaneTools::EulerAddUI(Transform* target, float endValue, float duration, float delay,
                                      EaseMethod _easeMethod, Callback onComplete) {
    return BuildUi<A::RotationUI>("EulerAddUI", target, {}, endValue, duration, delay, std::move(_easeMethod),
                                  std::move(onComplete), true);
}

// Material colours

RoutineHandle OrvaneTools::OpacityMaterial(Transform* target, float opacity, float duration, float delay,
                                           EaseMethod _easeMethod, Callback onComplete) {
    // Must come first: the next line follows the renderer pointer without testing it.
    if (!HasMeshRenderer(target, "OpacityMaterial")) return {};
    // Takes the whole current colour and replaces only its alpha: (1, 0.5, 0, 1) with opacity 0.2
    // ends at (1, 0.5, 0, 0.2). It is read at the call, so a colour change made during the delay
    // does not reach the end value.
    fl::Color end = target->GetSceneObject()->GetComponent<fl::MeshRenderer>()->Material()->Color();
    end.a = opacity;
    return Build<A::ColorMaterial>("OpacityMaterial", target, end, duration, delay, std::move(_easeMethod),
                                   std::move(onComplete));
}
RoutineHandle OrvaneTools::ColorMaterial(Transform* target, fl::Color endValue, float duration, float delay,
                                         EaseMethod _easeMethod, Callback onComplete) {
    if (!HasMeshRenderer(target, "ColorMaterial")) return {};
    return Build<A::ColorMaterial>("ColorMaterial", target, endValue, duration, delay, std::move(_easeMethod),
                                   std::move(onComplete));
}
RoutineHandle OrvaneTools::ColorMaterial(Transform* target, fl::Color startValue, fl::Color endValue,
                                         float totalDuration, float delay, EaseMethod _easeMethod,
                                         Callback onComplete) {
    if (!HasMeshRenderer(target, "ColorMaterial")) return {};
    return BuildFrom<A::ColorMaterial>("ColorMaterial", target, startValue, endValue, totalDuration, delay,
                                       std::move(_easeMethod), std::move(onComplete));
}

// Image colours

RoutineHandle OrvaneTools::OpacityImageUI(Transform* target, float opacity, float duration, float delay,
                                          EaseMethod _easeMethod, Callback onComplete) {
    const ImageTarget found = FindImage(target, "OpacityImageUI", true);
    if (!found) return {};
    // As in OpacityMaterial, the end keeps the red, green and blue of this moment and changes only
    // the alpha. The test above must come first, because Color() needs a found component.
    fl::Color end = found.Color();
    end.a = opacity;
    return StartColorImage(found, nullptr, end, duration, delay, std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::ColorImageUI(Transform* target, fl::Color endValue, float duration, float delay,
                                        EaseMethod _easeMethod, Callback onComplete) {
    const ImageTarget found = FindImage(target, "ColorImageUI", true);
    if (!found) return {};
    return StartColorImage(found, nullptr, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::ColorImageUI(Transform* target, fl::Color startValue, fl::Color endValue, float duration,
                                        float delay, EaseMethod _easeMethod, Callback onComplete) {
    const ImageTarget found = FindImage(target, "ColorImageUI", true);
    if (!found) return {};
    // The address of a parameter is enough here, since StartColorImage() copies the colour before
    // it returns.
    return StartColorImage(found, &startValue, endValue, duration, delay, std::move(_easeMethod),
                           std::move(onComplete));
}

// Gradients

RoutineHandle OrvaneTools::GradientImageUI(Transform* target, const Gradient& gradient, float delay,
                                           Callback onComplete, GradientType gradientType) {
    // Texts are refused here, so once the image case is handled below, the sprite is known to be
    // set.
    const ImageTarget found = FindImage(target, "GradientImageUI", false);
    if (!found) return {};
    if (found.image)
        return Start(Make<A::GradientUI>(found.image, gradient, gradientType, delay, std::move(onComplete)));
    return Start(Make<A::GradientUI>(found.sprite, gradient, gradientType, delay, std::move(onComplete)));
}
fl::Material* OrvaneTools::GradientMaterialCreator(const Gradient& gradient, GradientType gradientType) {
    // Needs no target and starts no routine: the creator is a temporary used for this one call,
    // and its result is returned directly.
    return A::GradientCreator(gradient, gradientType).ExecuteReturn();
}

// Fills and plain values

RoutineHandle OrvaneTools::FillImageUI(Transform* target, float duration, float delay, EaseMethod _easeMethod,
                                       Callback onComplete) {
    // Without explicit values the fill runs over the whole range, from 0 to 1.
    return FillImageUI(target, 0.0f, 1.0f, duration, delay, std::move(_easeMethod), std::move(onComplete));
}
RoutineHandle OrvaneTools::FillImageUI(Transform* target, float startValue, float endValue, float duration,
                                       float delay, EaseMethod _easeMethod, Callback onComplete) {
    // Looks for the Image directly and not through FindImage(), which would also accept a sprite
    // renderer or a text; the fill operation is built on an Image only.
    if (!Usable(target, "FillImageUI")) return {};
    fl::Image* image = target->GetSceneObject()->GetComponent<fl::Image>();
    if (!image) {
        fl::Log::Error(kNotImage);
        return {};
    }
    return Start(Make<A::FillImageUI>(image, startValue, endValue, duration, delay, std::move(_easeMethod),
                                                  std::move(onComplete)));
}
RoutineHandle OrvaneTools::Interp(std::function<void(float)> callBack, float startValue, float endValue,
                                  float duration, float delay, EaseMethod _easeMethod, Callback onComplete) {
    // Calling an empty std::function throws std::bad_function_call, and that would happen inside
    // the running routine. Refusing it here reports the mistake at the call instead.
    if (!callBack) {
        fl::Log::Error("OrvaneTools.Interp: the callback is none; nothing is started");
        return {};
    }
    // No target is passed, so the run is not tied to the life of any scene object. Whatever
    // `callBack` captures must stay valid until the tween ends, or be tested inside the callback.
    return Start(Make<A::Interpolation>(startValue, endValue, duration, delay, std::move(callBack),
                                                    std::move(_easeMethod), std::move(onComplete)));
}

}  // namespace OrvaneLibrary::Core
