#pragma once
// The six planes of a view volume, for culling boxes against a camera.
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

namespace fl {

struct Frustum {
    // Each plane as (normal, d) with the normal pointing inwards: a point p is inside when
    // dot(normal, p) + d >= 0. Order: left, right, bottom, top, near, far.
    Vector4 planes[6];

    // From a world-to-clip matrix (projection * view) with OpenGL clip space (-w..w on every axis).
    static Frustum FromMatrix(const Matrix4x4& viewProjection);

    // A box touching the volume counts as inside. Conservative: a box near a corner may pass.
    bool Intersects(const Bounds& box) const;
    bool Contains(const Vector3& point) const;
};

}  // namespace fl
