#include "engine/physics/PhysicsSystem.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Guard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace fl {

namespace {

// A contact begins when the shapes come this close and lasts while Bullet keeps a point (it drops points
// beyond its breaking threshold of 0.02), so resting contacts do not flicker.
constexpr float kBeginDistance = 0.01f;
constexpr float kStayDistance = 0.02f;
constexpr short kGroup = 1;
constexpr short kMask = -1;

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool Finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

std::string Text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool Positive(float v) { return std::isfinite(v) && v > 0; }

Vector3 LocalCenter(const Collider& c) {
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

// World pose of a collider's shape: the transform's position and rotation, moved by the collider's centre.
btTransform ShapePose(const Collider& c) {
    const Transform* t = c.GetTransform();
    return ToBt(t->TransformPoint(LocalCenter(c)), t->Rotation());
}

bool SamePose(const btTransform& a, const btTransform& b) {
    const float eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(qa.dot(qb)) > 1.0f - 1e-6f;
}

class LayerFilter final : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const PhysicsSystem& s) : m_System(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* a = PhysicsSystem::TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = PhysicsSystem::TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return a && b && m_System.ShouldPair(*a, *b);
    }

private:
    const PhysicsSystem& m_System;
};

// Suspension rays of a vehicle: skip the car itself, triggers, and layers the car ignores.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(PhysicsSystem& s, Rigidbody& car) : m_System(s), m_Car(&car) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
            PhysicsSystem* system = nullptr;
            Rigidbody* car = nullptr;
            int layer = 0;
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
    m_Events.reserve(kContactRoom);
    Engine::Get().AddSystem(this);
}

PhysicsSystem::~PhysicsSystem() {
    Engine::Get().RemoveSystem(this);
    // Components outlive the world at process exit: take their objects out before the world goes.
    for (Rigidbody* b : m_Bodies) RemoveFromWorld(*b->m_Impl);
    for (Collider* c : m_Colliders) RemoveFromWorld(*c->m_Impl);
    m_World.reset();
}

void PhysicsSystem::OnReset() {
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
    m_Colliders.clear();
    m_Forces.clear();
    m_Pairs.clear();
    m_NextPairs.clear();
    m_Points.clear();
    m_NextPoints.clear();
    m_Observations.clear();
    m_Events.clear();
    m_Ended.clear();
    m_Depth = 0;
    m_StructureDirty = false;
    m_IgnoreLayers.fill(0);
    m_AutoSync = true;
    SetGravity({0, -9.81f, 0});
}

void PhysicsSystem::OnSceneObjectDestroyed(SceneObject& object) {
    // Colliders end their contacts when they are disabled, which destruction does first; this only catches
    // pairs that somehow outlived that.
    for (Pair& p : m_Pairs) {
        if (p.dead) continue;
        if ((p.rawA && p.rawA->GetSceneObject() == &object) || (p.rawB && p.rawB->GetSceneObject() == &object))
            p.dead = true;
    }
}

// Destroy marks a tree that lives until the end of the frame; in the world it is gone at once, so the
// physics steps and queries left in this frame (a level copy replaced by a click, say) never meet it.
static bool QueuedForDestroy(const Component& c) {
    if (c.IsPendingDestroy()) return true;
    for (const Transform* t = c.GetTransform(); t; t = t->Parent())
        if (t->GetSceneObject()->IsPendingDestroy()) return true;
    return false;
}

