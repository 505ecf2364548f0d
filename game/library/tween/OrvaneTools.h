#pragma once
// The one entry point of the tween library: each function builds one operation, starts its
// routine on CoroutineInstance::Instance() and returns the routine's handle (for
// CoroutineInstance::StopOne), or an empty handle when it logged an error.
//
// Common trailing parameters: delay (seconds of game time), ease (empty = EaseLinear),
// completion callback; the position functions take an optional Bézier curve between delay and ease.
// The first part of the routine runs inside the call: without a delay the target has already
// taken its first step when the function returns.
#include <optional>

#include <functional>

#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "game/library/tween/BezierCurve.h"
#include "game/library/tween/Gradient.h"
#include "game/library/tween/MaterialActions.h"
#include "game/library/tween/OrvaneOperation.h"

namespace OrvaneLibrary::Core {

class OrvaneTools {
public:
    OrvaneTools() = delete;

    using EaseMethod = OrvaneOperation::EaseMethod;
    using Callback = OrvaneOperation::Callback;
    using Curve = std::optional<MathTools::BezierCurve>;

    // Positions (end = world or local position; Add: end = current + endValue).
    static fl::RoutineHandle LocalPosition(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                           Curve _bezierCurve = std::nullopt, EaseMethod _easeMethod = nullptr,
                                           Callback onComplete = nullptr);
    static fl::RoutineHandle LocalPosition(fl::Transform* target, fl::Vector3 startValue, fl::Vector3 endValue,
                                           float duration, float delay = 0, Curve _bezierCurve = std::nullopt,
                                           EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle LocalPositionAdd(fl::Transform* target, fl::Vector3 endValue, float duration,
                                              float delay = 0, Curve _bezierCurve = std::nullopt,
                                              EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle Position(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                      Curve _bezierCurve = std::nullopt, EaseMethod _easeMethod = nullptr,
                                      Callback onComplete = nullptr);
    static fl::RoutineHandle Position(fl::Transform* target, fl::Vector3 startValue, fl::Vector3 endValue,
                                      float duration, float delay = 0, Curve _bezierCurve = std::nullopt,
                                      EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle PositionAdd(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                         Curve _bezierCurve = std::nullopt, EaseMethod _easeMethod = nullptr,
                                         Callback onComplete = nullptr);

    // Rotations from Euler angles in degrees (Add: end = rotation of endValue x current rotation).
    static fl::RoutineHandle LocalEuler(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                        EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle LocalEuler(fl::Transform* target, fl::Vector3 startValue, fl::Vector3 endValue,
                                        float duration, float delay = 0, EaseMethod _easeMethod = nullptr,
                                        Callback onComplete = nullptr);
    static fl::RoutineHandle LocalEulerAdd(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                           EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle Euler(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                   EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle Euler(fl::Transform* target, fl::Vector3 startValue, fl::Vector3 endValue, float duration,
                                   float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle EulerAdd(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                      EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

    // Local scale.
    static fl::RoutineHandle Scale(fl::Transform* target, fl::Vector3 endValue, float duration, float delay = 0,
                                   EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle Scale(fl::Transform* target, fl::Vector3 startValue, fl::Vector3 endValue, float duration,
                                   float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle ScaleMultiply(fl::Transform* target, float multiplier, float duration, float delay = 0,
                                           EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    // To 0.001 on each axis; with disableObject the object is deactivated after onComplete ran.
    static fl::RoutineHandle ScaleTo0(fl::Transform* target, float duration, float delay = 0, bool disableObject = true,
                                      EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

    // Two-phase scale bounces; value2 defaults to the current local scale.
    static fl::RoutineHandle Bounce(fl::Transform* target, fl::Vector3 value1, float duration1, float duration2,
                                    float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle Bounce(fl::Transform* target, fl::Vector3 value1, fl::Vector3 value2, float duration1,
                                    float duration2, float delay = 0, EaseMethod _easeMethod = nullptr,
                                    Callback onComplete = nullptr);
    // From scale 0; activates the target's object first.
    static fl::RoutineHandle BounceFrom0(fl::Transform* target, fl::Vector3 value1, float duration1, float duration2,
                                         float delay = 0, EaseMethod _easeMethod = nullptr,
                                         Callback onComplete = nullptr);
    static fl::RoutineHandle BounceFrom0(fl::Transform* target, fl::Vector3 value1, fl::Vector3 value2,
                                         float duration1, float duration2, float delay = 0,
                                         EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    // Multipliers of the current local scale. With one multiplier, five numbers would read the same
    // as the two-multiplier form, so a delay for it comes together with an ease (empty is fine).
    static fl::RoutineHandle BounceMultiply(fl::Transform* target, float multiplier1, float duration1, float duration2);
    static fl::RoutineHandle BounceMultiply(fl::Transform* target, float multiplier1, float duration1, float duration2,
                                            float delay, EaseMethod _easeMethod, Callback onComplete = nullptr);
    static fl::RoutineHandle BounceMultiply(fl::Transform* target, float multiplier1, float multiplier2,
                                            float duration1, float duration2, float delay = 0,
                                            EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    // As BounceMultiply, from scale 0, without activating the object.
    static fl::RoutineHandle BounceMultiplyFrom0(fl::Transform* target, float multiplier1, float duration1,
                                                 float duration2);
    static fl::RoutineHandle BounceMultiplyFrom0(fl::Transform* target, float multiplier1, float duration1,
                                                 float duration2, float delay, EaseMethod _easeMethod,
                                                 Callback onComplete = nullptr);
    static fl::RoutineHandle BounceMultiplyFrom0(fl::Transform* target, float multiplier1, float multiplier2,
                                                 float duration1, float duration2, float delay = 0,
                                                 EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

    // Rotation shakes: each axis turns by axes component x intensity degrees.
    static fl::RoutineHandle Shaking(fl::Transform* target, fl::Vector3 axes, float intensity, int nbrOfShake,
                                     float totalDuration, float delay = 0, EaseMethod _easeMethod = nullptr,
                                     Callback onComplete = nullptr);
    static fl::RoutineHandle Shaking(fl::Transform* target, fl::Vector3 axes, fl::Vector3 intensity, int nbrOfShake,
                                     float totalDuration, float delay = 0, EaseMethod _easeMethod = nullptr,
                                     Callback onComplete = nullptr);

    // UI functions. The target's object must carry a UI rectangle ("Le composant n'est pas un
    // élément d'UI" otherwise) or, for colours and fills, an image ("Le composant n'est pas une
    // image"); then nothing is started and the handle is empty.

    // Wobble about z, in the element's plane; any transform will do.
    static fl::RoutineHandle ShakingUI(fl::Transform* target, float intensity, int nbrOfShake, float totalDuration,
                                       float delay = 0, EaseMethod _easeMethod = nullptr,
                                       Callback onComplete = nullptr);
    // Anchored position; Add: end = current + (endValue.x, endValue.y), z ignored.
    static fl::RoutineHandle PositionUI(fl::Transform* target, fl::Vector2 endValue, float duration, float delay = 0,
                                        EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle PositionUI(fl::Transform* target, fl::Vector2 startValue, fl::Vector2 endValue,
                                        float duration, float delay = 0, EaseMethod _easeMethod = nullptr,
                                        Callback onComplete = nullptr);
    static fl::RoutineHandle PositionAddUI(fl::Transform* target, fl::Vector3 endValue, float duration,
                                           float delay = 0, EaseMethod _easeMethod = nullptr,
                                           Callback onComplete = nullptr);
    // Local rotation about z in degrees. Four numbers read as start, end and duration, so a delay
    // for the one-angle form comes together with an ease (empty is fine).
    static fl::RoutineHandle EulerUI(fl::Transform* target, float endValue, float duration);
    static fl::RoutineHandle EulerUI(fl::Transform* target, float endValue, float duration, float delay,
                                     EaseMethod _easeMethod, Callback onComplete = nullptr);
    static fl::RoutineHandle EulerUI(fl::Transform* target, float startValue, float endValue, float duration,
                                     float delay = 0, EaseMethod _easeMethod = nullptr,
                                     Callback onComplete = nullptr);
    static fl::RoutineHandle EulerAddUI(fl::Transform* target, float endValue, float duration, float delay = 0,
                                        EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

    // Main colour of the mesh renderer's own material (an error and no handle without one).
    static fl::RoutineHandle OpacityMaterial(fl::Transform* target, float opacity, float duration, float delay = 0,
                                             EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle ColorMaterial(fl::Transform* target, fl::Color endValue, float duration,
                                           float delay = 0, EaseMethod _easeMethod = nullptr,
                                           Callback onComplete = nullptr);
    static fl::RoutineHandle ColorMaterial(fl::Transform* target, fl::Color startValue, fl::Color endValue,
                                           float totalDuration, float delay = 0, EaseMethod _easeMethod = nullptr,
                                           Callback onComplete = nullptr);

    // Colour of the first of a UI image, a sprite renderer or a UI text found on the target's object.
    static fl::RoutineHandle OpacityImageUI(fl::Transform* target, float opacity, float duration, float delay = 0,
                                            EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle ColorImageUI(fl::Transform* target, fl::Color endValue, float duration,
                                          float delay = 0, EaseMethod _easeMethod = nullptr,
                                          Callback onComplete = nullptr);
    static fl::RoutineHandle ColorImageUI(fl::Transform* target, fl::Color startValue, fl::Color endValue,
                                          float duration, float delay = 0, EaseMethod _easeMethod = nullptr,
                                          Callback onComplete = nullptr);

    // Gradient materials; a UI image or a sprite renderer (not a text) takes the material.
    using GradientType = Actions::Gradients::GradientType;
    static fl::RoutineHandle GradientImageUI(fl::Transform* target, const Gradient& gradient, float delay = 0,
                                             Callback onComplete = nullptr,
                                             GradientType gradientType = GradientType::LinearAlpha);
    // Returns the material at once (the caller owns it); none when the type names no shader.
    static fl::Material* GradientMaterialCreator(const Gradient& gradient,
                                                 GradientType gradientType = GradientType::LinearAlpha);

    // Fill amount of a UI image: from 0 to 1, or between the given values.
    static fl::RoutineHandle FillImageUI(fl::Transform* target, float duration, float delay = 0,
                                         EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
    static fl::RoutineHandle FillImageUI(fl::Transform* target, float startValue, float endValue, float duration,
                                         float delay = 0, EaseMethod _easeMethod = nullptr,
                                         Callback onComplete = nullptr);

    // A plain value handed to callBack each step (an error and no handle without a callback).
    static fl::RoutineHandle Interp(std::function<void(float)> callBack, float startValue, float endValue,
                                    float duration, float delay = 0, EaseMethod _easeMethod = nullptr,
                                    Callback onComplete = nullptr);
};

}  // namespace OrvaneLibrary::Core
