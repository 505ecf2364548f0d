#pragma once
// One wheel of a vehicle: put it on a child of the car's rigid body at the wheel's place. The wheels of a
// body together make a raycast vehicle: a suspension ray per wheel, motor and brake torque, steering.
// Wheels are not hit by raycasts and take no part in contacts.
#include "engine/physics/Collider.h"

namespace fl {

struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider {
    FL_OBJECT(WheelCollider, Collider)
public:
    // Newton metres about the axle; positive drives forward (the body's +z).
    float MotorTorque() const { return m_MotorTorque; }
    void SetMotorTorque(float torque);
    float BrakeTorque() const { return m_BrakeTorque; }
    void SetBrakeTorque(float torque);  // 0 or more
    // The torque that drives the wheel: the brake wins, so a braking wheel gets no drive from the motor.
    float DriveTorque() const { return m_BrakeTorque > 0 ? 0 : m_MotorTorque; }
    // Degrees about the body's up axis; positive turns towards the body's right (+x).
    float SteerAngle() const { return m_SteerAngle; }
    void SetSteerAngle(float degrees);

    // Where the wheel is drawn: centre on the suspension, turned by steering and rolling.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    bool IsGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;
    // Revolutions per minute.
    float Rpm() const;

    float Radius() const { return m_Radius; }
    void SetRadius(float r);
    float SuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float d);
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& c);
    // Spring (N/m) and damper (N*s/m) of the suspension; friction slip: grip of the tyre.
    float Spring() const { return m_Spring; }
    void SetSpring(float s);
    float Damper() const { return m_Damper; }
    void SetDamper(float d);
    float FrictionSlip() const { return m_FrictionSlip; }
    void SetFrictionSlip(float f);

    ColliderShape Shape() const override { return ColliderShape::Wheel; }

    template <class V>
    void Fields(V& v) {
        v("m_Center", m_Center);
        v("m_Radius", m_Radius);
        v("m_SuspensionDistance", m_SuspensionDistance);
        v("m_Spring", m_Spring);
        v("m_Damper", m_Damper);
        v("m_FrictionSlip", m_FrictionSlip);
    }

private:
    friend class PhysicsSystem;
    Vector3 m_Center;
    float m_Radius = 0.5f;
    float m_SuspensionDistance = 0.3f;
    float m_Spring = 35000.0f;
    float m_Damper = 4500.0f;
    float m_FrictionSlip = 2.0f;
    float m_MotorTorque = 0;
    float m_BrakeTorque = 0;
    float m_SteerAngle = 0;
};

}  // namespace fl
