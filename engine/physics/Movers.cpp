// Things that move by their own rules rather than by the solver: the character capsule and the wheels.
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSystem.h"

namespace fl {

namespace {

// The capsule keeps this gap to what it stands on or slides along, so the next sweep does not start touching.
constexpr float kGap = 0.01f;

// What the capsule is made of besides its own shape: the other colliders on its object and the body it
// moves with. None of them may stand in its way.
struct CharacterSelf {
    const PhysicsSystem* system = nullptr;
    const btCollisionObject* object = nullptr;
    const SceneObject* sceneObject = nullptr;
    const Rigidbody* body = nullptr;
    int layer = 0;

    bool Blocks(const btCollisionObject* o) const {
        if (o == object) return false;
        const ObjectTag* t = PhysicsSystem::TagOf(o);
        if (!t || t->trigger || t->hollow) return false;
        if (t->collider && t->collider->GetSceneObject() == sceneObject) return false;
        if (body && t->body == body) return false;
        return system->LayersCollide(layer, t->layer);
    }
};

const Rigidbody* BodyOf(const Transform* t) {
    for (; t; t = t->Parent())
        if (const Rigidbody* rb = t->GetSceneObject()->GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled())
            return rb;
    return nullptr;
}

struct CapsuleSweep : btCollisionWorld::ClosestConvexResultCallback {
    CapsuleSweep(const btVector3& from, const btVector3& to, const CharacterSelf& s)
        : ClosestConvexResultCallback(from, to), self(s) {}
    const CharacterSelf& self;
    btVector3 direction{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return self.Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        btVector3 n = inWorld ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces that face along the motion do not block it: this lets a capsule that starts touching
        // (or slightly inside) something move away from it.
        if (n.dot(direction) >= -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, true), m_closestHitFraction;
    }
};

}  // namespace

CollisionFlags PhysicsSystem::MoveCharacter(CharacterController& cc, const Vector3& motion) {
    if (!motion.IsFinite()) {
        Log::Error("CharacterController.Move: the motion is not finite; ignored", &cc);
        return CollisionFlags::None;
    }
    Transform* t = cc.GetTransform();
    ColliderImpl& ci = *cc.m_Impl;
    if (!t || ci.index < 0) {
        Log::Error("CharacterController.Move: the controller is disabled or not on an active object", &cc);
        return CollisionFlags::None;
    }
    Sync();
    if (!ci.valid || !ci.shape || !ci.object) return CollisionFlags::None;
    const Vector3 start = t->Position();
    if (motion.Magnitude() < cc.m_MinMoveDistance) {
        cc.m_Velocity = {};
        return cc.m_Flags;
    }
    auto* shape = static_cast<btConvexShape*>(ci.shape.get());
    const Vector3 offset = t->TransformPoint(cc.m_Center) - start;
    const float cosLimit = std::cos(cc.m_SlopeLimit * Mathf::Deg2Rad);
    CollisionFlags flags = CollisionFlags::None;
    CharacterSelf self;
    self.system = this;
    self.object = ci.object.get();
    self.sceneObject = cc.GetSceneObject();
    self.body = BodyOf(t);
    self.layer = self.sceneObject->Layer();

    // First blocking hit of the capsule moved from `from` by `delta`: distance along it and surface normal.
    const auto sweep = [&](const Vector3& from, const Vector3& delta, float& distance, Vector3& normal) {
        const float len = delta.Magnitude();
        if (len < 1e-6f) return false;
        const btVector3 a = ToBt(from), b = ToBt(from + delta);
        CapsuleSweep cb(a, b, self);
        cb.direction = ToBt(delta / len);
        m_World->convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), a),
                                 btTransform(btQuaternion::getIdentity(), b), cb, 0);
        if (!cb.hasHit()) return false;
        distance = cb.m_closestHitFraction * len;
        normal = FromBt(cb.m_hitNormalWorld).Normalized();
        return true;
    };
    // Moves along `delta`, sliding along what it meets; walls never lift it, walkable slopes do.
    const auto slide = [&](Vector3 pos, Vector3 delta, bool horizontal) {
        for (int iteration = 0; iteration < 4; ++iteration) {
            const float len = delta.Magnitude();
            if (len < 1e-5f) break;
            const Vector3 dir = delta / len;
            float hitDistance;
            Vector3 n;
            if (!sweep(pos, dir * (len + kGap), hitDistance, n)) {
                pos += delta;
                break;
            }
            const float travel = Mathf::Clamp(hitDistance - kGap, 0.0f, len);
            pos += dir * travel;
            Vector3 rest = dir * (len - travel);
            if (n.y < -0.5f) flags = flags | CollisionFlags::Above;
            if (horizontal && n.y < cosLimit) {
                flags = flags | CollisionFlags::Sides;
                const Vector3 wall = Vector3{n.x, 0, n.z}.Normalized();
                if (wall.SqrMagnitude() == 0) break;
                rest -= wall * Vector3::Dot(rest, wall);
                rest.y = 0;
            } else {
                if (horizontal) flags = flags | CollisionFlags::Below;
                rest = Vector3::ProjectOnPlane(rest, n);
            }
            delta = rest;
        }
        return pos;
    };

    // Surface straight below a point, ignoring the character itself and triggers.
    const auto groundBelow = [&](const Vector3& from, Vector3& normal) {
        const btVector3 a = ToBt(from), b = ToBt(from + Vector3::Down() * (cc.m_Height + cc.m_StepOffset));
        struct Below : btCollisionWorld::ClosestRayResultCallback {
            Below(const btVector3& from, const btVector3& to, const CharacterSelf& s)
                : ClosestRayResultCallback(from, to), self(s) {}
            const CharacterSelf& self;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return self.Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            }
        } cb(a, b, self);
        m_World->rayTest(a, b, cb);
        if (!cb.hasHit()) return false;
        normal = FromBt(cb.m_hitNormalWorld).Normalized();
        return true;
    };

    const Vector3 horizontal{motion.x, 0, motion.z};
    const float vertical = motion.y;
    Vector3 groundNormal;
    const auto attempt = [&](bool allowLift) {
        flags = CollisionFlags::None;
        groundNormal = {};
        Vector3 pos = start + offset;
        // Lift by the step height before walking, so low steps pass under the capsule; put it down after.
        float lifted = 0;
        if (allowLift && horizontal.SqrMagnitude() > 1e-12f && vertical <= 1e-6f && cc.m_StepOffset > 0) {
            float d;
            Vector3 n;
            lifted = sweep(pos, Vector3::Up() * (cc.m_StepOffset + kGap), d, n) ? std::max(0.0f, d - kGap)
                                                                                : cc.m_StepOffset;
            pos.y += lifted;
        }
        pos = slide(pos, horizontal, true);
        if (vertical > 0) pos = slide(pos, Vector3::Up() * vertical, false);
        const float down = lifted + std::max(0.0f, -vertical);
        float d;
        Vector3 n;
        // A little further than asked, so standing on the ground counts as touching it.
        if (sweep(pos, Vector3::Down() * (down + 2 * kGap), d, n)) {
            pos.y -= Mathf::Clamp(d - kGap, 0.0f, down);
            if (n.y > 0.05f) flags = flags | CollisionFlags::Below;
            groundNormal = n;
        } else {
            pos.y -= down;
        }
        return pos;
    };
    Vector3 pos = attempt(true);
    // The lift must not carry the capsule up a slope steeper than the limit. Resting on a steep normal after
    // a lift is fine on the edge of a step, whose flat top shows just ahead of the capsule; on a slope the
    // surface ahead is as steep as the one touched.
    if (pos.y > start.y + offset.y + 1e-4f && groundNormal.y < cosLimit) {
        const float radius = static_cast<btCapsuleShape*>(shape)->getRadius();
        Vector3 ahead;
        if (!groundBelow(pos + horizontal.Normalized() * radius, ahead) || ahead.y < cosLimit) pos = attempt(false);
    }

    const Vector3 end = pos - offset;
    t->SetPosition(end);
    const btTransform pose = ToBt(pos, t->Rotation());
    ci.object->setWorldTransform(pose);
    ci.object->setInterpolationWorldTransform(pose);
    m_World->updateSingleAabb(ci.object.get());
    ci.version = t->Version();
    const float dt = Time::DeltaTime();
    cc.m_Velocity = dt > 0 ? (end - start) / dt : Vector3{};
    cc.m_Grounded = HasFlag(flags, CollisionFlags::Below);
    cc.m_Flags = flags;
    return flags;
}

