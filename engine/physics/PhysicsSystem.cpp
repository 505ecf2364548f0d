// The physics system: the Bullet world and its settings, and the fixed step.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsHelpers.h"

namespace fl {

using namespace physics;

namespace {

constexpr short kGroup = 1;
constexpr short kMask = -1;

// The broadphase asks about every pair it finds, each step for moving bodies. What the answer needs of a
// tag is copied into the proxy's filter group when the object joins the world (tags change only while
// their object is out of it), so the tags themselves are read only for two objects that both belong to a
// body. Queries have their own filters and never look at these bits.
constexpr int kTagged = 1 << 30;
constexpr int kLayerBits = 31, kLayerUnknown = 1 << 5, kTrigger = 1 << 6, kHollow = 1 << 7, kOnBody = 1 << 8;
constexpr int kMotionShift = 9;

int FilterGroupOf(const ObjectTag& t) {
    int g = kTagged | (static_cast<int>(t.motion) << kMotionShift);
    if (t.layer >= 0 && t.layer <= 31) g |= t.layer;
    else g |= kLayerUnknown;
    if (t.trigger) g |= kTrigger;
    if (t.hollow) g |= kHollow;
    if (t.body) g |= kOnBody;
    return g;
}

class LayerFilter final : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const PhysicsSystem& s) : m_System(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const int a = p0->m_collisionFilterGroup, b = p1->m_collisionFilterGroup;
        if (!(a & kTagged) || !(b & kTagged) || ((a & kOnBody) && (b & kOnBody))) return ByTags(p0, p1);
        // The same test as ShouldPair, on the copied bits.
        if ((a | b) & kHollow) return false;
        if (!((a | b) & kLayerUnknown) && !m_System.LayersCollide(a & kLayerBits, b & kLayerBits)) return false;
        const auto motion = [](int g) { return static_cast<Motion>((g >> kMotionShift) & 3); };
        if ((a | b) & kTrigger) return motion(a) != Motion::Static || motion(b) != Motion::Static;
        return motion(a) == Motion::Dynamic || motion(b) == Motion::Dynamic;
    }

private:
    bool ByTags(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
        const ObjectTag* a = PhysicsSystem::TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = PhysicsSystem::TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return a && b && m_System.ShouldPair(*a, *b);
    }
    const PhysicsSystem& m_System;
};

}  // namespace

// ---- world ----

PhysicsSystem& PhysicsSystem::Get() {
    static PhysicsSystem system;
    return system;
}

namespace {
// Registered at load time, so it never joins the engine's system list while the engine walks it.
[[maybe_unused]] const bool g_PhysicsRegistered = (PhysicsSystem::Get(), true);
}  // namespace

PhysicsSystem::PhysicsSystem() {
    m_Config = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_Config.get());
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_World = std::make_unique<btDiscreteDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(),
                                                        m_Config.get());
    m_Filter = std::make_unique<LayerFilter>(*this);
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_Filter.get());
    m_World->setGravity(ToBt(m_Gravity));
    // Bounds are refreshed by hand when something that Bullet does not move is moved.
    m_World->setForceUpdateAllAabbs(false);
    // Room for a busy level's contacts up front, so the first touches of a level (a coin, a finish
    // line, a crash) do not grow the tables inside their frames.
    constexpr size_t kContactRoom = 256;
    m_Pairs.reserve(kContactRoom);
    m_NextPairs.reserve(kContactRoom);
    m_Points.reserve(kContactRoom);
    m_NextPoints.reserve(kContactRoom);
    m_Observations.reserve(kContactRoom);
    m_Order.reserve(kContactRoom);
    m_KnownSlots.reserve(kContactRoom * 2);
    m_KnownStart.reserve(kContactRoom + 1);
    m_Place.reserve(kContactRoom);
    m_Known.reserve(kContactRoom);
    m_Fresh.reserve(kContactRoom);
    m_Events.reserve(kContactRoom);
    m_Ended.reserve(kContactRoom);
    constexpr int kDepthRoom = 4;
    for (int d = 0; d < kDepthRoom; ++d) {
        Scratch& s = ScratchAt(d);
        s.receivers.reserve(16);
        s.collision.contacts.reserve(64);
        s.ended.reserve(32);
    }
    m_TouchedFirst.reserve(1024);
    // The broadphase's tree walks double their stack when a tree gets deep.
    for (btDbvt& tree : m_Broadphase->m_sets) tree.m_stkStack.reserve(1024);
    WarmUp();
    Engine::Get().AddSystem(this);
}

