// Raycasts, collider bounds and closest points.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"

namespace fl {

namespace {

// Part of a collision object that a ray hit: the compound child index, -1 for single shapes.
int PartOf(const btCollisionWorld::LocalRayResult& r) {
    // Bullet's compound ray test marks a child hit with shape part -1 and stores the child's index
    // as the triangle index, so a hit on the third child gives 2. A single convex shape has no
    // local shape info at all.
    return r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
}

// Rays honour the layer mask per collider; disabled colliders are not in the world at all.
struct MaskedRay : btCollisionWorld::RayResultCallback {
    LayerMask mask;
    // This runs before the shapes are tested. Triggers are let through here, unlike in the wheels'
    // raycaster; only untagged and hollow objects are ruled out whatever the mask.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* t = PhysicsSystem::TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!t || t->hollow) return false;
        if (t->collider) return mask.Contains(t->collider->GetSceneObject()->Layer());
        return true;  // a body's compound: its parts are checked one by one
    }
    // Bullet hands the normal over either in world space or in the space of the hit object, and
    // the flag tells which. In the second case the object's rotation has to be applied.
    static btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool inWorld) {
        return inWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    }
};

struct ClosestRay : MaskedRay {
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        Collider* c = PhysicsSystem::ColliderOf(r.m_collisionObject, PartOf(r));
        // Returning the fraction unchanged leaves the ray at its present length, so a child on a
        // masked layer does not block what lies behind it.
        if (!c || !mask.Contains(c->GetSceneObject()->Layer())) return m_closestHitFraction;
        // Lowering the fraction shortens the ray for the tests that follow. Later hits must then
        // be nearer, which makes the last one accepted the closest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = WorldNormal(r, inWorld);
        return r.m_hitFraction;
    }
};

// Collects one hit per collider in the caller's list. The closest fraction is never lowered, so
// the ray keeps its full length and Bullet goes on reporting objects behind the first hit. The
// list, ray and length must be set before the test starts.
struct EveryRay : MaskedRay {
    std::vector<RaycastHit>* out = nullptr;
    Ray ray;
    float length = 0;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        Collider* c = PhysicsSystem::ColliderOf(r.m_collisionObject, PartOf(r));
        if (!c || !mask.Contains(c->GetSceneObject()->Layer())) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        // Fractions run from 0 to 1 along the ray: 0.25 on a ray of length 40 is a distance of 10.
        const float distance = r.m_hitFraction * length;
        // A triangle mesh reports every triangle it crosses: keep the nearest per collider.
        for (RaycastHit& h : *out)
            if (h.collider == c) {
                if (distance < h.distance) Fill(h, c, distance, WorldNormal(r, inWorld));
                return m_closestHitFraction;
            }
        Fill(out->emplace_back(), c, distance, WorldNormal(r, inWorld));
        return m_closestHitFraction;  // keep going: every hit counts
    }
    void Fill(RaycastHit& h, Collider* c, float distance, const btVector3& n) const {
        h.distance = distance;
        h.point = ray.GetPoint(distance);
        Vector3 normal = FromBt(n).Normalized();
        // A triangle can be hit from behind, so the normal is turned to face against the ray.
        // RaycastClosest and RaycastOne follow the same rule.
        if (Vector3::Dot(normal, ray.direction) > 0) normal = -normal;
        h.normal = normal;
        h.collider = c;
        h.transform = c->GetTransform();
        h.rigidbody = c->AttachedRigidbody();
    }
};

// False means there is nothing to cast. A broken ray or a NaN distance is logged under the
// caller's name, while a distance of 0 or less is a quiet miss. An infinite distance passes and is
// cut to a finite length later.
bool ValidRay(const Ray& ray, float maxDistance, const char* who) {
    // A unit direction has a squared length of 1 and a zero one has 0, so 0.5 tells them apart
    // with room for rounding.
    if (!ray.origin.IsFinite() || !ray.direction.IsFinite() || ray.direction.SqrMagnitude() < 0.5f) {
        Log::Error(std::string(who) + ": the ray needs a finite origin and a non-zero direction");
        return false;
    }
    // NaN would also fail the comparison at the end, but without a message.
    if (std::isnan(maxDistance)) {
        Log::Error(std::string(who) + ": the maximum distance is not a number");
        return false;
    }
    return maxDistance > 0;
}

