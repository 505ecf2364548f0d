// Collider shapes: every per-shape switch (centre, size key, Bullet shape) stands here.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsHelpers.h"

namespace fl {

using namespace physics;

namespace {

// Works per component, so a mirrored scale still yields positive measurements.
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// NaN and infinity fail along with zero and negatives, so a value that passes can go to Bullet as
// a length.
bool Positive(float v) { return std::isfinite(v) && v > 0; }

}  // namespace

// A mesh needs no offset because its vertices are already given in the transform's space.
Vector3 physics::LocalCenter(const Collider& c) {
    switch (c.Shape()) {
        case ColliderShape::Box: return static_cast<const BoxCollider&>(c).Center();
        case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).Center();
        case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).Center();
        case ColliderShape::Character: return static_cast<const CharacterController&>(c).Center();
        case ColliderShape::Wheel: return static_cast<const WheelCollider&>(c).Center();
        case ColliderShape::Mesh: break;
    }
    return {};
}

// The pose holds only position and rotation; BuildShape puts the scale into the shape's own
// dimensions or vertices.
btTransform physics::ShapePose(const Collider& c) {
    const Transform* t = c.GetTransform();
    return ToBt(t->TransformPoint(LocalCenter(c)), t->Rotation());
}

// Measures the collider at its current world scale without judging the result. What each slot of
// dims means depends on the shape, and BuildShape reads the same slots back, so the two switches
// must change together.
ShapeKey PhysicsSystem::KeyFor(const Collider& c) const {
    const Vector3 s = Abs(c.GetTransform()->LossyScale());
    ShapeKey k;
    switch (c.Shape()) {
        case ColliderShape::Box: {
            const Vector3 size = Vector3::Scale(Abs(static_cast<const BoxCollider&>(c).Size()), s);
            k.dims = {size.x, size.y, size.z, 0};
            // A negative size is an error, not a mirror: keep its sign visible to the check.
            const Vector3 raw = static_cast<const BoxCollider&>(c).Size();
            // Written as "not above 0" so that NaN is caught too. A size of (-1, 2, 1) at scale 1
            // gives dims 1, 2, 1, -1, and the last slot makes BuildShape refuse it.
            if (!(raw.x > 0) || !(raw.y > 0) || !(raw.z > 0)) k.dims[3] = -1;
            break;
        }
        case ColliderShape::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).Radius();
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5. A negative radius stays negative and is refused later.
            k.dims = {r * std::max({s.x, s.y, s.z}), 0, 0, 0};
            break;
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = cap.Direction();
            // Any direction other than 0 or 2 counts as Y, here and in BuildShape.
            const float along = axis == 0 ? s.x : (axis == 2 ? s.z : s.y);
            // The larger of the two other axes widens the radius. With direction 0, radius 0.5,
            // height 2 and scale (3, 1, 2), the key holds radius 1 and height 6.
            const float across = axis == 0 ? std::max(s.y, s.z) : (axis == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z));
            k.dims = {cap.Radius() * across, cap.Height() * along, static_cast<float>(axis), 0};
            break;
        }
        case ColliderShape::Character: {
            const auto& cc = static_cast<const CharacterController&>(c);
            // The fixed 1 is the Y axis, so a character shares the capsule code below and always
            // stands along its own Y.
            k.dims = {cc.Radius() * std::max(s.x, s.z), cc.Height() * s.y, 1, 0};
            break;
        }
        case ColliderShape::Mesh: k.dims = {s.x, s.y, s.z, static_cast<float>(static_cast<const MeshCollider&>(c).Vertices().size())}; break;
        case ColliderShape::Wheel: {
            const auto& w = static_cast<const WheelCollider&>(c);
            k.dims = {w.Radius() * s.y, w.SuspensionDistance() * s.y, 0, 0};
            break;
        }
    }
    return k;
}