void PhysicsSystem::WarmUp() {
    // Bullet grows its tables (pair cache, manifold list, islands, solver pools) on first use and keeps
    // them: a pile of boxes stepped once, then taken out, grows them now rather than in the first frames
    // with contacts. Nothing of it stays in the world.
    constexpr int kBoxes = 16;
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btBoxShape ground(btVector3(50, 0.5f, 50));
    ObjectTag dynamicTag, staticTag;
    dynamicTag.motion = Motion::Dynamic;
    staticTag.motion = Motion::Static;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btVector3 inertia;
    box.calculateLocalInertia(1, inertia);
    for (int i = 0; i <= kBoxes; ++i) {
        const bool floor = i == kBoxes;
        btRigidBody::btRigidBodyConstructionInfo info(floor ? 0.0f : 1.0f, nullptr, floor ? &ground : &box,
                                                      floor ? btVector3(0, 0, 0) : inertia);
        auto b = std::make_unique<btRigidBody>(info);
        // Every box overlaps every other and the floor: as many pairs and points as a busy level has.
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                         floor ? btVector3(0, -0.5f, 0) : btVector3(0.01f * i, 0.4f, 0.02f * i)));
        b->setUserPointer(floor ? &staticTag : &dynamicTag);
        m_World->addRigidBody(b.get(), kGroup, kMask);
        bodies.push_back(std::move(b));
    }
    m_World->stepSimulation(m_LastStep, 0, m_LastStep);
    m_World->stepSimulation(m_LastStep, 0, m_LastStep);
    for (auto& b : bodies) m_World->removeRigidBody(b.get());
    m_Solver->reset();
}

PhysicsSystem::~PhysicsSystem() {
    Engine::Get().RemoveSystem(this);
    // Components outlive the world at process exit: take their objects out before the world goes.
    for (Rigidbody* b : m_Bodies) RemoveFromWorld(*b->m_Impl);
    for (Collider* c : m_Colliders) RemoveFromWorld(*c->m_Impl);
    m_World.reset();
}

void PhysicsSystem::OnReset() {
    ++m_RegistrySerial;  // kept receiver lists may be out of date
    // Reset destroyed every object, and with them every collider and body; drop whatever is left.
    for (Rigidbody* b : m_Bodies) {
        RemoveFromWorld(*b->m_Impl);
        b->m_Impl->index = -1;
    }
    for (Collider* c : m_Colliders) {
        RemoveFromWorld(*c->m_Impl);
        c->m_Impl->index = -1;
    }
    for (ConstantForce* f : m_Forces) f->m_Index = -1;
    m_Bodies.clear();
    m_Moving.clear();
    m_Colliders.clear();
    m_ColliderImpls.clear();
    m_ByTransform.ForEachHead([](ColliderImpl* ci) {
        while (ci) ci = std::exchange(ci->nextOnTransform, nullptr);
    });
    m_ByTransform.Clear();
    m_KeptMoving.clear();
    m_SweepAll = true;
    m_Forces.clear();
    m_Pairs.clear();
    m_NextPairs.clear();
    m_Points.clear();
    m_NextPoints.clear();
    m_Observations.clear();
    m_Order.clear();
    m_Events.clear();
    m_Ended.clear();
    m_Depth = 0;
    m_StructureDirty = false;
    m_IgnoreLayers.fill(0);
    m_AutoSync = true;
    SetGravity({0, -9.81f, 0});
}

void PhysicsSystem::OnSceneObjectDestroyed(SceneObject& object) {
    ++m_RegistrySerial;  // kept receiver lists may be out of date
    // Colliders end their contacts when they are disabled, which destruction does first; this only catches
    // pairs that somehow outlived that.
    for (Pair& p : m_Pairs) {
        if (p.dead) continue;
        if ((p.rawA && p.rawA->GetSceneObject() == &object) || (p.rawB && p.rawB->GetSceneObject() == &object))
            p.dead = true;
    }
}


void PhysicsSystem::OnDestroyQueued(Object& object) {
    ++m_RegistrySerial;  // kept receiver lists may be out of date
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<Rigidbody>> bodies;
    if (auto* so = dynamic_cast<SceneObject*>(&object)) {
        for (Collider* c : so->GetComponentsInChildren<Collider>(true)) colliders.emplace_back(c);
        for (Rigidbody* b : so->GetComponentsInChildren<Rigidbody>(true)) bodies.emplace_back(b);
    } else if (auto* c = dynamic_cast<Collider*>(&object)) {
        colliders.emplace_back(c);
    } else if (auto* b = dynamic_cast<Rigidbody*>(&object)) {
        bodies.emplace_back(b);
    } else {
        return;
    }
    // Colliders first, so their ends still name the body they rode on. End callbacks may destroy more.
    for (const Ref<Collider>& c : colliders)
        if (Collider* live = c.Get()) RemoveCollider(*live);
    for (const Ref<Rigidbody>& b : bodies)
        if (Rigidbody* live = b.Get()) RemoveBody(*live);
}

