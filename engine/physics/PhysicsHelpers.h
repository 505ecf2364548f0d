#pragma once
// Small helpers the physics files share: finiteness checks before anything reaches Bullet, vectors in
// log lines, and where a collider's shape sits.
#include <cmath>
#include <string>

#include "engine/physics/PhysicsSystem.h"

namespace fl::physics {

inline bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
// Poses here are built from quaternions, whose matrix is finite exactly when the quaternion is finite and
// not zero; the rows are checked rather than a quaternion taken back out of them.
inline bool Finite(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return Finite(t.getOrigin()) && Finite(m[0]) && Finite(m[1]) && Finite(m[2]);
}

inline std::string Text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The collider's centre in its transform's space (none for a mesh).
Vector3 LocalCenter(const Collider& c);
// World pose of a collider's shape: the transform's position and rotation, moved by the collider's centre.
btTransform ShapePose(const Collider& c);

}  // namespace fl::physics
