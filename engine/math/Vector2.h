/*
 * A small value type for 2D arithmetic, usable in constant expressions wherever no square root or
 * trigonometry is involved. Lengths build on SqrMagnitude, and Normalized turns very short vectors
 * into zero instead of dividing by a tiny number. Vector2 and Vector3 refer to each other, so
 * Vector3 is only declared up front and its header is included after this type is complete; moving
 * that include to the top would break the order. The comparison operators allow a small tolerance,
 * so they do not suit hashing or exact matching.
 */
#pragma once

#include "engine/math/Mathf.h"

#include <cassert>

namespace fl {

// A declaration is enough here because the converting constructor takes its argument by reference.
struct Vector3;

// Two floats: screen positions, UI sizes, ground coordinates.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z. Defined in Vector3.h, which this header pulls in at the end.
    explicit constexpr Vector2(const Vector3& v);

    // The index must be 0 for x or 1 for y, which the assert checks only in builds without NDEBUG.
    float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // The divisor is not checked, so s must not be zero.
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    // Prefer this for comparing lengths, as it avoids the square root; the limit must then be
    // squared too, as ClampMagnitude does.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Zero for vectors too short to give a reliable direction.
    Vector2 Normalized() const {
        const float m = Magnitude();
        // A NaN length fails this comparison as well, so such a vector also becomes zero.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    void Normalize() { *this = Normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.Magnitude(); }
    static Vector2 Normalize(Vector2 v) { return v.Normalized(); }
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d{target.x - current.x, target.y - current.y};
        const float dist = d.Magnitude();
        // Snapping to the target within reach prevents overshoot, and the zero test guards the
        // division below even for a negative delta. From (0, 0) to (3, 4) with a delta of 2, dist
        // is 5 and the result is (1.2, 1.6).
        if (dist <= maxDistanceDelta || dist == 0.0f) return target;
        return {current.x + d.x / dist * maxDistanceDelta, current.y + d.y / dist * maxDistanceDelta};
    }
    // Unsigned angle in degrees, 0..180; 0 when either vector is (near) zero.
    static float Angle(Vector2 from, Vector2 to) {
        // One square root of the product replaces two separate lengths, so neither input has to be
        // normalised.
        const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can carry the cosine of parallel vectors just past 1, and without the clamp
        // acos would return NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Positive when to lies counter-clockwise of from (x right, y up).
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The sign comes from the 2D cross product: Right to Up gives 1 and so +90, Up to Right
        // gives -90. Sign(0) is 1, so exactly opposite vectors yield +180.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Works per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        // Vectors within the limit come back unchanged, without a square root. For (6, 8) and a
        // limit of 5, 100 exceeds 25, so the direction (0.6, 0.8) is scaled to (3, 4).
        if (v.SqrMagnitude() <= maxLength * maxLength) return v;
        const Vector2 n = v.Normalized();
        return {n.x * maxLength, n.y * maxLength};
    }
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }
// Approximate, so that values that went through a little arithmetic still compare equal.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 1e-10f; }
// Defined through ==, so the two cannot disagree: points less than about 1e-5 apart count as
// equal.
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

} // namespace fl

#include "engine/math/Vector3.h"