void PhysicsSystem::SetGravity(const Vector3& g) {
    if (!g.IsFinite()) {
        Log::Error("Physics.SetGravity: the gravity " + Text(g) + " is not finite; kept " + Text(m_Gravity));
        return;
    }
    m_Gravity = g;
    m_World->setGravity(ToBt(g));
    for (Rigidbody* b : m_Bodies)
        if (btRigidBody* rb = b->m_Impl->body.get()) {
            rb->setGravity(WorldGravityFor(*b));
            rb->activate();
        }
}

btVector3 PhysicsSystem::WorldGravityFor(const Rigidbody& b) const {
    return b.m_UseGravity && !b.m_IsKinematic ? ToBt(m_Gravity) : btVector3(0, 0, 0);
}

void PhysicsSystem::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics.IgnoreLayerCollision: layers must be within 0..31, got " + std::to_string(a) + " and " +
                   std::to_string(b));
        return;
    }
    if (LayersCollide(a, b) == collide) return;
    if (collide) {
        m_IgnoreLayers[a] &= ~(1u << b);
        m_IgnoreLayers[b] &= ~(1u << a);
    } else {
        m_IgnoreLayers[a] |= 1u << b;
        m_IgnoreLayers[b] |= 1u << a;
    }
    // Pairs that Bullet already keeps must be looked at again.
    m_StructureDirty = true;
}

Collider* PhysicsSystem::ColliderOf(const btCollisionObject* o, int part) {
    const ObjectTag* t = TagOf(o);
    if (!t) return nullptr;
    if (t->collider) return t->collider;
    if (!t->body || t->hollow) return nullptr;
    const auto& parts = t->body->m_Impl->parts;
    if (part >= 0 && part < static_cast<int>(parts.size())) return parts[part];
    return parts.size() == 1 ? parts[0] : nullptr;
}

void PhysicsSystem::AddToWorld(ColliderImpl& ci) {
    if (ci.inWorld || !ci.object) return;
    m_World->addCollisionObject(ci.object.get(), FilterGroupOf(ci.tag), kMask);
    ci.inWorld = true;
}

void PhysicsSystem::RemoveFromWorld(ColliderImpl& ci) {
    if (ci.keptMoving) {
        ci.keptMoving = false;
        std::erase(m_KeptMoving, &ci);
    }
    if (!ci.inWorld) return;
    m_World->removeCollisionObject(ci.object.get());
    ci.inWorld = false;
    m_SweepAll = true;
}

void PhysicsSystem::AddToWorld(BodyImpl& bi) {
    if (bi.inWorld || !bi.body) return;
    m_World->addRigidBody(bi.body.get(), FilterGroupOf(bi.tag), kMask);
    bi.inWorld = true;
}

void PhysicsSystem::RemoveFromWorld(BodyImpl& bi) {
    if (!bi.inWorld) return;
    m_World->removeRigidBody(bi.body.get());
    bi.inWorld = false;
}













// ---- the step ----

