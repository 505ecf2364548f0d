#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <cassert>

namespace fl {

// 4x4 float matrix stored column-major (m[col * 4 + row]), so Data() can go straight to OpenGL.
// Vectors are columns: M * v, and A * B applies B first.
//
// Projection convention: view space is left-handed like the world (x right, y up, camera looks down +z).
// Perspective() and Ortho() map it to OpenGL clip space: x and y to -1..1 with y up, the near plane to
// depth -1 and the far plane to +1. No axis is flipped, because OpenGL's NDC is itself left-handed.
struct Matrix4x4 {
    float m[16] = {0.0f};

    // Element at row, col.
    float& operator()(int row, int col) {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }
    float operator()(int row, int col) const {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }

    static constexpr Matrix4x4 Zero() { return {}; }
    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    // Translate(pos) * Rotate(rot) * Scale(scale): scale first, then rotate, then move.
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
    // fovYDeg is the full vertical field of view in degrees; expects 0 < near < far and aspect > 0.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float nearPlane, float farPlane);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    float Determinant() const;
    // All zeros when the matrix is singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;

    // Full transform with the divide by w (for projections); w == 0 leaves the point undivided.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform, ignoring the bottom row.
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Direction: no translation.
    Vector3 MultiplyVector(const Vector3& v) const;

    Vector4 GetColumn(int col) const { return {(*this)(0, col), (*this)(1, col), (*this)(2, col), (*this)(3, col)}; }
    Vector4 GetRow(int row) const { return {(*this)(row, 0), (*this)(row, 1), (*this)(row, 2), (*this)(row, 3)}; }
    void SetColumn(int col, const Vector4& v);
    void SetRow(int row, const Vector4& v);

    const float* Data() const { return m; }
    float* Data() { return m; }
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);
// Element-wise with a small tolerance.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

} // namespace fl
