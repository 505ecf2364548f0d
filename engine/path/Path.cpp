/*
 * Measures a chain of straight segments and answers position queries on it. SetPoints stores the
 * distance at which each segment starts; the closest-point search adds to these starts, and
 * SegmentAt searches them to turn a distance into a segment for the point and heading queries.
 * PathHolder feeds this with its points moved into world space and rebuilds the result only when
 * the transform, the points or the closed flag differ from those last used.
 */
#include "engine/path/Path.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace fl {

FL_REGISTER(PathHolder)

void Path::SetPoints(const std::vector<Vector3>& points, bool closed) {
    m_Points.assign(points.begin(), points.end());
    m_Closed = closed;
    // Reads m_Points and m_Closed, so both must be set before this.
    const int segments = SegmentCount();
    m_Start.resize(static_cast<size_t>(segments));
    float length = 0;
    for (int s = 0; s < segments; ++s) {
        // Stored before the segment's own length is added: (0,0,0), (3,0,0), (3,4,0) give starts 0
        // and 3 and length 7. Closing the path adds a start at 7 and makes the length 12.
        m_Start[static_cast<size_t>(s)] = length;
        length += Vector3::Distance(m_Points[static_cast<size_t>(s)], SegmentEnd(s));
    }
    m_Length = length;
}

int Path::SegmentCount() const {
    const int n = PointCount();
    if (n < 2) return 0;
    // A closed path has one more segment, from the last point back to the first.
    return m_Closed ? n : n - 1;
}

const Vector3& Path::SegmentEnd(int segment) const {
    // The modulo takes the closing segment's end back to point 0. There must be at least one
    // point.
    return m_Points[static_cast<size_t>((segment + 1) % PointCount())];
}

void Path::Closest(const Vector3& worldPoint, Vector3& point, float& distance) const {
    // Starting from the first point covers paths without segments, where the loop does not run.
    point = m_Points.empty() ? Vector3::Zero() : m_Points.front();
    distance = 0;
    float best = (point - worldPoint).SqrMagnitude();
    for (int s = 0; s < SegmentCount(); ++s) {
        const Vector3& a = m_Points[static_cast<size_t>(s)];
        const Vector3 ab = SegmentEnd(s) - a;
        const float len2 = ab.SqrMagnitude();
        // A segment of two equal points is just its start.
        const float t = len2 > 0 ? Mathf::Clamp01(Vector3::Dot(worldPoint - a, ab) / len2) : 0.0f;
        const Vector3 p = a + ab * t;
        const float d2 = (p - worldPoint).SqrMagnitude();
        // Strictly less, so the earlier segment wins a tie: the first point of a closed path
        // reports distance 0, not the full length.
        if (d2 < best) {
            best = d2;
            point = p;
            distance = m_Start[static_cast<size_t>(s)] + std::sqrt(len2) * t;
        }
    }
}

Vector3 Path::ClosestPoint(const Vector3& worldPoint) const {
    Vector3 p;
    float d;
    Closest(worldPoint, p, d);
    return p;
}

float Path::ClosestDistance(const Vector3& worldPoint) const {
    Vector3 p;
    float d;
    Closest(worldPoint, p, d);
    return d;
}

int Path::SegmentAt(float distance, PathEndMode end, float& into) const {
    const int segments = SegmentCount();
    into = 0;
    // No segments gives -1. A path without length, or a distance that is not finite, gives segment
    // 0 with nothing into it, which keeps NaN out of the search.
    if (segments == 0 || !(m_Length > 0) || !std::isfinite(distance)) return segments > 0 ? 0 : -1;
    distance = end == PathEndMode::Loop ? Mathf::Repeat(distance, m_Length) : Mathf::Clamp(distance, 0.0f, m_Length);
    // Binary search over the segment starts: a query costs log n.
    int lo = 0, hi = segments - 1;
    while (lo < hi) {
        // Rounds up so that lo = mid always advances; rounding down would loop forever once hi is
        // lo + 1. With starts 0, 3, 7 and distance 5, mid is 1, then 2, and the search ends on
        // segment 1.
        const int mid = (lo + hi + 1) / 2;
        if (m_Start[static_cast<size_t>(mid)] <= distance) lo = mid;
        else hi = mid - 1;
    }
    // Skip zero-length segments so the heading comes from a real direction.
    while (lo + 1 < segments && Vector3::Distance(m_Points[static_cast<size_t>(lo)], SegmentEnd(lo)) <= 0) ++lo;
    // For distance 5 in a segment starting at 3 this is 2.
    into = distance - m_Start[static_cast<size_t>(lo)];
    return lo;
}