void PhysicsSystem::PhysicsStep(float dt) {
    m_LastStep = dt;
    if (m_Colliders.empty() && m_Bodies.empty() && m_Pairs.empty()) return;
    Sync(true);
    for (ConstantForce* f : m_Forces) {
        Rigidbody* rb = f->GetComponent<Rigidbody>();
        if (!rb) continue;
        if (f->m_Force.SqrMagnitude() > 0) rb->AddForce(f->m_Force);
        if (f->m_RelativeForce.SqrMagnitude() > 0) rb->AddRelativeForce(f->m_RelativeForce);
        if (f->m_Torque.SqrMagnitude() > 0) rb->AddTorque(f->m_Torque);
        if (f->m_RelativeTorque.SqrMagnitude() > 0) rb->AddRelativeTorque(f->m_RelativeTorque);
    }
    // Same bounds again: finds no pairs, only keeps these among the broadphase's moving proxies.
    for (ColliderImpl* ci : m_KeptMoving)
        if (btBroadphaseProxy* proxy = ci->object->getBroadphaseHandle())
            m_Broadphase->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, m_Dispatcher.get());
    for (size_t i = 0, n = m_Moving.size(); i < n; ++i) {
        if (i + 3 < n) FetchBody(m_Moving[i + 3].impl, m_Moving[i + 3].rb);
        const MovingBody& m = m_Moving[i];
        BodyImpl& bi = *m.impl;
        if (!m.rb) continue;
        Rigidbody* b = m.self;
        if (bi.dampingDt != dt) ApplyBodySettings(*b, dt);
        bi.lastVelocity = m.rb->getLinearVelocity();
        if (bi.inWorld && !m.rb->isActive()) {
            // Bullet moves a proxy that no step updates into its tree of resting objects, and back when it
            // wakes, making tree nodes each way: a sleeping body keeps its place among the moving ones.
            // Its bounds stay the same, so this finds no pairs and changes nothing else.
            if (btBroadphaseProxy* proxy = bi.body->getBroadphaseHandle())
                m_Broadphase->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, m_Dispatcher.get());
        }
        if (bi.vehicle) {
            for (WheelCollider* w : bi.wheels) {
                const int i = w->m_Impl->part;
                if (i < 0) continue;
                const float r = bi.vehicle->getWheelInfo(i).m_wheelsRadius;
                bi.vehicle->applyEngineForce(w->DriveTorque() / r, i);
                // Bullet's brake is the most rolling-friction impulse a wheel may give in one step.
                bi.vehicle->setBrake(w->BrakeTorque() / r * dt, i);
                bi.vehicle->setSteeringValue(w->SteerAngle() * Mathf::Deg2Rad, i);
            }
            // Driven here rather than as a world action, which runs after the integration: the suspension's
            // push would then be left in the reported velocity, a parked car rising at g x dt.
            if (bi.inWorld) bi.vehicle->updateVehicle(dt);
        }
    }
    m_World->stepSimulation(dt, 0, dt);
    for (const MovingBody& m : m_Moving) m.impl->vehicleStepped = m.impl->vehicle != nullptr;
    WriteBack();
    UpdateContacts();
    DispatchEvents();
}

namespace {
// The same origin, and a basis within rounding of the other.
bool SamePlace(const btTransform& a, const btTransform& b) {
    if (a.getOrigin() != b.getOrigin()) return false;
    constexpr float eps = 1e-6f;
    for (int r = 0; r < 3; ++r) {
        const btVector3 d = a.getBasis()[r] - b.getBasis()[r];
        if (std::fabs(d.x()) > eps || std::fabs(d.y()) > eps || std::fabs(d.z()) > eps) return false;
    }
    return true;
}
}  // namespace

void PhysicsSystem::WriteBack() {
    for (size_t i = 0, n = m_Moving.size(); i < n; ++i) {
        if (i + 3 < n) FetchBody(m_Moving[i + 3].impl, m_Moving[i + 3].rb);
        const MovingBody& m = m_Moving[i];
        BodyImpl& bi = *m.impl;
        // The motion the body was built with: a change of kind rebuilds it in the sync before this.
        if (!bi.inWorld || bi.tag.motion == Motion::Kinematic) continue;
        Rigidbody* b = m.self;
        btRigidBody& rb = *m.rb;  // in the world, so built
        if (!rb.isActive()) continue;
        const btTransform& pose = rb.getWorldTransform();
        // Still and where the last sync or write-back put it (bodies flown by setting their transform): the
        // transform already holds this pose, up to the rounding of Bullet's quaternion round trip.
        if (bi.poseShown && rb.getLinearVelocity().isZero() && rb.getAngularVelocity().isZero() &&
            SamePlace(pose, bi.lastGood))
            continue;
        if (!Finite(pose) || !Finite(rb.getLinearVelocity()) || !Finite(rb.getAngularVelocity())) {
            Log::Error("Rigidbody on '" + b->GetSceneObject()->Name() +
                           "': the simulation produced a value that is not finite; the body was put back and stopped",
                       b->GetSceneObject());
            rb.setWorldTransform(bi.lastGood);
            rb.setInterpolationWorldTransform(bi.lastGood);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.clearForces();
            continue;
        }
        bi.lastGood = pose;
        bi.poseShown = true;
        Transform* t = m.transform;
        t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        bi.version = t->Version();
        // Its parts moved with it, not by code.
        for (Collider* c : bi.members) {
            ColliderImpl& ci = *c->m_Impl;
            ci.version = ci.transform == t ? bi.version : ci.transform->Version();
        }
    }
}

}  // namespace fl
