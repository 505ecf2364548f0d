#include "engine/render/Frustum.h"

#include <cmath>

namespace fl {

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    auto add = [](const Vector4& a, const Vector4& b, float s) {
        return Vector4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w);
    };
    Frustum f;
    f.planes[0] = add(r3, r0, 1);   // left:   w + x >= 0
    f.planes[1] = add(r3, r0, -1);  // right:  w - x >= 0
    f.planes[2] = add(r3, r1, 1);   // bottom
    f.planes[3] = add(r3, r1, -1);  // top
    f.planes[4] = add(r3, r2, 1);   // near
    f.planes[5] = add(r3, r2, -1);  // far
    for (Vector4& p : f.planes) {
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (len > 0) p = Vector4(p.x / len, p.y / len, p.z / len, p.w / len);
    }
    return f;
}

bool Frustum::Intersects(const Bounds& box) const {
    const Vector3 c = box.center, e = box.extents;
    for (const Vector4& p : planes) {
        // Distance of the box centre, and the box's reach along the plane normal.
        const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        const float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
        if (!(d + r >= 0)) return false;  // also rejects NaN boxes
    }
    return true;
}

bool Frustum::Contains(const Vector3& q) const {
    for (const Vector4& p : planes)
        if (!(p.x * q.x + p.y * q.y + p.z * q.z + p.w >= 0)) return false;
    return true;
}

}  // namespace fl
