#pragma once
// Components live on a scene object; behaviours are components with an enabled flag and the
// lifecycle callbacks the engine calls in execution order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

namespace fl {

class SceneObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
    FL_ABSTRACT(Component, Object)
public:
    SceneObject* GetSceneObject() const { return m_Owner; }
    Transform* GetTransform() const;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Lower runs earlier in every pass; ties keep tree order.
    virtual int ExecutionOrder() const { return 0; }

    // Lifecycle steps. Components without an enabled flag only wake and are destroyed.
    virtual void Wake() {}
    virtual void OnDestroyed() {}

    bool IsAwake() const { return m_Awake; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* m_Owner = nullptr;
    bool m_Awake = false;
};

// Bits of Object::CallbackMask(): which passes a behaviour takes part in.
enum CallbackBits : uint32_t {
    kCallbackTick = 1u << 0,
    kCallbackPhysicsTick = 1u << 1,
    kCallbackLateTick = 1u << 2,
    kCallbackBegin = 1u << 3,
};

class Behaviour : public Component {
    FL_ABSTRACT(Behaviour, Component)
public:
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy, and enable steps have run.
    bool IsActiveAndEnabled() const { return m_Running; }

    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    // First-frame step: once, before the first frame update after the first enable.
    virtual void Begin() {}
    virtual void Tick() {}         // every frame
    virtual void PhysicsTick() {}  // every fixed physics step
    virtual void LateTick() {}     // every frame after the tweening pass

    // Contacts (delivered by the physics module).
    virtual void OnTriggerBegin(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerEnd(Collider&) {}
    virtual void OnCollisionBegin(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionEnd(const Collision&) {}

    // Renderer visibility (delivered by the drawing module).
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    // Application callbacks.
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnAppQuit() {}

    // Resumable routines owned by this behaviour; they stop when it is destroyed or its object is
    // deactivated. Disabling the behaviour alone leaves them running.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

private:
    friend class Engine;
    bool m_Enabled = true;
    bool m_Running = false;  // enable steps have run and no disable step since
    bool m_Begun = false;
    bool m_BeginQueued = false;
};

namespace detail {
template <class Self, class Base, class F>
constexpr bool Overrides(F Base::*) {
    return !std::is_same_v<Base, Behaviour>;
}
// Which passes `Self` overrides, from the class that declares each callback.
template <class Self>
constexpr uint32_t CallbackMaskOf() {
    if constexpr (std::is_base_of_v<Behaviour, Self>) {
        uint32_t m = 0;
        if (Overrides<Self>(&Self::Tick)) m |= kCallbackTick;
        if (Overrides<Self>(&Self::PhysicsTick)) m |= kCallbackPhysicsTick;
        if (Overrides<Self>(&Self::LateTick)) m |= kCallbackLateTick;
        if (Overrides<Self>(&Self::Begin)) m |= kCallbackBegin;
        return m;
    } else {
        return 0;
    }
}
}  // namespace detail

}  // namespace fl