bool PhysicsSystem::WheelPose(const WheelCollider& w, Vector3& position, Quaternion& rotation) const {
    const ColliderImpl& wi = *w.m_Impl;
    const Rigidbody* body = wi.attached.Get();
    if (!body || !body->m_Impl->vehicle || !body->m_Impl->vehicleStepped || wi.part < 0) return false;
    btRaycastVehicle& vehicle = *body->m_Impl->vehicle;
    const btWheelInfo& info = vehicle.getWheelInfo(wi.part);
    // The vehicle is driven before the world's step, so its own world points lag one step behind the
    // chassis: place the wheel from where the chassis is now.
    const btTransform& chassis = body->m_Impl->body->getWorldTransform();
    position = FromBt(chassis(info.m_chassisConnectionPointCS) +
                      chassis.getBasis() * info.m_wheelDirectionCS * info.m_raycastInfo.m_suspensionLength);
    rotation = body->GetTransform()->Rotation() * Quaternion::AngleAxis(info.m_steering * Mathf::Rad2Deg, Vector3::Up()) *
               Quaternion::AngleAxis(info.m_rotation * Mathf::Rad2Deg, Vector3::Right());
    return true;
}

bool PhysicsSystem::WheelHitInfo(const WheelCollider& w, WheelHit* hit) const {
    const ColliderImpl& wi = *w.m_Impl;
    const Rigidbody* body = wi.attached.Get();
    if (!body || !body->m_Impl->vehicle || !body->m_Impl->vehicleStepped || wi.part < 0) return false;
    const auto& ray = body->m_Impl->vehicle->getWheelInfo(wi.part).m_raycastInfo;
    if (!ray.m_isInContact) return false;
    if (hit) {
        hit->point = FromBt(ray.m_contactPointWS);
        hit->normal = FromBt(ray.m_contactNormalWS);
        hit->collider = nullptr;
    }
    return true;
}

float PhysicsSystem::WheelRpm(const WheelCollider& w) const {
    const ColliderImpl& wi = *w.m_Impl;
    const Rigidbody* body = wi.attached.Get();
    if (!body || !body->m_Impl->vehicle || !body->m_Impl->vehicleStepped || wi.part < 0 || m_LastStep <= 0) return 0;
    const btWheelInfo& info = body->m_Impl->vehicle->getWheelInfo(wi.part);
    return info.m_deltaRotation / m_LastStep / (2 * Mathf::PI) * 60.0f;
}

}  // namespace fl
