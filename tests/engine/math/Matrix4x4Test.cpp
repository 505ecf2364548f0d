/*
 * Checks how Matrix4x4 stores, builds, combines and inverts transforms, and how its projections
 * map view space to clip space. Expected points are mostly worked out by hand or with vector and
 * quaternion operations, so a mistake in the matrix code cannot hide on both sides of a
 * comparison. Matrices act on column vectors: in a product the rightmost factor is applied first.
 * Points pick up translation and the divide by w, while directions do not take translation.
 */
#include "MathTestSupport.h"

using fl::Matrix4x4;
using fl::Quaternion;
using fl::Vector3;
using fl::Vector4;

TEST(Matrix4x4, StorageIsColumnMajor) {
    const Matrix4x4 t = Matrix4x4::Translate(Vector3{1, 2, 3});
    // Element (row, column) sits at column * 4 + row, so the translation in column 3 starts at
    // index 12.
    EXPECT_EQ(t.Data()[12], 1.0f);
    EXPECT_EQ(t.Data()[13], 2.0f);
    EXPECT_EQ(t.Data()[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
}

TEST(Matrix4x4, TrsAppliesScaleThenRotationThenTranslation) {
    const Vector3 pos{5, -2, 1};
    const Quaternion rot = Quaternion::Euler(20, 70, -15);
    const Vector3 scale{2, 3, 0.5f};
    const Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    const Vector3 p{1, 1, 1};
    // The scale differs per axis and the rotation is not axis-aligned, so swapping scale and
    // rotation would give another point.
    ExpectVectorNear(pos + rot * Vector3::Scale(scale, p), m.MultiplyPoint3x4(p));
    ExpectVectorNear(pos + rot * Vector3::Scale(scale, p), m.MultiplyPoint(p));
    // A direction has no position, so the translation must drop out.
    ExpectVectorNear(rot * Vector3::Scale(scale, p), m.MultiplyVector(p));
    EXPECT_EQ(m, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale));
}

TEST(Matrix4x4, InverseUndoesTheTransform) {
    const Matrix4x4 m = Matrix4x4::TRS(Vector3{5, -2, 1}, Quaternion::Euler(20, 70, -15), Vector3{2, 3, 0.5f});
    const Matrix4x4 inv = m.Inverse();
    EXPECT_EQ(Matrix4x4::Identity(), m * inv);
    EXPECT_EQ(Matrix4x4::Identity(), inv * m);
    ExpectVectorNear(Vector3{7, 8, 9}, inv.MultiplyPoint(m.MultiplyPoint(Vector3{7, 8, 9})));

    // A general matrix (projection included) as well.
    const Matrix4x4 p = Matrix4x4::Perspective(60.0f, 1.5f, 0.3f, 100.0f) * m;
    // The projection makes the bottom row differ from (0, 0, 0, 1), so an inverse that assumes an
    // affine matrix would fail here.
    EXPECT_EQ(Matrix4x4::Identity(), p * p.Inverse());
}

TEST(Matrix4x4, SingularInverseIsZero) {
    // A zero scale on y flattens space and makes the determinant 0. The inverse is then the zero
    // matrix, not infinities or NaN.
    EXPECT_EQ(Matrix4x4::Zero(), Matrix4x4::Scale(Vector3{1, 0, 1}).Inverse());
    EXPECT_EQ(0.0f, Matrix4x4::Scale(Vector3{1, 0, 1}).Determinant());
    EXPECT_NEAR(24.0f, Matrix4x4::Scale(Vector3{2, 3, 4}).Determinant(), 1e-5f);
}

TEST(Matrix4x4, Transpose) {
    // Rotation and translation make the matrix asymmetric, so returning it unchanged would fail.
    const Matrix4x4 m = Matrix4x4::TRS(Vector3{1, 2, 3}, Quaternion::Euler(10, 0, 0), Vector3::One());
    const Matrix4x4 t = m.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m(r, c), t(c, r));
}

TEST(Matrix4x4, PerspectiveMapsNearAndFarToMinusOneAndOne) {
    const float nearPlane = 0.3f, farPlane = 1000.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, nearPlane, farPlane);
    struct Case { Vector3 viewPoint; float depth; };
    // Off-axis points share the depth of the axis points: depth depends on view z alone once
    // divided by w.
    const Case cases[] = {{{0, 0, nearPlane}, -1.0f}, {{0, 0, farPlane}, 1.0f}, {{2, -1, nearPlane}, -1.0f},
                          {{50, 20, farPlane}, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(p.MultiplyPoint(c.viewPoint).z, c.depth, 1e-4f);
    // The top of the view frustum lands on y = 1, its right edge on x = 1.
    const float halfHeight = std::tan(30.0f * fl::Mathf::Deg2Rad) * 10.0f;
    // At depth 10 with a 60 degree vertical field of view the half height is tan(30) * 10, about
    // 5.77. The half width is that times the aspect ratio, about 10.26.
    EXPECT_NEAR(p.MultiplyPoint(Vector3{0, halfHeight, 10}).y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3{halfHeight * 16.0f / 9.0f, 0, 10}).x, 1.0f, 1e-4f);
    // The clip w is the view depth, positive in front of the camera.
    EXPECT_NEAR((p * Vector4{0, 0, 10, 1}).w, 10.0f, 1e-5f);
}

TEST(Matrix4x4, OrthoMapsTheBoxToTheUnitCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 1, 11);
    ExpectVectorNear(Vector3{-1, -1, -1}, o.MultiplyPoint(Vector3{-4, -3, 1}));
    ExpectVectorNear(Vector3{1, 1, 1}, o.MultiplyPoint(Vector3{4, 3, 11}));
    // z = 6 is halfway between 1 and 11 and maps to 0, because orthographic depth is linear.
    ExpectVectorNear(Vector3{0, 0, 0}, o.MultiplyPoint(Vector3{0, 0, 6}));
}

TEST(Matrix4x4, SetColumnAndRow) {
    Matrix4x4 m = Matrix4x4::Identity();
    m.SetColumn(1, Vector4{1, 2, 3, 4});
    // The row is written after the column, so the shared element (3, 1) changes from 4 to 8 while
    // (2, 1) keeps the column's 3.
    m.SetRow(3, Vector4{9, 8, 7, 6});
    EXPECT_EQ(m(2, 1), 3.0f);
    EXPECT_EQ(m(3, 1), 8.0f);
    EXPECT_EQ(m.GetRow(3), Vector4(9, 8, 7, 6));
}
