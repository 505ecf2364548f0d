#pragma once
// Small helpers the physics files share: finiteness checks before anything reaches Bullet, vectors in
// log lines, and where a collider's shape sits.
#include <cmath>
#include <string>

#include "engine/physics/PhysicsSystem.h"

namespace fl::physics {

inline bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
inline bool Finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

inline std::string Text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The collider's centre in its transform's space (none for a mesh).
Vector3 LocalCenter(const Collider& c);
// World pose of a collider's shape: the transform's position and rotation, moved by the collider's centre.
btTransform ShapePose(const Collider& c);

}  // namespace fl::physics