// Records the key and signed scale even when the build fails. A failure logs the reason, returns
// false and leaves valid unset, which each early return relies on.
bool PhysicsSystem::BuildShape(Collider& c) {
    ColliderImpl& ci = *c.m_Impl;
    ci.key = KeyFor(c);
    ci.keyScale = c.GetTransform()->LossyScale();
    ci.valid = false;
    const SceneObject* so = c.GetSceneObject();
    const auto fail = [&](const std::string& what) {
        Log::Error(std::string(c.TypeName()) + " on '" + so->Name() + "': " + what +
                       "; the collider takes no part in physics",
                   so);
        return false;
    };
    const auto& d = ci.key.dims;
    switch (c.Shape()) {
        case ColliderShape::Box: {
            const Vector3 raw = static_cast<const BoxCollider&>(c).Size();
            // The message shows both sizes because either can be at fault: a good size at scale 0
            // fails as well.
            if (d[3] < 0 || !Positive(d[0]) || !Positive(d[1]) || !Positive(d[2]))
                return fail("the size " + Text(raw) + " (scaled " + Text({d[0], d[1], d[2]}) +
                            ") must be above 0 on every axis");
            // Bullet takes half extents: a size of (2, 4, 6) becomes (1, 2, 3).
            ci.shape = std::make_unique<btBoxShape>(btVector3(d[0], d[1], d[2]) * 0.5f);
            break;
        }
        case ColliderShape::Sphere:
            if (!Positive(d[0])) return fail("the radius " + std::to_string(d[0]) + " must be above 0");
            ci.shape = std::make_unique<btSphereShape>(d[0]);
            break;
        case ColliderShape::Capsule:
        case ColliderShape::Character: {
            const float r = d[0], h = d[1];
            if (!Positive(r) || !Positive(h))
                return fail("the radius " + std::to_string(r) + " and height " + std::to_string(h) +
                            " must be above 0");
            // Bullet's capsule height leaves out the two round caps. Radius 0.5 and height 2 give
            // a cylinder of 1; a height below twice the radius gives 0, which is a sphere of that
            // radius.
            const float cylinder = std::max(0.0f, h - 2 * r);
            const int axis = static_cast<int>(d[2]);
            if (axis == 0) ci.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 2) ci.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else ci.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            break;
        }
        case ColliderShape::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            const auto& v = m.Vertices();
            const auto& t = m.Triangles();
            if (t.empty() || t.size() % 3 != 0)
                return fail("the mesh needs triangles (three indices each), got " + std::to_string(t.size()) +
                            " indices");
            // Bullet follows these indices without checking them, so one out of range would read
            // outside the vertex array.
            for (int i : t)
                if (i < 0 || i >= static_cast<int>(v.size()))
                    return fail("the triangle index " + std::to_string(i) + " is outside the " +
                                std::to_string(v.size()) + " vertices");
            // The signed scale is used here, unlike in the key, so a negative axis mirrors the
            // vertices; only a flat or non-finite axis is refused.
            const Vector3 s = c.GetTransform()->LossyScale();
            if (!Positive(std::fabs(s.x)) || !Positive(std::fabs(s.y)) || !Positive(std::fabs(s.z)))
                return fail("the scale " + Text(s) + " flattens the mesh");
            ci.meshVertices.clear();
            for (const Vector3& p : v) {
                if (!p.IsFinite()) return fail("a vertex is not finite");
                ci.meshVertices.push_back(ToBt(Vector3::Scale(p, s)));
            }
            // Bullet keeps pointers into both arrays instead of copying them, so they live in the
            // collider's record and must stay unchanged while the shape exists.
            ci.meshIndices.assign(t.begin(), t.end());
            // The old shape points at the old mesh array, so it goes before that array is
            // replaced.
            ci.shape.reset();
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(t.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(ci.meshIndices.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(ci.meshVertices.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(ci.meshVertices.data());
            // A btVector3 carries a fourth, unused float, so the step is the size of the whole
            // type rather than three floats.
            part.m_vertexStride = sizeof(btVector3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            ci.meshArray = std::make_unique<btTriangleIndexVertexArray>();
            ci.meshArray->addIndexedMesh(part, PHY_INTEGER);
            // Builds the triangle tree at once, with quantized bounds. The shape does not own the
            // mesh array.
            ci.shape = std::make_unique<btBvhTriangleMeshShape>(ci.meshArray.get(), true);
            break;
        }
        case ColliderShape::Wheel: {
            const auto& w = static_cast<const WheelCollider&>(c);
            if (!Positive(w.Radius())) return fail("the radius " + std::to_string(w.Radius()) + " must be above 0");
            // The negated comparison also catches NaN. Zero is allowed, unlike for the radius, and
            // both checks use the unscaled values.
            if (!(w.SuspensionDistance() >= 0) || !std::isfinite(w.SuspensionDistance()))
                return fail("the suspension distance " + std::to_string(w.SuspensionDistance()) +
                            " must be 0 or more");
            ci.valid = true;  // wheels have no shape of their own: they are rays of the vehicle
            return true;
        }
    }
    ci.valid = true;
    return true;
}

}  // namespace fl
