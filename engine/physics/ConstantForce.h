#pragma once
// Pushes the rigid body on the same object every physics step: world force and torque, and force and
// torque in the object's own axes.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace fl {

class ConstantForce : public Behaviour {
    FL_OBJECT(ConstantForce, Behaviour)
public:
    const Vector3& Force() const { return m_Force; }
    void SetForce(const Vector3& f);
    const Vector3& RelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector3& f);
    const Vector3& Torque() const { return m_Torque; }
    void SetTorque(const Vector3& t);
    const Vector3& RelativeTorque() const { return m_RelativeTorque; }
    void SetRelativeTorque(const Vector3& t);

    template <class V>
    void Fields(V& v) {
        v("m_Force", m_Force);
        v("m_RelativeForce", m_RelativeForce);
        v("m_Torque", m_Torque);
        v("m_RelativeTorque", m_RelativeTorque);
    }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsSystem;
    Vector3 m_Force;
    Vector3 m_RelativeForce;
    Vector3 m_Torque;
    Vector3 m_RelativeTorque;
    int m_Index = -1;  // slot in the world's list while enabled
};

}  // namespace fl