// Unlimited rays are cut where the world ends: Bullet works with end points, and far ones lose precision.
float RayLength(btBroadphaseInterface& broadphase, const Ray& ray, float maxDistance) {
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 o = ToBt(ray.origin);
    btVector3 far;
    // Taking the farther bound on each axis gives the offset to the world box's farthest corner,
    // so a ray of that length leaves the box whatever its direction. With bounds from -10 to 10
    // and an origin at (20, 0, 0) the offset is (30, 10, 10), its length about 33.2, and an
    // infinite ray is cut at about 34.2. A shorter requested distance is kept.
    for (int i = 0; i < 3; ++i) far[i] = std::max(std::fabs(o[i] - lo[i]), std::fabs(o[i] - hi[i]));
    return std::min(maxDistance, far.length() + 1.0f);
}

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = ab.SqrMagnitude();
    // Spheres and wheels arrive here with both ends equal; the division below would then be 0 by
    // 0.
    if (len2 <= 0) return a;
    // The dot product over the squared length is the position along the segment, and clamping
    // keeps it between the ends. For a = (0, 0, 0), b = (4, 0, 0) and p = (1, 3, 0) it is 4 / 16 =
    // 0.25, which gives (1, 0, 0).
    return a + ab * Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
}

// Nearest point of triangle abc to p (regions of the triangle's Voronoi diagram).
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // The two dot products measure how far p lies past a and short of b. With a = (0, 0, 0), b =
    // (4, 0, 0), c = (0, 4, 0) and p = (1, -2, 0), d1 is 4 and d3 is -12, so the point lies 4 / 16
    // of the way along ab, at (1, 0, 0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Here p projects inside the triangle, and va, vb and vc are the unscaled weights of the three
    // corners. For the corners (0, 0, 0), (4, 0, 0), (0, 4, 0) and p = (1, 1, 5) they are 128, 64
    // and 64, so b and c weigh 0.25 each and the result is (1, 1, 0).
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

float MaxAbs(const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// World centre, radius and half segment of a capsule-like collider (the segment is zero for spheres).
struct Round {
    Vector3 center;
    Vector3 halfAxis;
    float radius = 0;
};

// Bounds and ClosestPoint both build on this, so a change to how a shape scales reaches both.
// Absolute values keep a mirrored scale from giving a negative radius.
Round RoundOf(const Collider& c) {
    const Transform* t = c.GetTransform();
    const Vector3 s = t->LossyScale();
    Round r;
    switch (c.Shape()) {
        case ColliderShape::Sphere: {
            const auto& sp = static_cast<const SphereCollider&>(c);
            r.center = t->TransformPoint(sp.Center());
            // A sphere stays a sphere under uneven scale and takes the largest axis: radius 0.5 at
            // scale (1, 2, 3) becomes 1.5.
            r.radius = std::fabs(sp.Radius()) * MaxAbs(s);
            break;
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = cap.Direction();
            const Vector3 dir = axis == 0 ? Vector3::Right() : (axis == 2 ? Vector3::Forward() : Vector3::Up());
            const float along = std::fabs(s[axis]);
            float across = 0;
            // The radius follows the larger of the two scales across the axis, while the height
            // follows the scale along it.
            for (int i = 0; i < 3; ++i)
                if (i != axis) across = std::max(across, std::fabs(s[i]));
            r.center = t->TransformPoint(cap.Center());
            r.radius = std::fabs(cap.Radius()) * across;
            // The height includes both round caps, so the radius comes off each half: height 2 and
            // radius 0.5 at scale 1 leave a half segment of 0.5. A height below the diameter
            // leaves 0, which makes the capsule a sphere.
            r.halfAxis = t->Rotation() * dir * std::max(0.0f, std::fabs(cap.Height()) * along * 0.5f - r.radius);
            break;
        }
        case ColliderShape::Character: {
            const auto& cc = static_cast<const CharacterController&>(c);
            r.center = t->TransformPoint(cc.Center());
            r.radius = cc.Radius() * std::max(std::fabs(s.x), std::fabs(s.z));
            // Always upright, whatever the transform's rotation.
            r.halfAxis = Vector3::Up() * std::max(0.0f, cc.Height() * std::fabs(s.y) * 0.5f - r.radius);
            break;
        }
        case ColliderShape::Wheel: {
            const auto& w = static_cast<const WheelCollider&>(c);
            r.center = t->TransformPoint(w.Center());
            // A wheel is treated as a ball of its radius, scaled by y just as RebuildVehicle
            // scales it.
            r.radius = w.Radius() * std::fabs(s.y);
            break;
        }
        default: break;
    }
    return r;
}

}  // namespace

