// Vehicles: the wheels of a body make a Bullet raycast vehicle.
#include "engine/physics/PhysicsSystem.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsHelpers.h"

namespace fl {

using namespace physics;

namespace {

// Suspension rays of a vehicle: skip the car itself, triggers, and layers the car ignores.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(PhysicsSystem& s, Rigidbody& car) : m_System(s), m_Car(&car) {}
    // Bullet's vehicle casts one ray per wheel through this; a null result means the wheel has no
    // ground under it. The fraction handed back is the hit's share of the way between the two end
    // points.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
            PhysicsSystem* system = nullptr;
            Rigidbody* car = nullptr;
            int layer = 0;
            // Objects are dropped here before their shapes are tested, so a skipped one cannot
            // hide the ground behind it. An object without a tag is skipped as well.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const ObjectTag* t = PhysicsSystem::TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                if (!t || t->trigger || t->hollow || t->body == car) return false;
                return system->LayersCollide(layer, t->layer);
            }
        } cb(from, to);
        cb.system = &m_System;
        cb.car = m_Car;
        cb.layer = m_Car->GetSceneObject()->Layer();
        m_System.World().rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

private:
    PhysicsSystem& m_System;
    Rigidbody* m_Car;
};

}  // namespace

void PhysicsSystem::RebuildVehicle(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    bi.wheelsDirty = false;
    bi.vehicleStepped = false;
    if (bi.vehicle) {
        // The vehicle holds a plain pointer to the raycaster, so it goes first.
        bi.vehicle.reset();
        bi.raycaster.reset();
    }
    // A wheel that gets no slot below, because it is invalid or the body is kinematic, keeps -1.
    for (WheelCollider* w : bi.wheels) w->m_Impl->part = -1;
    if (bi.wheels.empty() || !bi.body) return;
    if (b.m_IsKinematic) {
        Log::Warning("WheelCollider: the wheels of '" + b.GetSceneObject()->Name() +
                         "' do nothing while its rigid body is kinematic",
                     b.GetSceneObject());
        return;
    }
    bi.raycaster = std::make_unique<WheelRaycaster>(*this, b);
    btRaycastVehicle::btVehicleTuning tuning;
    bi.vehicle = std::make_unique<btRaycastVehicle>(tuning, bi.body.get(), bi.raycaster.get());
    bi.vehicle->setCoordinateSystem(0, 1, 2);
    const Transform* t = b.GetTransform();
    // Only position and rotation are undone, not scale, so connection points stay in world units
    // and the lengths below are scaled by hand. With an unrotated car at (10, 0, 0), a wheel at
    // (11, 0, 2) connects at (1, 0, 2) and counts as a front wheel because z is above 0.
    const btTransform inv = ToBt(t->Position(), t->Rotation()).inverse();
    const float mass = bi.body->getMass();
    for (WheelCollider* w : bi.wheels) {
        ColliderImpl& wi = *w->m_Impl;
        if (!wi.valid) continue;
        const float scale = std::fabs(w->GetTransform()->LossyScale().y);
        const btVector3 connection = inv * ShapePose(*w).getOrigin();
        // Bullet multiplies the suspension force by the chassis mass, so the mass is divided out
        // first: 35000 N/m on a 1400 kg body gives 25.
        tuning.m_suspensionStiffness = w->Spring() / mass;
        tuning.m_suspensionCompression = w->Damper() / mass;
        tuning.m_suspensionDamping = w->Damper() / mass;
        tuning.m_frictionSlip = w->FrictionSlip();
        tuning.m_maxSuspensionTravelCm = std::max(1.0f, w->SuspensionDistance() * scale * 100.0f);
        tuning.m_maxSuspensionForce = 1e9f;
        // Axle pointing left makes Bullet's forward the body's +z.
        btWheelInfo& info = bi.vehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                 w->SuspensionDistance() * scale, w->Radius() * scale, tuning,
                                                 connection.z() > 0);
        info.m_rollInfluence = 0.1f;
        // Skipped wheels take no slot, so this index can differ from the wheel's place in the
        // body's list.
        wi.part = bi.vehicle->getNumWheels() - 1;
    }
    // The vehicle's forces do not wake a sleeping body, so a parked car would not answer its
    // motor.
    bi.body->forceActivationState(DISABLE_DEACTIVATION);
}

}  // namespace fl
