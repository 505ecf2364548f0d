#pragma once
// A body that the physics world moves: mass, drag, gravity, forces. Its colliders are those on its object
// and on its children. A kinematic body is moved only by its transform and pushes dynamic bodies away.
// Setting the transform of any body directly moves it there before the next physics step.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace fl {

class PhysicsSystem;
struct BodyImpl;

enum class ForceMode {
    Force,           // mass * distance / time^2, applied over the next step
    Acceleration,    // distance / time^2 over the next step, whatever the mass
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time at once, whatever the mass
};

class Rigidbody : public Behaviour {
    FL_OBJECT(Rigidbody, Behaviour)
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return m_Mass; }
    void SetMass(float mass);  // above 0
    // Linear drag: each step the velocity is divided by (1 + drag * dt).
    float Drag() const { return m_Drag; }
    void SetDrag(float drag);  // 0 or more
    float AngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    // Keeps the body from turning under contacts and forces.
    bool FreezeRotation() const { return m_FreezeRotation; }
    void SetFreezeRotation(bool freeze);

    // World units per second.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& v);
    // Radians per second about each world axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // Velocity of the body at a world point (includes the spin).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 WorldCenterOfMass() const;

    // Moves the body's transform; the world takes it over before the next step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // Forces do nothing on kinematic bodies or bodies outside the world (inactive, disabled).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Off the centre of mass the force also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    template <class V>
    void Fields(V& v) {
        v("m_Mass", m_Mass);
        v("m_Drag", m_Drag);
        v("m_AngularDrag", m_AngularDrag);
        v("m_UseGravity", m_UseGravity);
        v("m_IsKinematic", m_IsKinematic);
        v("m_FreezeRotation", m_FreezeRotation);
    }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnAfterLoad() override;

private:
    friend class PhysicsSystem;
    bool HasObject(const char* what) const;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    bool m_FreezeRotation = false;
    // Kept while the body is outside the world, handed over when it enters.
    Vector3 m_Velocity;
    Vector3 m_AngularVelocity;
    std::unique_ptr<BodyImpl> m_Impl;
};

}  // namespace fl
