#pragma once

#include "engine/math/Math.h"
#include "support/Near.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for the math types.
namespace fl {
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "Quaternion(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
} // namespace fl

// Component-wise comparison with a tolerance looser than operator== for results of longer computations.
inline void ExpectVectorNear(const fl::Vector3& expected, const fl::Vector3& actual, float tol = 1e-4f) {
    fl::test::ExpectNear(expected, actual, tol);
}

// Same rotation (q and -q count as equal).
inline void ExpectSameRotation(const fl::Quaternion& expected, const fl::Quaternion& actual, float tolDeg = 0.05f) {
    EXPECT_LE(fl::Quaternion::Angle(expected, actual), tolDeg)
        << "expected " << testing::PrintToString(expected) << " got " << testing::PrintToString(actual);
}