// Fills the hit only when it returns true; on a miss or a refused ray the caller's hit is left as
// it was.
bool PhysicsSystem::RaycastClosest(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
                                   const char* who) {
    if (!ValidRay(ray, maxDistance, who)) return false;
    // The sync has to come before RayLength, which takes its cut from the broadphase bounds.
    SyncIfAuto();
    const float length = RayLength(*m_Broadphase, ray, maxDistance);
    const btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    ClosestRay cb;
    cb.mask = mask;
    // Makes Bullet use its GJK convex cast instead of the default sub-simplex one against convex
    // shapes. The three raycast methods set the same flag, so they agree on where a shape is hit.
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_World->rayTest(from, to, cb);
    if (!cb.collider) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = ray.GetPoint(hit.distance);
    Vector3 normal = FromBt(cb.normal).Normalized();
    if (Vector3::Dot(normal, ray.direction) > 0) normal = -normal;
    hit.normal = normal;
    hit.collider = cb.collider;
    hit.transform = cb.collider->GetTransform();
    hit.rigidbody = cb.collider->AttachedRigidbody();
    return true;
}

int PhysicsSystem::RaycastEvery(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& out,
                                const char* who) {
    // Cleared before the ray is checked, so a refused ray also leaves an empty list instead of old
    // hits.
    out.clear();
    if (!ValidRay(ray, maxDistance, who)) return 0;
    SyncIfAuto();
    EveryRay cb;
    cb.mask = mask;
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    cb.out = &out;
    cb.ray = ray;
    cb.length = RayLength(*m_Broadphase, ray, maxDistance);
    m_World->rayTest(ToBt(ray.origin), ToBt(ray.GetPoint(cb.length)), cb);
    // Bullet reports objects in the order it visits them, not by distance, so the nearest-first
    // order is made here.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(out.size());
}

// Tests one collider's shape by itself: other colliders cannot block the ray, and neither layers
// nor tags are looked at.
bool PhysicsSystem::RaycastOne(const Collider& c, const Ray& ray, float maxDistance, RaycastHit& hit) {
    if (!ValidRay(ray, maxDistance, "Collider.Raycast")) return false;
    SyncIfAuto();
    const ColliderImpl& ci = *c.m_Impl;
    if (ci.index < 0 || !ci.valid || !ci.shape) return false;
    const btCollisionObject* owner = ci.object.get();
    // A collider merged into a compound is placed by its body's collision object, the others by
    // their own.
    if (ci.inCompound)
        if (const Rigidbody* b = ci.attached.Get()) owner = b->m_Impl->body.get();
    if (!owner) return false;
    const fl::Bounds box = c.Bounds();
    // The distance to the box centre plus the half diagonal reaches past the collider's far side
    // from any origin. A unit cube whose centre is 10 away gives 10 + 0.87 + 1, about 11.9.
    const float length =
        std::min(maxDistance, Vector3::Distance(ray.origin, box.center) + box.extents.Magnitude() + 1.0f);
    const btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    struct Any : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
    } cb(from, to);
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btTransform pose;
    // The child's pose is relative to the body: an unrotated body at (5, 0, 0) with a child at (0,
    // 1, 0) puts the shape at (5, 1, 0).
    if (ci.inCompound) pose = owner->getWorldTransform() * ci.childPose;
    else pose = owner->getWorldTransform();
    // The shape is passed apart from its owner, so only this child is tested and not the whole
    // compound.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(owner),
                                    ci.shape.get(), pose, cb);
    if (!cb.hasHit()) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = ray.GetPoint(hit.distance);
    Vector3 normal = FromBt(cb.m_hitNormalWorld).Normalized();
    if (Vector3::Dot(normal, ray.direction) > 0) normal = -normal;
    hit.normal = normal;
    hit.collider = const_cast<Collider*>(&c);
    hit.transform = c.GetTransform();
    hit.rigidbody = c.AttachedRigidbody();
    return true;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    return PhysicsSystem::Get().RaycastOne(*this, ray, maxDistance, hit);
}