Vector3 Path::PointAtDistance(float distance, PathEndMode end) const {
    if (m_Points.empty()) return Vector3::Zero();
    float into;
    const int s = SegmentAt(distance, end, into);
    // Only a single point gets here, as the empty path has already returned.
    if (s < 0) return m_Points.front();
    const Vector3& a = m_Points[static_cast<size_t>(s)];
    const Vector3 ab = SegmentEnd(s) - a;
    const float len = ab.Magnitude();
    // The clamp stops rounding in the stored starts from carrying the point past the segment's
    // end.
    return len > 0 ? a + ab * Mathf::Clamp01(into / len) : a;
}

Quaternion Path::RotationAtDistance(float distance, PathEndMode end) const {
    float into;
    const int s = SegmentAt(distance, end, into);
    // The length is tested as well because SegmentAt returns 0, not -1, when all points coincide,
    // and there is no direction to look along.
    if (s < 0 || !(m_Length > 0)) return Quaternion::Identity();
    return Quaternion::LookRotation(SegmentEnd(s) - m_Points[static_cast<size_t>(s)], Vector3::Up());
}

namespace {
// Bit for bit, so a NaN point compares equal to itself and the cache holds.
bool Same(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
bool Same(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }
bool Same(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}
}  // namespace

// Though const, this rewrites the mutable cache, so calls must not overlap between threads. The
// reference stays bound to m_World, whose contents change at the next rebuild.
const Path& PathHolder::GetPath() const {
    const Transform* t = GetTransform();
    const Vector3 position = t ? t->Position() : Vector3::Zero();
    const Quaternion rotation = t ? t->Rotation() : Quaternion::Identity();
    const Vector3 scale = t ? t->LossyScale() : Vector3::One();
    // m_Built comes first so that the default cache values never pass for a built path. Points is
    // a public field that can change without notice, so it is compared in full, last because that
    // costs the most.
    if (m_Built && Same(position, m_CachedPosition) && Same(rotation, m_CachedRotation) && Same(scale, m_CachedScale) &&
        m_CachedClosed == Closed && Same(Points, m_CachedPoints))
        return m_World;
    m_Scratch.clear();
    for (size_t i = 0; i < Points.size(); ++i) {
        // A point that is not a number would make every query NaN; it is left out.
        if (!Points[i].IsFinite()) {
            // Logged once per rebuild, not per call, since an unchanged list hits the cache.
            Log::Error("PathHolder '" + (GetSceneObject() ? GetSceneObject()->Name() : std::string()) + "': point " +
                           std::to_string(i) + " is not finite and is left out", this);
            continue;
        }
        // After a point is left out, later ones have lower indices in the world path than in
        // Points.
        m_Scratch.push_back(t ? t->TransformPoint(Points[i]) : Points[i]);
    }
    m_World.SetPoints(m_Scratch, Closed);
    m_CachedPosition = position;
    m_CachedRotation = rotation;
    m_CachedScale = scale;
    // Keeps the unfiltered list; caching m_Scratch instead would mismatch on each call once a
    // point was dropped or transformed.
    m_CachedPoints = Points;
    m_CachedClosed = Closed;
    m_Built = true;
    return m_World;
}

}  // namespace fl
