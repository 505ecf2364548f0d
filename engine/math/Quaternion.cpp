/*
 * Creates, converts and blends rotations held as quaternions. Euler and the axis-based builders go
 * through AngleAxis, while LookRotation builds three perpendicular axes and hands them to
 * FromBasis. Lerp, Slerp and RotateTowards end in the unclamped blends, which pick the shorter way
 * round because q and -q mean the same rotation. Normalize is the common last step that removes
 * rounding drift, and it turns a near-zero quaternion into the identity. Angle and the blends do
 * not normalise their inputs, so they expect unit quaternions.
 */
#include "engine/math/Quaternion.h"

namespace fl {

namespace {

// Rotation from an orthonormal basis (the images of Right, Up and Forward).
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    // Matrix m[row][col] with the basis vectors as columns; pick the largest diagonal term for stability.
    const float m00 = r.x, m11 = u.y, m22 = f.z;
    // For a rotation matrix the trace equals 4w² - 1, so a positive trace means |w| is above 0.5
    // and is a sound divisor.
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        // s is four times the component being solved for; the others follow from sums or
        // differences of mirrored off-diagonal terms divided by s.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (m11 > m22) {
        // A half turn about Up has diagonal -1, 1, -1 and trace -1, so it arrives here: s = 4, y =
        // 1 and the other components are 0.
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return Quaternion::Normalize(q);
}

// Brings the signed results of asin and atan2 into [0, 360): -π/2 becomes 270.
float WrapDegrees(float radians) { return Mathf::Repeat(radians * Mathf::Rad2Deg, 360.0f); }

} // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) * AngleAxis(zDeg, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalized();
    // The rotation matrix R = Ry * Rx * Rz has m12 = -sin(x), m02 / m22 = tan(y), m10 / m11 = tan(z).
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sinX = Mathf::Clamp(-m12, -1.0f, 1.0f);
    // asin covers only -90..90, so a steeper pitch comes back as an equivalent triple: Euler(100,
    // 0, 0) reads as about (80, 180, 180).
    const float ax = std::asin(sinX);
    float ay, az;
    // The limit is reached about 0.26 degrees from vertical. Beyond it both arguments of each
    // atan2 are close to zero and the angles would be mostly noise.
    if (std::fabs(sinX) < 0.99999f) {
        ay = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        az = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // Gimbal lock: y and z turn about the same axis; give it all to y (m00 = cos y, m20 = -sin y).
        ay = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        az = 0.0f;
    }
    return {WrapDegrees(ax), WrapDegrees(ay), WrapDegrees(az)};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The dot product of unit quaternions is the cosine of half the angle, and its absolute value
    // treats q and -q alike. Rotations closer than about 0.16 degrees report exactly 0, which
    // RotateTowards relies on to finish.
    const float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    const Vector3 n = axis.Normalized();
    if (n.SqrMagnitude() == 0.0f) return Identity();
    // Quaternions store the half angle: 90 degrees about Up gives about (0, 0.707, 0, 0.707).
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    const Quaternion q = Normalized();
    angleDeg = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // This is the sine of the half angle, the length of the vector part. Near zero the axis is
    // undefined, so a full turn is also reported as 0 about Right.
    const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
    if (s < 1e-6f) {
        angleDeg = 0.0f;
        axis = Vector3::Right();
    } else {
        axis = Vector3{q.x / s, q.y / s, q.z / s};
    }
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return Identity();
    // For opposite directions the cross product and 1 + d both vanish, leaving no axis, so a half
    // turn about some perpendicular is used.
    if (d <= -1.0f + 1e-6f) return AngleAxis(180.0f, Vector3::AnyPerpendicular(a));
    const Vector3 c = Vector3::Cross(a, b);
    // (axis · sin θ, 1 + cos θ) points the same way as the half-angle quaternion, so normalising
    // is enough and no trigonometry is needed. Forward to Right gives (0, 1, 0, 1), which is 90
    // degrees about Up.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    const Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
    const Vector3 right = r.Normalized();
    // Up is rebuilt from f and right because the caller's up need not be perpendicular to f, while
    // FromBasis requires an orthonormal basis.
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n < 1e-30f) return Identity();
    // Dividing the conjugate by the squared length also inverts non-unit input: (0, 0, 0, 2) gives
    // (0, 0, 0, 0.5).
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // A negative dot means b is stored on the far side; flipping its weight makes the blend take
    // the shorter way.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float s = 1.0f - t;
    const float u = t * sign;
    return Normalize({a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u});
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float d = Dot(a, b);
    Quaternion target = b;
    if (d < 0.0f) {
        d = -d;
        target = {-b.x, -b.y, -b.z, -b.w};
    }
    // Nearly the same rotation: the sine below would vanish, and a straight blend is exact enough.
    if (d > 0.9995f) return LerpUnclamped(a, target, t);
    // Half the rotation angle between the two. At 60 degrees and t = 0.5 both weights are sin 30 /
    // sin 60, about 0.577.
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Normalize({a.x * wa + target.x * wb, a.y * wa + target.y * wb, a.z * wa + target.z * wb,
                      a.w * wa + target.w * wb});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. A complete step may return -to, which is
    // the same rotation.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float n = std::sqrt(Dot(q, q));
    if (n < 1e-15f) return Identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

} // namespace fl
