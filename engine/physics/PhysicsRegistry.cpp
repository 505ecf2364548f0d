// Registry: the enabled colliders, bodies and constant forces the world is built from.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsHelpers.h"

namespace fl {

using namespace physics;

namespace {

// Destroy marks a tree that lives until the end of the frame; in the world it is gone at once, so the
// physics steps and queries left in this frame (a level copy replaced by a click, say) never meet it.
// Removes items[index] by moving the last item into its place; the moved item's index follows it.
template <class T, class IndexOf>
void SwapRemove(std::vector<T*>& items, int& index, IndexOf&& indexOf) {
    T* last = items.back();
    items[index] = last;
    indexOf(*last) = index;
    items.pop_back();
    index = -1;
}

bool QueuedForDestroy(const Component& c) {
    if (c.IsPendingDestroy()) return true;
    for (const Transform* t = c.GetTransform(); t; t = t->Parent())
        if (t->GetSceneObject()->IsPendingDestroy()) return true;
    return false;
}

}  // namespace

void PhysicsSystem::AddCollider(Collider& c) {
    ++m_RegistrySerial;
    ColliderImpl& ci = *c.m_Impl;
    if (ci.index >= 0 || QueuedForDestroy(c)) return;
    if (!c.GetSceneObject()) {
        Log::Error(std::string(c.TypeName()) + ": the collider has no scene object; it takes no part in physics");
        return;
    }
    ci.index = static_cast<int>(m_Colliders.size());
    m_Colliders.push_back(&c);
    m_ColliderImpls.push_back(&ci);
    ci.self = &c;
    ci.owner = c.GetSceneObject();
    ci.transform = c.GetTransform();
    ci.wheel = c.Shape() == ColliderShape::Wheel;
    ci.resolved = false;
    ci.version = ~0ull;
    m_SweepAll = true;
    ci.nextOnTransform = std::exchange(m_ByTransform.Head(ci.transform), &ci);
}

void PhysicsSystem::RemoveCollider(Collider& c) {
    ++m_RegistrySerial;
    ColliderImpl& ci = *c.m_Impl;
    if (ci.index < 0) return;
    m_SweepAll = true;
    // Leave the world first so that end callbacks which query it no longer see this collider.
    if (Rigidbody* body = ci.attached.Get()) LeaveBody(c, *body);
    RemoveFromWorld(ci);
    ci.leftBody = ci.attached;
    ci.attached = nullptr;
    ci.resolved = false;
    ci.inCompound = false;
    if (m_ByTransform.Find(ci.transform)) {
        ColliderImpl** link = &m_ByTransform.Head(ci.transform);
        while (*link && *link != &ci) link = &(*link)->nextOnTransform;
        if (*link) *link = ci.nextOnTransform;
        m_ByTransform.EraseIfEmpty(ci.transform);
    }
    ci.nextOnTransform = nullptr;
    m_ColliderImpls[ci.index] = m_ColliderImpls.back();
    m_ColliderImpls.pop_back();
    SwapRemove(m_Colliders, ci.index, [](Collider& x) -> int& { return x.m_Impl->index; });
    ++ci.epoch;
    EndContactsOf(c);
}

void PhysicsSystem::ColliderChanged(Collider& c) {
    ColliderImpl& ci = *c.m_Impl;
    ci.shapeDirty = true;
    m_SweepAll = true;
    ci.resolved = false;  // a trigger switch moves it between the body's compound and an object of its own
}

void PhysicsSystem::AddBody(Rigidbody& b) {
    ++m_RegistrySerial;
    BodyImpl& bi = *b.m_Impl;
    if (bi.index >= 0 || QueuedForDestroy(b)) return;
    bi.index = static_cast<int>(m_Bodies.size());
    m_Bodies.push_back(&b);
    m_Moving.push_back(MovingBody{&bi, &b, b.GetTransform(), b.GetSceneObject(), bi.body.get()});
    bi.dirty = true;
    m_StructureDirty = true;
}

void PhysicsSystem::RemoveBody(Rigidbody& b) {
    ++m_RegistrySerial;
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
    m_Moving[bi.index] = m_Moving.back();
    m_Moving.pop_back();
    SwapRemove(m_Bodies, bi.index, [](Rigidbody& x) -> int& { return x.m_Impl->index; });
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
    SwapRemove(m_Forces, f.m_Index, [](ConstantForce& x) -> int& { return x.m_Index; });
}

btRigidBody* PhysicsSystem::EnsureBody(Rigidbody& b) {
    BodyImpl& bi = *b.m_Impl;
    if (bi.index < 0) return nullptr;
    if (!bi.body || bi.dirty || !bi.inWorld || m_StructureDirty) Sync();
    return bi.inWorld ? bi.body.get() : nullptr;
}

}  // namespace fl
