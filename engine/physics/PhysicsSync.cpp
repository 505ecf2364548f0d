// Sync: structure changes and moved transforms into Bullet, before each step and each query.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/TransformChanges.h"
#include "engine/physics/PhysicsHelpers.h"

namespace fl {

using namespace physics;

namespace {

// A transform can hold a rotation that is not finite (the core normalises without checking); it must not
// reach Bullet, where it would spread to everything it touches.
void ReportBadPose(const SceneObject& o, const char* what) {
    Log::Error(std::string(what) + " on '" + o.Name() +
                   "': the transform's position or rotation is not finite; the physics world keeps its last pose",
               &o);
}

uintptr_t ChainOf(const Transform* t) {
    uintptr_t h = 0;
    for (; t; t = t->Parent()) h = h * 31 + reinterpret_cast<uintptr_t>(t);
    return h;
}

Rigidbody* FindBody(const Collider& c) {
    if (c.Shape() == ColliderShape::Character) return nullptr;
    for (const Transform* t = c.GetTransform(); t; t = t->Parent())
        if (Rigidbody* rb = t->GetSceneObject()->GetComponent<Rigidbody>();
            rb && rb->IsActiveAndEnabled() && !rb->IsPendingDestroy())
            return rb;
    return nullptr;
}

bool SamePose(const btTransform& a, const btTransform& b) {
    const float eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(qa.dot(qb)) > 1.0f - 1e-6f;
}

}  // namespace

void PhysicsSystem::LeaveBody(Collider& c, Rigidbody& body) {
    BodyImpl& bi = *body.m_Impl;
    if (std::erase(bi.members, &c) > 0) {
        // The compound still points at this shape: keep Bullet away from it until it is rebuilt.
        RemoveFromWorld(bi);
        bi.dirty = true;
    }
    if (std::erase_if(bi.wheels, [&c](WheelCollider* w) { return w == &c; }) > 0) bi.wheelsDirty = true;
}

void PhysicsSystem::Attach(Collider& c, Rigidbody* body) {
    ColliderImpl& ci = *c.m_Impl;
    m_SweepAll = true;
    ++m_RegistrySerial;
    if (Rigidbody* old = ci.attached.Get()) LeaveBody(c, *old);
    RemoveFromWorld(ci);
    ci.inCompound = false;
    ci.attached = body;
    ci.bodyOnOwnObject = body && body->GetSceneObject() == c.GetSceneObject();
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
    // Gathered now (a level load) rather than in the frame of the first contact.
    UpdateReceivers(c);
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

void PhysicsSystem::SyncCollider(ColliderImpl& ci) {
    // The component is reached only off the common path (ci.self is outside the record's first lines).
    // The record's own pointers (the same as the component's): the common move reads nothing else of it.
    const Transform* t = ci.transform;
    const uint64_t version = t->Version();
    if (!ci.resolved) Attach(*ci.self, FindBody(*ci.self));
    bool moved = version != ci.version;
    if (moved) {
        // A new parent may bring a different body.
        if (ChainOf(t) != ci.chain) {
            ci.chain = ChainOf(t);
            if (Rigidbody* now = FindBody(*ci.self); now != ci.attached.Get()) Attach(*ci.self, now);
        }
        ci.version = version;
        if (!ci.shapeDirty) {
            // Sizes change through the setters, which mark the shape; a move changes the key only through
            // the scale (compared exactly: a value that is not a number never matches).
            const Vector3 s = t->LossyScale();
            if (s.x != ci.keyScale.x || s.y != ci.keyScale.y || s.z != ci.keyScale.z) {
                if (KeyFor(*ci.self) != ci.key) ci.shapeDirty = true;
                else ci.keyScale = s;
            }
        }
    }
    if (ci.tag.layer != ci.owner->Layer()) {
        // Bullet filters pairs once: take the object out and back in so the new layer is looked at.
        ci.tag.layer = ci.owner->Layer();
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
        BuildShape(*ci.self);
        moved = true;
    }
    if (ci.wheel) {
        if (moved)
            if (Rigidbody* b = ci.attached.Get()) b->m_Impl->wheelsDirty = true;
        return;
    }
    if (ci.inCompound) {
        // A collider on the body's own object keeps its place in the body; one on a child may have moved.
        if (moved && !ci.bodyOnOwnObject && ci.attached) {
            Rigidbody* b = ci.attached.Get();
            const Transform* bt = b->GetTransform();
            const btTransform rel = ToBt(bt->Position(), bt->Rotation()).inverse() * ShapePose(*ci.self);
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
        pose = ShapePose(*ci.self);
        ci.badPose = !Finite(pose);
        if (ci.badPose) {
            ReportBadPose(*ci.owner, ci.self->TypeName());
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
    else if (moved && (!m_Stepping || ci.tag.motion == Motion::Static)) {
        m_World->updateSingleAabb(&o);
        if (ci.tag.motion == Motion::Static && !ci.keptMoving) {
            ci.keptMoving = true;
            m_KeptMoving.push_back(&ci);
        }
    }
}

void PhysicsSystem::RebuildBody(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    RemoveFromWorld(bi);
    const Transform* t = b.GetTransform();
    btTransform pose = ToBt(t->Position(), t->Rotation());
    bi.poseShown = Finite(pose);
    if (!bi.poseShown) {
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
        if (bi.index >= 0) m_Moving[bi.index].rb = bi.body.get();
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

void PhysicsSystem::SyncBody(const MovingBody& m) {
    BodyImpl& bi = *m.impl;
    Rigidbody& b = *m.self;
    if (bi.tag.layer != m.owner->Layer()) bi.dirty = true;
    if (bi.dirty || !bi.body) RebuildBody(b);
    if (!bi.inWorld) AddToWorld(bi);
    const Transform* t = m.transform;
    const uint64_t version = t->Version();
    if (version != bi.version) {
        // Moved by code: the world takes the new pose. Kinematic bodies keep their interpolation pose so
        // Bullet derives their velocity from the move.
        const btTransform pose = ToBt(t->Position(), t->Rotation());
        bi.version = version;
        if (!Finite(pose)) {
            ReportBadPose(*b.GetSceneObject(), "Rigidbody");
            bi.poseShown = false;
            return;
        }
        btRigidBody& rb = *bi.body;
        rb.setWorldTransform(pose);
        if (bi.tag.motion != Motion::Kinematic) {
            rb.setInterpolationWorldTransform(pose);
            rb.activate(true);
        }
        if (!m_Stepping) m_World->updateSingleAabb(&rb);  // the step refreshes moving bodies itself
        bi.lastGood = pose;
        bi.poseShown = true;
        bi.version = version;
    }
    if (bi.wheelsDirty) RebuildVehicle(b);
}

bool PhysicsSystem::Settled(const ColliderImpl& ci) {
    return ci.resolved && !ci.shapeDirty && ci.tag.layer == ci.owner->Layer() &&
           (ci.inWorld || ci.inCompound || !ci.valid || ci.badPose || ci.wheel) &&
           ci.transform->Version() == ci.version;
}

void PhysicsSystem::SyncTouched(Transform& root, ColliderImpl* rootFirst) {
    // The touched transform and everything under it moved (or changed layer).
    m_Walk.clear();
    m_Walk.push_back(&root);
    while (!m_Walk.empty()) {
        Transform* t = m_Walk.back();
        m_Walk.pop_back();
        for (ColliderImpl* ci = t == &root ? rootFirst : m_ByTransform.Find(t); ci;) {
            ColliderImpl* next = ci->nextOnTransform;  // the sync does not change the registry
            if (!Settled(*ci)) SyncCollider(*ci);
            ci = next;
        }
        for (Transform* child : t->Children()) m_Walk.push_back(child);
    }
}

void PhysicsSystem::Sync(bool stepping) {
    m_Stepping = stepping;
    if (m_StructureDirty) {
        m_StructureDirty = false;
        m_SweepAll = true;
        for (Collider* c : m_Colliders) c->m_Impl->resolved = false;
        for (Rigidbody* b : m_Bodies) b->m_Impl->dirty = true;
    }
    // Only touched transforms can have moved colliders; anything else that unsettles one (registry, shape,
    // leaving the world) asks for a full look.
    const bool recorded = transform_changes::Take(m_Touched);
    if (!recorded || m_SweepAll) {
        m_SweepAll = false;
        for (ColliderImpl* impl : m_ColliderImpls) {
            // The common case, tested here without a call: nothing about this collider changed since the last
            // look.
            if (Settled(*impl)) continue;
            SyncCollider(*impl);
        }
    } else {
        // The first collider on each touched transform, looked up in a pass of their own (the index's
        // slots fetched eight ahead) so that their misses overlap; the records found are fetched, and the
        // next one's object while one is synced.
        const size_t n = m_Touched.size();
        m_TouchedFirst.resize(n);
        for (size_t i = 0; i < n; ++i) {
            if (i + 8 < n && m_Touched[i + 8]) m_ByTransform.Prefetch(m_Touched[i + 8]);
            ColliderImpl* first = m_Touched[i] ? m_ByTransform.Find(m_Touched[i]) : nullptr;
            m_TouchedFirst[i] = first;
            if (first) {
                __builtin_prefetch(first);
                __builtin_prefetch(reinterpret_cast<const char*>(first) + 64);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (i + 1 < n && m_TouchedFirst[i + 1]) __builtin_prefetch(m_TouchedFirst[i + 1]->owner);
            if (m_Touched[i]) SyncTouched(*m_Touched[i], m_TouchedFirst[i]);
        }
    }
    // The next entries' records are fetched while this one is synced.
    const size_t n = m_Moving.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 3 < n) {
            const MovingBody& ahead = m_Moving[i + 3];
            FetchBody(ahead.impl, ahead.rb);
            __builtin_prefetch(ahead.transform);
            __builtin_prefetch(ahead.owner);
        }
        SyncBody(m_Moving[i]);
    }
    m_Stepping = false;
}

}  // namespace fl