// Worked out from the transform and the collider's own fields, not from Bullet's boxes, so it
// needs no sync and follows a moved transform at once.
fl::Bounds Collider::Bounds() const {
    const Transform* t = GetTransform();
    if (!t) {
        Log::Error(std::string(TypeName()) + ".Bounds: the collider has no scene object");
        return {};
    }
    switch (Shape()) {
        case ColliderShape::Box: {
            const auto& box = static_cast<const BoxCollider&>(*this);
            const Vector3 half = box.Size() * 0.5f;
            fl::Bounds b{t->TransformPoint(box.Center() - half), {}};
            // The bits of i pick the sign on each axis, so 5 means +x, -y, +z; corner 0 has
            // already started the box. All eight are needed because rotation can make any of them
            // the outermost.
            for (int i = 1; i < 8; ++i) {
                const Vector3 corner{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
                b.Encapsulate(t->TransformPoint(box.Center() + corner));
            }
            return b;
        }
        case ColliderShape::Mesh: {
            const auto& v = static_cast<const MeshCollider&>(*this).Vertices();
            // A mesh without vertices gives a box of zero size at the object's position.
            if (v.empty()) return {t->Position(), {}};
            fl::Bounds b{t->TransformPoint(v[0]), {}};
            for (const Vector3& p : v) b.Encapsulate(t->TransformPoint(p));
            return b;
        }
        default: {
            const Round r = RoundOf(*this);
            // The segment's extent on each axis plus the radius all round: a half axis of (0, 0.5,
            // 0) with radius 0.5 reaches (0.5, 1, 0.5).
            const Vector3 reach = Vector3{std::fabs(r.halfAxis.x), std::fabs(r.halfAxis.y), std::fabs(r.halfAxis.z)} +
                                  Vector3{r.radius, r.radius, r.radius};
            return {r.center, reach};
        }
    }
}

// A point inside a box or a round shape comes back as itself, up to rounding, but for a mesh the
// result lies on a triangle even when the point is enclosed. Without a scene object, or for a
// point that is not finite, the input is returned after an error.
Vector3 Collider::ClosestPoint(const Vector3& point) const {
    const Transform* t = GetTransform();
    if (!t) {
        Log::Error(std::string(TypeName()) + ".ClosestPoint: the collider has no scene object");
        return point;
    }
    if (!point.IsFinite()) {
        Log::Error(std::string(TypeName()) + ".ClosestPoint: the point is not finite", GetSceneObject());
        return point;
    }
    switch (Shape()) {
        case ColliderShape::Box: {
            // In local space the box stays a box whatever the scale.
            const auto& box = static_cast<const BoxCollider&>(*this);
            // A negative size would swap the lower and upper limits of the clamp.
            const Vector3 half = Vector3{std::fabs(box.Size().x), std::fabs(box.Size().y), std::fabs(box.Size().z)} * 0.5f;
            const Vector3 local = t->InverseTransformPoint(point);
            // Each axis is clamped by itself: with size 2 around the origin, (3, 0.5, 0) becomes
            // (1, 0.5, 0).
            const Vector3 clamped = Vector3::Min(Vector3::Max(local, box.Center() - half), box.Center() + half);
            return t->TransformPoint(clamped);
        }
        case ColliderShape::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(*this);
            const auto& v = mesh.Vertices();
            const auto& tri = mesh.Triangles();
            Vector3 best = point;
            float bestDist = Mathf::Infinity;
            // An incomplete triple at the end is ignored. If no triangle is usable, best is still
            // the input point.
            for (size_t i = 0; i + 2 < tri.size(); i += 3) {
                // Signs are checked before the conversion to size_t, which would turn a negative
                // index into a huge one.
                if (tri[i] < 0 || tri[i + 1] < 0 || tri[i + 2] < 0) continue;
                const size_t a = tri[i], b = tri[i + 1], c = tri[i + 2];
                if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
                // The corners go to world space first, because under uneven scale the nearest
                // point in local space need not be the nearest in the world.
                const Vector3 q = ClosestOnTriangle(point, t->TransformPoint(v[a]), t->TransformPoint(v[b]),
                                                    t->TransformPoint(v[c]));
                const float d = (q - point).SqrMagnitude();
                if (d < bestDist) {
                    bestDist = d;
                    best = q;
                }
            }
            return best;
        }
        default: {
            const Round r = RoundOf(*this);
            const Vector3 q = ClosestOnSegment(point, r.center - r.halfAxis, r.center + r.halfAxis);
            const Vector3 d = point - q;
            // This also catches a point exactly on the segment, where there would be no direction
            // to normalise below.
            if (d.SqrMagnitude() <= r.radius * r.radius) return point;
            return q + d.Normalized() * r.radius;
        }
    }
}

}  // namespace fl
