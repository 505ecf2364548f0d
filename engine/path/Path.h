#pragma once
// A path through points in world space: straight segments between the points, optionally closed back to
// the first point. Queries find the closest point and its distance along the path, and sample the point
// and heading at a distance, wrapping past the end when asked to loop.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace fl {

// What a distance past either end means.
enum class PathEndMode { Loop, Stop };

class Path {
public:
    Path() = default;
    explicit Path(std::vector<Vector3> points, bool closed = false) { SetPoints(points, closed); }

    // Keeps the storage of earlier calls, so refreshing a path of the same size allocates nothing.
    void SetPoints(const std::vector<Vector3>& points, bool closed = false);

    int PointCount() const { return static_cast<int>(m_Points.size()); }
    const Vector3& GetPoint(int i) const { return m_Points[static_cast<size_t>(i)]; }
    bool Closed() const { return m_Closed; }
    float Length() const { return m_Length; }
    bool IsEmpty() const { return m_Points.empty(); }

    // Closest point on the path to a world point; zero on an empty path.
    Vector3 ClosestPoint(const Vector3& worldPoint) const;
    // Distance along the path (0..Length) of the path point closest to a world point.
    float ClosestDistance(const Vector3& worldPoint) const;
    // The point at a distance along the path; with Loop the distance wraps, with Stop it is clamped.
    Vector3 PointAtDistance(float distance, PathEndMode end = PathEndMode::Loop) const;
    // Heading at a distance: looking along the segment there, world up as the up hint. Identity on a
    // path without length.
    Quaternion RotationAtDistance(float distance, PathEndMode end = PathEndMode::Loop) const;

private:
    int SegmentCount() const;
    const Vector3& SegmentEnd(int segment) const;
    // Finds the segment holding a distance and the distance into it.
    int SegmentAt(float distance, PathEndMode end, float& into) const;
    // Closest point search shared by ClosestPoint and ClosestDistance.
    void Closest(const Vector3& worldPoint, Vector3& point, float& distance) const;

    std::vector<Vector3> m_Points;
    std::vector<float> m_Start;  // distance along the path at the start of each segment
    bool m_Closed = false;
    float m_Length = 0;
};

// The component that holds a path on a scene object: points in the object's local space, so moving the
// object moves the path. GetPath() gives the path in world space, rebuilt when the object has moved.
class PathHolder : public Component {
    FL_OBJECT(PathHolder, Component)
public:
    template <class V>
    void Fields(V& v) {
        v("Points", Points);
        v("Closed", Closed);
    }

    std::vector<Vector3> Points;
    bool Closed = false;

    const Path& GetPath() const;

private:
    mutable Path m_World;
    mutable std::vector<Vector3> m_Scratch;
    mutable Vector3 m_CachedPosition, m_CachedScale;
    mutable Quaternion m_CachedRotation;
    mutable std::vector<Vector3> m_CachedPoints;
    mutable bool m_CachedClosed = false;
    mutable bool m_Built = false;
};

}  // namespace fl
