#pragma once
// Settings of one camera shake: a random jitter whose strength follows EaseCurve over the remaining time.
#include "engine/math/Curve.h"
#include "engine/math/Vector3.h"

class CameraShakeData {
public:
    template <class V>
    void Fields(V& v) {
        v("Delay", Delay);
        v("PositionMagnitude", PositionMagnitude);
        v("RotationMagnitude", RotationMagnitude);
        v("Durration", Durration);
        v("ShakeRotation", ShakeRotation);
        v("ShakePosition", ShakePosition);
        v("PositionAxis", PositionAxis);
        v("RotationAxis", RotationAxis);
        v("EaseCurve", EaseCurve);
    }

    // Seconds of game time before the jitter starts.
    float Delay = 0;
    // Largest offset per axis, in scene units, at full curve value.
    float PositionMagnitude = 0.1f;
    // Largest angle per axis, in degrees, at full curve value.
    float RotationMagnitude = 5;
    // Seconds of jitter.
    float Durration = 0.2f;
    bool ShakeRotation = false;
    bool ShakePosition = true;
    fl::Vector3 PositionAxis{1, 1, 0};
    fl::Vector3 RotationAxis{1, 1, 1};
    // Strength over the remaining time (1 at the first step, towards 0 at the last). Scenes set their
    // own; without one the strength fades evenly to nothing.
    fl::Curve EaseCurve = fl::Curve::Linear(0, 0, 1, 1);
};
