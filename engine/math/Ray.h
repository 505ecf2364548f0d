#pragma once

#include "engine/math/Vector3.h"

namespace fl {

// A half-line from origin along direction. The direction is kept normalised (zero when given a zero vector).
struct Ray {
    Vector3 origin;
    Vector3 direction;

    constexpr Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.Normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace fl
