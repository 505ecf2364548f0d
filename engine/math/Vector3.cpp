/*
 * Implements the vector operations that need a root, an angle or a projection, as static functions
 * without shared state. Turning and spherical interpolation split each vector into a unit
 * direction and a length, turn the direction through TurnDirection, change the length separately
 * and multiply the two. Vectors too short to have a direction move in a straight line there.
 */
#include "engine/math/Vector3.h"

namespace fl {

namespace {

// Turns unit vector from towards unit vector to by angle radians, in the plane they span.
Vector3 TurnDirection(const Vector3& from, const Vector3& to, float angle) {
    const float cosFull = Mathf::Clamp(Vector3::Dot(from, to), -1.0f, 1.0f);
    // Removing the part of to that lies along from leaves the perpendicular part: (1,0,0) and
    // (0.6,0.8,0) give (0,0.8,0), normalized to (0,1,0).
    Vector3 ortho = to - from * cosFull;
    // Opposite (or equal) directions span no plane: any perpendicular will do.
    ortho = ortho.SqrMagnitude() > 1e-12f ? ortho.Normalized() : Vector3::AnyPerpendicular(from);
    return from * std::cos(angle) + ortho * std::sin(angle);
}

} // namespace

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float dist = d.Magnitude();
    // The zero test keeps the division below from running on equal points when maxDistanceDelta is
    // negative.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d * (maxDistanceDelta / dist);
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float currentLength = current.Magnitude();
    const float targetLength = target.Magnitude();
    // Without two directions there is nothing to turn; move straight instead.
    if (currentLength < 1e-6f || targetLength < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);

    const Vector3 from = current / currentLength;
    const Vector3 to = target / targetLength;
    // Rounding can push the dot product of unit vectors slightly past 1, where acos gives NaN;
    // hence the clamp.
    const float angle = std::acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
    const Vector3 direction = angle <= maxRadiansDelta ? to : TurnDirection(from, to, maxRadiansDelta);
    return direction * Mathf::MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // One root yields the product of both lengths: 3 and 4 give sqrt(9 * 16) = 12.
    const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // From Right to Up around Forward, the cross product is Forward, so the result is +90; around
    // Back it is -90.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = onNormal.SqrMagnitude();
    if (sqr < 1e-15f) return Zero();
    // Dividing by the squared length lets onNormal have other lengths than 1: (3,4,0) on (2,0,0)
    // scales it by 6 / 4, giving (3,0,0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - Project(v, planeNormal);
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    if (v.SqrMagnitude() <= maxLength * maxLength) return v;
    return v.Normalized() * maxLength;
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    const float lengthA = a.Magnitude();
    const float lengthB = b.Magnitude();
    if (lengthA < 1e-6f || lengthB < 1e-6f) return LerpUnclamped(a, b, t);

    const Vector3 from = a / lengthA;
    const Vector3 to = b / lengthB;
    const float angle = std::acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
    // Halfway from (2,0,0) to (0,4,0) this turns 45 degrees at length 3. A t outside 0..1 carries
    // both the turn and the length beyond the ends.
    return TurnDirection(from, to, angle * t) * Mathf::LerpUnclamped(lengthA, lengthB, t);
}

Vector3 Vector3::AnyPerpendicular(const Vector3& v) {
    // Cross with the axis least aligned with v, so the result is never degenerate.
    const Vector3 helper = std::fabs(v.x) < 0.9f * v.Magnitude() ? Right() : Up();
    return Cross(v, helper).Normalized();
}

} // namespace fl
