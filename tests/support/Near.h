#pragma once
// Near-equality of vectors, rotations and colours, component by component, so a failure names the
// component that is off; `what` says which value was compared.
#include <gtest/gtest.h>

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace fl::test {

inline void ExpectNear(const Vector2& a, const Vector2& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what << " x";
    EXPECT_NEAR(a.y, b.y, tol) << what << " y";
}
inline void ExpectNear(const Vector3& a, const Vector3& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what << " x";
    EXPECT_NEAR(a.y, b.y, tol) << what << " y";
    EXPECT_NEAR(a.z, b.z, tol) << what << " z";
}
// Component-wise, so q and -q differ here (use an angle check where both stand for one rotation).
inline void ExpectNear(const Quaternion& a, const Quaternion& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what << " x";
    EXPECT_NEAR(a.y, b.y, tol) << what << " y";
    EXPECT_NEAR(a.z, b.z, tol) << what << " z";
    EXPECT_NEAR(a.w, b.w, tol) << what << " w";
}
inline void ExpectNear(const Color& a, const Color& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.r, b.r, tol) << what << " r";
    EXPECT_NEAR(a.g, b.g, tol) << what << " g";
    EXPECT_NEAR(a.b, b.b, tol) << what << " b";
    EXPECT_NEAR(a.a, b.a, tol) << what << " a";
}

}  // namespace fl::test