void PhysicsSystem::OnDestroyQueued(Object& object) {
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

bool PhysicsSystem::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (m_IgnoreLayers[a] & (1u << b)) == 0;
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

bool PhysicsSystem::ShouldPair(const ObjectTag& a, const ObjectTag& b) const {
    if (a.hollow || b.hollow) return false;
    if (a.body && a.body == b.body) return false;  // parts of one body never touch each other
    if (!LayersCollide(a.layer, b.layer)) return false;
    // Triggers need a rigid body (kinematic counts) on one side; solid contacts a dynamic one.
    if (a.trigger || b.trigger) return a.motion != Motion::Static || b.motion != Motion::Static;
    return a.motion == Motion::Dynamic || b.motion == Motion::Dynamic;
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
    m_World->addCollisionObject(ci.object.get(), kGroup, kMask);
    ci.inWorld = true;
}

void PhysicsSystem::RemoveFromWorld(ColliderImpl& ci) {
    if (!ci.inWorld) return;
    m_World->removeCollisionObject(ci.object.get());
    ci.inWorld = false;
}

void PhysicsSystem::AddToWorld(BodyImpl& bi) {
    if (bi.inWorld || !bi.body) return;
    m_World->addRigidBody(bi.body.get(), kGroup, kMask);
    bi.inWorld = true;
}

void PhysicsSystem::RemoveFromWorld(BodyImpl& bi) {
    if (!bi.inWorld) return;
    m_World->removeRigidBody(bi.body.get());
    bi.inWorld = false;
}

// ---- registry ----

void PhysicsSystem::AddCollider(Collider& c) {
    ColliderImpl& ci = *c.m_Impl;
    if (ci.index >= 0 || QueuedForDestroy(c)) return;
    if (!c.GetSceneObject()) {
        Log::Error(std::string(c.TypeName()) + ": the collider has no scene object; it takes no part in physics");
        return;
    }
    ci.index = static_cast<int>(m_Colliders.size());
    m_Colliders.push_back(&c);
    ci.resolved = false;
    ci.version = ~0ull;
}

void PhysicsSystem::RemoveCollider(Collider& c) {
    ColliderImpl& ci = *c.m_Impl;
    if (ci.index < 0) return;
    // Leave the world first so that end callbacks which query it no longer see this collider.
    if (Rigidbody* body = ci.attached.Get()) {
        BodyImpl& bi = *body->m_Impl;
        if (std::erase(bi.members, &c) > 0) {
            // The compound still points at this shape: keep Bullet away from it until it is rebuilt.
            RemoveFromWorld(bi);
            bi.dirty = true;
        }
        if (std::erase_if(bi.wheels, [&c](WheelCollider* w) { return w == &c; }) > 0) bi.wheelsDirty = true;
    }
    RemoveFromWorld(ci);
    ci.leftBody = ci.attached;
    ci.attached = nullptr;
    ci.resolved = false;
    ci.inCompound = false;
    Collider* last = m_Colliders.back();
    m_Colliders[ci.index] = last;
    last->m_Impl->index = ci.index;
    m_Colliders.pop_back();
    ci.index = -1;
    ++ci.epoch;
    EndContactsOf(c);
}

void PhysicsSystem::ColliderChanged(Collider& c) {
    ColliderImpl& ci = *c.m_Impl;
    ci.shapeDirty = true;
    ci.resolved = false;  // a trigger switch moves it between the body's compound and an object of its own
}

void PhysicsSystem::AddBody(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    if (bi.index >= 0 || QueuedForDestroy(b)) return;
    bi.index = static_cast<int>(m_Bodies.size());
    m_Bodies.push_back(&b);
    bi.dirty = true;
    m_StructureDirty = true;
}

void PhysicsSystem::RemoveBody(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    if (bi.index < 0) return;
    if (bi.body) {
        // Keep the motion for when the body comes back.
        b.m_Velocity = FromBt(bi.body->getLinearVelocity());
        b.m_AngularVelocity = FromBt(bi.body->getAngularVelocity());
    }
    RemoveFromWorld(bi);
    bi.vehicle.reset();
    bi.raycaster.reset();
    for (Collider* c : bi.members) c->m_Impl->resolved = false;
    for (WheelCollider* w : bi.wheels) w->m_Impl->resolved = false;
    bi.members.clear();
    bi.parts.clear();
    bi.wheels.clear();
    bi.dirty = true;
    Rigidbody* last = m_Bodies.back();
    m_Bodies[bi.index] = last;
    last->m_Impl->index = bi.index;
    m_Bodies.pop_back();
    bi.index = -1;
    m_StructureDirty = true;
}

void PhysicsSystem::BodySettingsChanged(Rigidbody& b, bool structural) {
    BodyImpl& bi = *b.m_Impl;
    if (bi.index < 0) return;
    if (structural) {
        bi.dirty = true;
        // Riders (its triggers) carry the body's motion kind in their tags.
        m_StructureDirty = true;
        return;
    }
    if (!bi.body) return;
    bi.dampingDt = -1;
    ApplyBodySettings(b, m_LastStep);
    bi.body->activate(true);
}

void PhysicsSystem::AddConstantForce(ConstantForce& f) {
    if (f.m_Index >= 0) return;
    f.m_Index = static_cast<int>(m_Forces.size());
    m_Forces.push_back(&f);
}

void PhysicsSystem::RemoveConstantForce(ConstantForce& f) {
    if (f.m_Index < 0) return;
    ConstantForce* last = m_Forces.back();
    m_Forces[f.m_Index] = last;
    last->m_Index = f.m_Index;
    m_Forces.pop_back();
    f.m_Index = -1;
}

btRigidBody* PhysicsSystem::EnsureBody(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    if (bi.index < 0) return nullptr;
    if (!bi.body || bi.dirty || !bi.inWorld || m_StructureDirty) Sync();
    return bi.inWorld ? bi.body.get() : nullptr;
}

// ---- sync: transforms and structure into Bullet ----

// A transform can hold a rotation that is not finite (the core normalises without checking); it must not
// reach Bullet, where it would spread to everything it touches.
static void ReportBadPose(const SceneObject& o, const char* what) {
    Log::Error(std::string(what) + " on '" + o.Name() +
                   "': the transform's position or rotation is not finite; the physics world keeps its last pose",
               &o);
}

static uintptr_t ChainOf(const Transform* t) {
    uintptr_t h = 0;
    for (; t; t = t->Parent()) h = h * 31 + reinterpret_cast<uintptr_t>(t);
    return h;
}

static Rigidbody* FindBody(const Collider& c) {
    if (c.Shape() == ColliderShape::Character) return nullptr;
    for (const Transform* t = c.GetTransform(); t; t = t->Parent())
        if (Rigidbody* rb = t->GetSceneObject()->GetComponent<Rigidbody>();
            rb && rb->IsActiveAndEnabled() && !rb->IsPendingDestroy())
            return rb;
    return nullptr;
}

void PhysicsSystem::Attach(Collider& c, Rigidbody* body) {
    ColliderImpl& ci = *c.m_Impl;
    if (Rigidbody* old = ci.attached.Get()) {
        BodyImpl& obi = *old->m_Impl;
        if (std::erase(obi.members, &c) > 0) {
            RemoveFromWorld(obi);
            obi.dirty = true;
        }
        if (std::erase_if(obi.wheels, [&c](WheelCollider* w) { return w == &c; }) > 0) obi.wheelsDirty = true;
    }
    RemoveFromWorld(ci);
    ci.inCompound = false;
    ci.attached = body;
    ci.leftBody = nullptr;
    ci.resolved = true;
    ci.version = ~0ull;
    ci.chain = ChainOf(c.GetTransform());
    const SceneObject* so = c.GetSceneObject();
    ci.tag.collider = &c;
    ci.tag.single = &c;
    ci.tag.singleId = c.InstanceId();
    ci.tag.body = body;
    ci.tag.trigger = c.IsTrigger();
    ci.tag.layer = so->Layer();
    ci.tag.hollow = false;
    if (c.Shape() == ColliderShape::Character) ci.tag.motion = Motion::Kinematic;
    else if (body) ci.tag.motion = body->IsKinematic() ? Motion::Kinematic : Motion::Dynamic;
    else ci.tag.motion = Motion::Static;
    if (c.Shape() == ColliderShape::Wheel) {
        if (body) {
            body->m_Impl->wheels.push_back(static_cast<WheelCollider*>(&c));
            body->m_Impl->wheelsDirty = true;
        }
        return;
    }
    if (body && !c.IsTrigger()) {
        ci.tag.trigger = false;
        ci.inCompound = true;
        BodyImpl& bi = *body->m_Impl;
        bi.members.push_back(&c);
        RemoveFromWorld(bi);
        bi.dirty = true;
    }
}

ShapeKey PhysicsSystem::KeyFor(const Collider& c) const {
    const Vector3 s = Abs(c.GetTransform()->LossyScale());
    ShapeKey k;
    switch (c.Shape()) {
        case ColliderShape::Box: {
            const Vector3 size = Vector3::Scale(Abs(static_cast<const BoxCollider&>(c).Size()), s);
            k.dims = {size.x, size.y, size.z, 0};
            // A negative size is an error, not a mirror: keep its sign visible to the check.
            const Vector3 raw = static_cast<const BoxCollider&>(c).Size();
            if (!(raw.x > 0) || !(raw.y > 0) || !(raw.z > 0)) k.dims[3] = -1;
            break;
        }
        case ColliderShape::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).Radius();
            k.dims = {r * std::max({s.x, s.y, s.z}), 0, 0, 0};
            break;
        }
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = cap.Direction();
            const float along = axis == 0 ? s.x : (axis == 2 ? s.z : s.y);
            const float across = axis == 0 ? std::max(s.y, s.z) : (axis == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z));
            k.dims = {cap.Radius() * across, cap.Height() * along, static_cast<float>(axis), 0};
            break;
        }
        case ColliderShape::Character: {
            const auto& cc = static_cast<const CharacterController&>(c);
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

bool PhysicsSystem::BuildShape(Collider& c) {
    ColliderImpl& ci = *c.m_Impl;
    ci.key = KeyFor(c);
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
            if (d[3] < 0 || !Positive(d[0]) || !Positive(d[1]) || !Positive(d[2]))
                return fail("the size " + Text(raw) + " (scaled " + Text({d[0], d[1], d[2]}) +
                            ") must be above 0 on every axis");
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
            for (int i : t)
                if (i < 0 || i >= static_cast<int>(v.size()))
                    return fail("the triangle index " + std::to_string(i) + " is outside the " +
                                std::to_string(v.size()) + " vertices");
            const Vector3 s = c.GetTransform()->LossyScale();
            if (!Positive(std::fabs(s.x)) || !Positive(std::fabs(s.y)) || !Positive(std::fabs(s.z)))
                return fail("the scale " + Text(s) + " flattens the mesh");
            ci.meshVertices.clear();
            for (const Vector3& p : v) {
                if (!p.IsFinite()) return fail("a vertex is not finite");
                ci.meshVertices.push_back(ToBt(Vector3::Scale(p, s)));
            }
            ci.meshIndices.assign(t.begin(), t.end());
            ci.shape.reset();
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(t.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(ci.meshIndices.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(ci.meshVertices.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(ci.meshVertices.data());
            part.m_vertexStride = sizeof(btVector3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            ci.meshArray = std::make_unique<btTriangleIndexVertexArray>();
            ci.meshArray->addIndexedMesh(part, PHY_INTEGER);
            ci.shape = std::make_unique<btBvhTriangleMeshShape>(ci.meshArray.get(), true);
            break;
        }
        case ColliderShape::Wheel: {
            const auto& w = static_cast<const WheelCollider&>(c);
            if (!Positive(w.Radius())) return fail("the radius " + std::to_string(w.Radius()) + " must be above 0");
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

void PhysicsSystem::SyncCollider(Collider& c) {
    ColliderImpl& ci = *c.m_Impl;
    Transform* t = c.GetTransform();
    const uint64_t version = t->Version();
    // The common case: nothing about this collider changed since the last look.
    if (ci.resolved && version == ci.version && !ci.shapeDirty && ci.tag.layer == c.GetSceneObject()->Layer() &&
        (ci.inWorld || ci.inCompound || !ci.valid || ci.badPose || c.Shape() == ColliderShape::Wheel))
        return;
    if (!ci.resolved) Attach(c, FindBody(c));
    bool moved = version != ci.version;
    if (moved) {
        // A new parent may bring a different body.
        if (ChainOf(t) != ci.chain) {
            ci.chain = ChainOf(t);
            if (Rigidbody* now = FindBody(c); now != ci.attached.Get()) Attach(c, now);
        }
        ci.version = version;
        if (!ci.shapeDirty && KeyFor(c) != ci.key) ci.shapeDirty = true;
    }
    if (ci.tag.layer != c.GetSceneObject()->Layer()) {
        // Bullet filters pairs once: take the object out and back in so the new layer is looked at.
        ci.tag.layer = c.GetSceneObject()->Layer();
        if (ci.inCompound) {
            if (Rigidbody* b = ci.attached.Get()) b->m_Impl->dirty = true;
        } else {
            RemoveFromWorld(ci);
        }
    }
    if (ci.shapeDirty) {
        if (ci.inCompound)
            if (Rigidbody* b = ci.attached.Get()) {
                RemoveFromWorld(*b->m_Impl);  // before the old shape goes
                b->m_Impl->dirty = true;
            }
        RemoveFromWorld(ci);
        ci.shapeDirty = false;
        BuildShape(c);
        moved = true;
    }
    if (c.Shape() == ColliderShape::Wheel) {
        if (moved)
            if (Rigidbody* b = ci.attached.Get()) b->m_Impl->wheelsDirty = true;
        return;
    }
    if (ci.inCompound) {
        // A collider on the body's own object keeps its place in the body; one on a child may have moved.
        if (moved && ci.attached && ci.attached->GetSceneObject() != c.GetSceneObject()) {
            Rigidbody* b = ci.attached.Get();
            const Transform* bt = b->GetTransform();
            const btTransform rel = ToBt(bt->Position(), bt->Rotation()).inverse() * ShapePose(c);
            if (!SamePose(rel, ci.childPose)) {
                RemoveFromWorld(*b->m_Impl);
                b->m_Impl->dirty = true;
            }
        }
        return;
    }
    if (!ci.valid) return;
    btTransform pose;
    if (moved || !ci.object) {
        pose = ShapePose(c);
        ci.badPose = !Finite(pose);
        if (ci.badPose) {
            ReportBadPose(*c.GetSceneObject(), c.TypeName());
            RemoveFromWorld(ci);
            return;
        }
    } else if (ci.badPose) {
        return;
    }
    if (!ci.object) {
        ci.object = std::make_unique<btCollisionObject>();
        ci.object->setUserPointer(&ci.tag);
        moved = true;
    }
    btCollisionObject& o = *ci.object;
    if (o.getCollisionShape() != ci.shape.get()) o.setCollisionShape(ci.shape.get());
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= ci.tag.motion == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT
                                             : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (ci.tag.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static objects sleep so that Bullet leaves their bounds alone; they are refreshed here when moved.
    o.forceActivationState(ci.tag.motion != Motion::Static ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o.setFriction(0.6f);
    if (moved) {
        o.setWorldTransform(pose);
        o.setInterpolationWorldTransform(pose);
    }
    if (!ci.inWorld) AddToWorld(ci);
    else if (moved && (!m_Stepping || ci.tag.motion == Motion::Static)) m_World->updateSingleAabb(&o);
}

void PhysicsSystem::RebuildBody(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    RemoveFromWorld(bi);
    const Transform* t = b.GetTransform();
    btTransform pose = ToBt(t->Position(), t->Rotation());
    if (!Finite(pose)) {
        ReportBadPose(*b.GetSceneObject(), "Rigidbody");
        pose = bi.body ? bi.lastGood : btTransform::getIdentity();
    }
    const btTransform inv = pose.inverse();
    const bool kinematic = b.m_IsKinematic;
    // A fresh compound: the old one may point at shapes that are gone.
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bi.members.size()));
    bi.parts.clear();
    for (Collider* c : bi.members) {
        ColliderImpl& ci = *c->m_Impl;
        ci.part = -1;
        if (!ci.valid || !ci.shape) continue;
        if (c->Shape() == ColliderShape::Mesh && !kinematic) {
            Log::Error("MeshCollider on '" + c->GetSceneObject()->Name() +
                           "': a triangle mesh cannot move with a dynamic rigid body; it is left out",
                       c->GetSceneObject());
            continue;
        }
        // On the body's own object only the (scaled) centre matters.
        if (c->GetSceneObject() == b.GetSceneObject())
            ci.childPose = btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(LocalCenter(*c), t->LossyScale())));
        else
            ci.childPose = inv * ShapePose(*c);
        if (!Finite(ci.childPose)) {
            ReportBadPose(*c->GetSceneObject(), c->TypeName());
            ci.childPose = btTransform::getIdentity();
            continue;
        }
        ci.part = static_cast<int>(bi.parts.size());
        compound->addChildShape(ci.childPose, ci.shape.get());
        bi.parts.push_back(c);
    }
    bi.tag = ObjectTag{nullptr, &b, kinematic ? Motion::Kinematic : Motion::Dynamic, false, bi.parts.empty(),
                       b.GetSceneObject()->Layer()};
    if (bi.parts.size() == 1) {
        bi.tag.single = bi.parts[0];
        bi.tag.singleId = bi.parts[0]->InstanceId();
    }
    if (bi.parts.empty()) {
        // Bullet needs a shape with real bounds; this one is filtered out of every pair and query.
        if (!bi.placeholder) bi.placeholder = std::make_unique<btSphereShape>(0.05f);
        compound->addChildShape(btTransform::getIdentity(), bi.placeholder.get());
    }
    // One collider centred on the body needs no compound around it (cheaper contacts).
    btCollisionShape* shape = compound.get();
    if (bi.parts.size() == 1 && SamePose(bi.parts[0]->m_Impl->childPose, btTransform::getIdentity())) {
        shape = bi.parts[0]->m_Impl->shape.get();
        compound.reset();
    }
    if (!(b.m_Mass > 0) || !std::isfinite(b.m_Mass)) {
        // Only loaded data gets here (the setter refuses such values); the stored value stays for the editor.
        Log::Error("Rigidbody on '" + b.GetSceneObject()->Name() + "': the mass " + std::to_string(b.m_Mass) +
                       " must be above 0; the body moves with a mass of 1",
                   b.GetSceneObject());
    }
    const float mass = kinematic ? 0.0f : (b.m_Mass > 0 && std::isfinite(b.m_Mass) ? b.m_Mass : 1.0f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (bi.parts.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else shape->calculateLocalInertia(mass, inertia);
    }
    if (!bi.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = 0.6f;
        bi.body = std::make_unique<btRigidBody>(info);
        bi.body->setUserPointer(&bi.tag);
        bi.body->setLinearVelocity(ToBt(b.m_Velocity));
        bi.body->setAngularVelocity(ToBt(b.m_AngularVelocity));
    } else {
        bi.body->setCollisionShape(shape);
        bi.body->setMassProps(mass, inertia);
    }
    bi.compound = std::move(compound);
    btRigidBody& rb = *bi.body;
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (kinematic) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.forceActivationState(bi.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    }
    rb.updateInertiaTensor();
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    bi.lastGood = pose;
    bi.version = t->Version();
    bi.dampingDt = -1;
    ApplyBodySettings(b, m_LastStep);
    bi.dirty = false;
    AddToWorld(bi);
    bi.wheelsDirty = true;
}

void PhysicsSystem::ApplyBodySettings(Rigidbody& b, float dt) {
    BodyImpl& bi = *b.m_Impl;
    btRigidBody& rb = *bi.body;
    rb.setGravity(WorldGravityFor(b));
    rb.setAngularFactor(b.m_FreezeRotation ? 0.0f : 1.0f);
    if (bi.dampingDt != dt && dt > 0) {
        // Bullet scales velocity by (1 - d)^dt each step; pick d so that the step divides it by 1 + drag*dt.
        const auto damping = [dt](float drag) {
            if (!(drag > 0) || !std::isfinite(drag)) return 0.0f;
            const double f = 1.0 / (1.0 + static_cast<double>(drag) * dt);
            return static_cast<float>(std::clamp(1.0 - std::pow(f, 1.0 / dt), 0.0, 1.0));
        };
        rb.setDamping(damping(b.m_Drag), damping(b.m_AngularDrag));
        bi.dampingDt = dt;
    }
}

void PhysicsSystem::RebuildVehicle(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    bi.wheelsDirty = false;
    bi.vehicleStepped = false;
    if (bi.vehicle) {
        bi.vehicle.reset();
        bi.raycaster.reset();
    }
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
    const btTransform inv = ToBt(t->Position(), t->Rotation()).inverse();
    const float mass = bi.body->getMass();
    for (WheelCollider* w : bi.wheels) {
        ColliderImpl& wi = *w->m_Impl;
        if (!wi.valid) continue;
        const float scale = std::fabs(w->GetTransform()->LossyScale().y);
        const btVector3 connection = inv * ShapePose(*w).getOrigin();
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
        wi.part = bi.vehicle->getNumWheels() - 1;
    }
    bi.body->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsSystem::SyncBody(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    if (bi.tag.layer != b.GetSceneObject()->Layer()) bi.dirty = true;
    if (bi.dirty || !bi.body) RebuildBody(b);
    if (!bi.inWorld) AddToWorld(bi);
    Transform* t = b.GetTransform();
    const uint64_t version = t->Version();
    if (version != bi.version) {
        // Moved by code: the world takes the new pose. Kinematic bodies keep their interpolation pose so
        // Bullet derives their velocity from the move.
        const btTransform pose = ToBt(t->Position(), t->Rotation());
        bi.version = version;
        if (!Finite(pose)) {
            ReportBadPose(*b.GetSceneObject(), "Rigidbody");
            return;
        }
        btRigidBody& rb = *bi.body;
        rb.setWorldTransform(pose);
        if (!b.m_IsKinematic) {
            rb.setInterpolationWorldTransform(pose);
            rb.activate(true);
        }
        if (!m_Stepping) m_World->updateSingleAabb(&rb);  // the step refreshes moving bodies itself
        bi.lastGood = pose;
        bi.version = version;
    }
    if (bi.wheelsDirty) RebuildVehicle(b);
}

void PhysicsSystem::Sync(bool stepping) {
    m_Stepping = stepping;
    if (m_StructureDirty) {
        m_StructureDirty = false;
        for (Collider* c : m_Colliders) c->m_Impl->resolved = false;
        for (Rigidbody* b : m_Bodies) b->m_Impl->dirty = true;
    }
    for (Collider* c : m_Colliders) SyncCollider(*c);
    for (Rigidbody* b : m_Bodies) SyncBody(*b);
    m_Stepping = false;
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
    for (Rigidbody* b : m_Bodies) {
        BodyImpl& bi = *b->m_Impl;
        if (!bi.body) continue;
        if (bi.dampingDt != dt) ApplyBodySettings(*b, dt);
        bi.lastVelocity = bi.body->getLinearVelocity();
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
    for (Rigidbody* b : m_Bodies) b->m_Impl->vehicleStepped = b->m_Impl->vehicle != nullptr;
    WriteBack();
    UpdateContacts();
    DispatchEvents();
}

void PhysicsSystem::WriteBack() {
    for (Rigidbody* b : m_Bodies) {
        BodyImpl& bi = *b->m_Impl;
        if (!bi.inWorld || b->m_IsKinematic) continue;
        btRigidBody& rb = *bi.body;
        if (!rb.isActive()) continue;
        const btTransform& pose = rb.getWorldTransform();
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
        Transform* t = b->GetTransform();
        t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        bi.version = t->Version();
        // Its parts moved with it, not by code.
        for (Collider* c : bi.members) c->m_Impl->version = c->GetTransform()->Version();
    }
}

// ---- contacts ----

void PhysicsSystem::UpdateContacts() {
    const auto velocityBefore = [](const Collider& c) {
        const Rigidbody* b = c.m_Impl->attached.Get();
        return b && b->m_Impl->body ? FromBt(b->m_Impl->lastVelocity) : Vector3{};
    };
    m_Observations.clear();
    uint32_t seq = 0;
    const auto keyOf = [](int a, int b) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    };
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_Dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const ObjectTag* t0 = TagOf(m->getBody0());
        const ObjectTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        if (t0->single && t1->single) {
            // One collider on each side: the whole manifold is one pair.
            Collider* a = t0->single;
            Collider* b = t1->single;
            if (a == b) continue;
            const bool flip = t0->singleId > t1->singleId;
            if (flip) std::swap(a, b);
            const uint64_t key = flip ? keyOf(t1->singleId, t0->singleId) : keyOf(t0->singleId, t1->singleId);
            if (t0->trigger || t1->trigger) {
                // Triggers only need to know that they overlap: the nearest point stands for all.
                float nearest = std::numeric_limits<float>::infinity();
                for (int j = 0; j < n; ++j) nearest = std::min(nearest, m->getContactPoint(j).getDistance());
                if (nearest < kStayDistance) m_Observations.push_back(Observation{key, seq++, a, b, nearest, {}, {}, true});
                continue;
            }
            for (int j = 0; j < n; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() >= kStayDistance) continue;
                const Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
                m_Observations.push_back(Observation{key, seq++, a, b, pt.getDistance(),
                                                     FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f),
                                                     flip ? -normal : normal, false});
            }
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() >= kStayDistance) continue;
            Collider* a = ColliderOf(m->getBody0(), pt.m_index0);
            Collider* b = ColliderOf(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from b towards a
            if (a->InstanceId() > b->InstanceId()) {
                std::swap(a, b);
                normal = -normal;
            }
            m_Observations.push_back(Observation{keyOf(a->InstanceId(), b->InstanceId()), seq++, a, b,
                                                 pt.getDistance(),
                                                 FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f),
                                                 normal, a->m_Impl->tag.trigger || b->m_Impl->tag.trigger});
        }
    }
    std::sort(m_Observations.begin(), m_Observations.end(), [](const Observation& x, const Observation& y) {
        return x.key != y.key ? x.key < y.key : x.seq < y.seq;
    });

    m_NextPairs.clear();
    m_NextPoints.clear();
    m_Events.clear();
    m_Ended.clear();
    const auto endPair = [this](const Pair& p) {
        m_Events.push_back(Event{Phase::End, static_cast<uint32_t>(m_Ended.size())});
        m_Ended.push_back(p);
        m_Ended.back().count = 0;
    };
    constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
    size_t i = 0, k = 0;
    while (i < m_Observations.size() || k < m_Pairs.size()) {
        // Ended early, or (never expected) outlived its collider without being ended.
        if (k < m_Pairs.size() && (m_Pairs[k].dead || !m_Pairs[k].a || !m_Pairs[k].b)) {
            ++k;
            continue;
        }
        const uint64_t seen = i < m_Observations.size() ? m_Observations[i].key : kNone;
        const uint64_t known = k < m_Pairs.size() ? m_Pairs[k].key : kNone;
        if (known < seen) {
            endPair(m_Pairs[k++]);
            continue;
        }
        size_t j = i;
        float nearest = std::numeric_limits<float>::infinity();
        for (; j < m_Observations.size() && m_Observations[j].key == seen; ++j)
            nearest = std::min(nearest, m_Observations[j].distance);
        Collider* a = m_Observations[i].a;
        Collider* b = m_Observations[i].b;
        const bool trigger = m_Observations[i].trigger;
        const Pair* old = known == seen ? &m_Pairs[k] : nullptr;
        if (old && old->trigger != trigger) {
            // The trigger flag was switched: the old kind of contact ends, the new one may begin.
            endPair(*old);
            old = nullptr;
        }
        if (nearest < (old ? kStayDistance : kBeginDistance)) {
            Pair p;
            p.key = seen;
            p.a = a;
            p.b = b;
            p.rawA = a;
            p.rawB = b;
            p.trigger = trigger;
            p.first = static_cast<uint32_t>(m_NextPoints.size());
            if (!trigger)
                for (size_t q = i; q < j; ++q)
                    m_NextPoints.push_back(ContactPoint{m_Observations[q].point, m_Observations[q].normal,
                                                        m_Observations[q].distance});
            p.count = static_cast<uint32_t>(m_NextPoints.size()) - p.first;
            p.velocityA = velocityBefore(*a);
            p.velocityB = velocityBefore(*b);
            m_Events.push_back(Event{old ? Phase::Stay : Phase::Begin, static_cast<uint32_t>(m_NextPairs.size())});
            m_NextPairs.push_back(std::move(p));
        } else if (old) {
            endPair(*old);
        }
        if (known == seen) ++k;
        i = j;
    }
    std::swap(m_Pairs, m_NextPairs);
    std::swap(m_Points, m_NextPoints);
}

PhysicsSystem::Scratch& PhysicsSystem::ScratchAt(int depth) {
    while (static_cast<int>(m_Scratch.size()) <= depth) m_Scratch.push_back(std::make_unique<Scratch>());
    return *m_Scratch[depth];
}

void PhysicsSystem::DispatchEvents() {
    ++m_Dispatching;
    // Callbacks may end more contacts (disable, destroy): those are appended and delivered in this loop.
    for (size_t e = 0; e < m_Events.size(); ++e) {
        const Event ev = m_Events[e];
        if (ev.phase == Phase::End) {
            const Pair p = m_Ended[ev.pair];
            Deliver(Phase::End, p);
        } else {
            if (m_Pairs[ev.pair].dead) continue;
            const Pair p = m_Pairs[ev.pair];
            Deliver(ev.phase, p);
        }
    }
    --m_Dispatching;
    m_Events.clear();
    m_Ended.clear();
}

void PhysicsSystem::EndContactsOf(const Collider& c) {
    if (m_Dispatching > 0) {
        for (Pair& p : m_Pairs) {
            if (p.dead || (p.rawA != &c && p.rawB != &c)) continue;
            p.dead = true;
            m_Events.push_back(Event{Phase::End, static_cast<uint32_t>(m_Ended.size())});
            m_Ended.push_back(p);
            m_Ended.back().count = 0;
        }
        return;
    }
    // Outside the contact pass (code between frames, or frame updates) the ends go out at once, while the
    // collider's object still exists.
    Scratch& s = ScratchAt(m_Depth);
    const size_t start = s.ended.size();
    for (Pair& p : m_Pairs) {
        if (p.dead || (p.rawA != &c && p.rawB != &c)) continue;
        p.dead = true;
        s.ended.push_back(p);
        s.ended.back().count = 0;
    }
    if (s.ended.size() == start) return;
    std::erase_if(m_Pairs, [](const Pair& p) { return p.dead; });
    for (size_t i = start; i < s.ended.size(); ++i) {
        const Pair p = s.ended[i];
        Deliver(Phase::End, p);
    }
    s.ended.resize(start);
}

void PhysicsSystem::Deliver(Phase phase, const Pair& p) {
    // Raw pointers: a collider destroyed by an earlier callback of this pass is still in memory, and the
    // other side still hears about the contact it was part of. Receivers are checked for life one by one.
    Scratch& s = ScratchAt(m_Depth);
    ++m_Depth;
    DeliverSide(phase, *p.rawA, *p.rawB, p, true, s);
    DeliverSide(phase, *p.rawB, *p.rawA, p, false, s);
    --m_Depth;
}

void PhysicsSystem::DeliverSide(Phase phase, Collider& self, Collider& other, const Pair& p, bool selfIsA,
                                Scratch& s) {
    SceneObject* own = self.GetSceneObject();
    if (!IsLive(own)) return;
    ColliderImpl& ci = *self.m_Impl;
    SceneObject* bodyObject = nullptr;
    Rigidbody* rb = ci.attached ? ci.attached.Get() : ci.leftBody.Get();
    if (rb && rb->GetSceneObject() != own && IsLive(rb->GetSceneObject())) bodyObject = rb->GetSceneObject();
    const auto keyOf = [](const SceneObject* o, int* out) {
        const auto& list = o->Components();
        out[0] = static_cast<int>(list.size());
        out[1] = list.empty() ? 0 : list.back()->InstanceId();
    };
    std::array<int, 4> key;
    keyOf(own, &key[0]);
    if (bodyObject) keyOf(bodyObject, &key[2]);
    else key[2] = key[3] = 0;
    if (key != ci.receiversKey) {
        ci.receiversKey = key;
        ci.receivers.clear();
        const auto gather = [&ci](SceneObject* o) {
            for (const auto& comp : o->Components())
                if (auto* beh = dynamic_cast<Behaviour*>(comp.get())) ci.receivers.emplace_back(beh);
        };
        gather(own);
        if (bodyObject) gather(bodyObject);
    }
    // A copy: callbacks may add components, and a nested delivery would rebuild the cached list.
    s.receivers.assign(ci.receivers.begin(), ci.receivers.end());
    if (s.receivers.empty()) return;
    if (p.trigger) {
        for (const Ref<Behaviour>& r : s.receivers) {
            Behaviour* beh = r.Get();
            if (!beh || !beh->IsActiveAndEnabled()) continue;
            RunGuarded(*beh, "a trigger contact", [&] {
                if (phase == Phase::Begin) beh->OnTriggerBegin(other);
                else if (phase == Phase::Stay) beh->OnTriggerStay(other);
                else beh->OnTriggerEnd(other);
            });
        }
        return;
    }
    Collision& col = s.collision;
    col.collider = &other;
    col.transform = other.GetTransform();
    col.sceneObject = other.GetSceneObject();
    col.rigidbody = other.m_Impl->attached.Get();
    col.relativeVelocity = selfIsA ? p.velocityB - p.velocityA : p.velocityA - p.velocityB;
    col.contacts.clear();
    for (uint32_t i = p.first; i < p.first + p.count; ++i) {
        ContactPoint cp = m_Points[i];
        if (!selfIsA) cp.normal = -cp.normal;
        col.contacts.push_back(cp);
    }
    for (const Ref<Behaviour>& r : s.receivers) {
        Behaviour* beh = r.Get();
        if (!beh || !beh->IsActiveAndEnabled()) continue;
        RunGuarded(*beh, "a collision contact", [&] {
            if (phase == Phase::Begin) beh->OnCollisionBegin(col);
            else if (phase == Phase::Stay) beh->OnCollisionStay(col);
            else beh->OnCollisionEnd(col);
        });
    }
}

}  // namespace fl
