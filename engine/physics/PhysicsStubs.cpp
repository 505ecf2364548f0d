// Placeholder bodies so the public headers link while the world is built.
#include "engine/core/Register.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace fl {

// Setters store their argument unchecked in the object's own field, and the few getters with a
// field behind them read it back. Spatial queries answer with a fixed miss, an empty result or the
// caller's own input. Movement goes straight to the transform, so it shows at once with no
// simulation step in between. No state is shared between the classes, and the setters can be
// called in any order.
struct ColliderImpl {};
struct BodyImpl {};

FL_REGISTER(BoxCollider)
FL_REGISTER(SphereCollider)
FL_REGISTER(CapsuleCollider)
FL_REGISTER(MeshCollider)
FL_REGISTER(Rigidbody)
FL_REGISTER(CharacterController)
FL_REGISTER(WheelCollider)
FL_REGISTER(ConstantForce)

Collider::Collider() = default;
// Generated below the definition of ColliderImpl, because a smart pointer member that owned one
// would need the complete type at this point.
Collider::~Collider() = default;
void Collider::SetIsTrigger(bool t) { m_IsTrigger = t; }
// Value-initialised whatever the shape, so the centre, size and radius set below have no effect on
// it.
fl::Bounds Collider::Bounds() const { return {}; }
// The query point comes back unchanged, so a caller measuring the distance to it gets 0: (3, 0, 0)
// returns (3, 0, 0).
Vector3 Collider::ClosestPoint(const Vector3& p) const { return p; }
// Searched on each call rather than cached, so a change of parent shows in the next call.
Rigidbody* Collider::AttachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }
// The hit is left as the caller passed it; read it only after a true result.
bool Collider::Raycast(const Ray&, RaycastHit&, float) const { return false; }
void Collider::OnEnabled() {}
void Collider::OnDisabled() {}
void Collider::OnDestroyed() {}
void Collider::ShapeChanged() {}

void BoxCollider::SetCenter(const Vector3& c) { m_Center = c; }
void BoxCollider::SetSize(const Vector3& s) { m_Size = s; }
void SphereCollider::SetCenter(const Vector3& c) { m_Center = c; }
void SphereCollider::SetRadius(float r) { m_Radius = r; }
void CapsuleCollider::SetCenter(const Vector3& c) { m_Center = c; }
void CapsuleCollider::SetRadius(float r) { m_Radius = r; }
void CapsuleCollider::SetHeight(float h) { m_Height = h; }
void CapsuleCollider::SetDirection(int a) { m_Direction = a; }
void MeshCollider::SetMesh(std::span<const Vector3> v, std::span<const int> t) {
    // The elements are copied, so the caller's arrays may go away after the call. The span must
    // not view m_Vertices itself, since assign may not read from its own vector. An empty span
    // clears the mesh.
    m_Vertices.assign(v.begin(), v.end());
    m_Triangles.assign(t.begin(), t.end());
}

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;
void Rigidbody::SetMass(float m) { m_Mass = m; }
void Rigidbody::SetDrag(float d) { m_Drag = d; }
void Rigidbody::SetAngularDrag(float d) { m_AngularDrag = d; }
void Rigidbody::SetUseGravity(bool u) { m_UseGravity = u; }
void Rigidbody::SetIsKinematic(bool k) { m_IsKinematic = k; }
void Rigidbody::SetFreezeRotation(bool f) { m_FreezeRotation = f; }
Vector3 Rigidbody::Velocity() const { return m_Velocity; }
// Kept for Velocity() and GetPointVelocity() to read; it does not move the transform.
void Rigidbody::SetVelocity(const Vector3& v) { m_Velocity = v; }
Vector3 Rigidbody::AngularVelocity() const { return m_AngularVelocity; }
void Rigidbody::SetAngularVelocity(const Vector3& w) { m_AngularVelocity = w; }
// The point and the spin do not enter: with a velocity of (1, 0, 0), every point reports (1, 0,
// 0).
Vector3 Rigidbody::GetPointVelocity(const Vector3&) const { return m_Velocity; }
Vector3 Rigidbody::WorldCenterOfMass() const { return GetTransform()->Position(); }
// Written to the transform immediately, so WorldCenterOfMass() gives the new position straight
// after.
void Rigidbody::MovePosition(const Vector3& p) { GetTransform()->SetPosition(p); }
void Rigidbody::MoveRotation(const Quaternion& q) { GetTransform()->SetRotation(q); }
// Leaves m_Velocity as it was, whatever the mode.
void Rigidbody::AddForce(const Vector3&, ForceMode) {}
void Rigidbody::AddRelativeForce(const Vector3&, ForceMode) {}
void Rigidbody::AddForceAtPosition(const Vector3&, const Vector3&, ForceMode) {}
void Rigidbody::AddTorque(const Vector3&, ForceMode) {}
void Rigidbody::AddRelativeTorque(const Vector3&, ForceMode) {}
bool Rigidbody::IsSleeping() const { return false; }
void Rigidbody::Sleep() {}
void Rigidbody::WakeUp() {}
void Rigidbody::OnEnabled() {}
void Rigidbody::OnDisabled() {}
void Rigidbody::OnDestroyed() {}

bool Physics::Raycast(const Ray&, RaycastHit&, float, LayerMask) { return false; }
bool Physics::Raycast(const Ray&, float, LayerMask) { return false; }
bool Physics::Raycast(const Vector3&, const Vector3&, RaycastHit&, float, LayerMask) { return false; }
std::vector<RaycastHit> Physics::RaycastAll(const Ray&, float, LayerMask) { return {}; }
int Physics::RaycastNonAlloc(const Ray&, std::vector<RaycastHit>& r, float, LayerMask) {
    // Drops hits left from an earlier query, so the vector's size agrees with the returned count
    // of 0. Clearing keeps the capacity for reuse.
    r.clear();
    return 0;
}
// A constant that does not depend on SetGravity().
Vector3 Physics::Gravity() { return {0, -9.81f, 0}; }
void Physics::SetGravity(const Vector3&) {}
void Physics::IgnoreLayerCollision(int, int, bool) {}
bool Physics::GetIgnoreLayerCollision(int, int) { return false; }
bool Physics::AutoSyncTransforms() { return true; }
void Physics::SetAutoSyncTransforms(bool) {}
void Physics::SyncTransforms() {}

// The argument is a displacement, not a speed: from (1, 0, 0), a move of (0, 0, 2) ends at (1, 0,
// 2). Nothing blocks or shortens it, so no contact side is reported.
CollisionFlags CharacterController::Move(const Vector3& m) {
    GetTransform()->SetPosition(GetTransform()->Position() + m);
    return CollisionFlags::None;
}
// Unlike Move(), this leaves the transform where it is.
bool CharacterController::SimpleMove(const Vector3&) { return false; }
void CharacterController::SetSlopeLimit(float d) { m_SlopeLimit = d; }
void CharacterController::SetStepOffset(float h) { m_StepOffset = h; }
void CharacterController::SetSkinWidth(float w) { m_SkinWidth = w; }
void CharacterController::SetMinMoveDistance(float d) { m_MinMoveDistance = d; }
void CharacterController::SetRadius(float r) { m_Radius = r; }
void CharacterController::SetHeight(float h) { m_Height = h; }
void CharacterController::SetCenter(const Vector3& c) { m_Center = c; }

void WheelCollider::SetMotorTorque(float t) { m_MotorTorque = t; }
void WheelCollider::SetBrakeTorque(float t) { m_BrakeTorque = t; }
void WheelCollider::SetSteerAngle(float d) { m_SteerAngle = d; }
// Both outputs are overwritten with the object's own pose; steering angle, centre and suspension
// distance do not alter it.
void WheelCollider::GetWorldPose(Vector3& p, Quaternion& r) const {
    p = GetTransform()->Position();
    r = GetTransform()->Rotation();
}
bool WheelCollider::IsGrounded() const { return false; }
// Agrees with IsGrounded(), and leaves the caller's WheelHit untouched.
bool WheelCollider::GetGroundHit(WheelHit&) const { return false; }
float WheelCollider::Rpm() const { return 0; }
void WheelCollider::SetRadius(float r) { m_Radius = r; }
void WheelCollider::SetSuspensionDistance(float d) { m_SuspensionDistance = d; }
void WheelCollider::SetCenter(const Vector3& c) { m_Center = c; }
void WheelCollider::SetSpring(float s) { m_Spring = s; }
void WheelCollider::SetDamper(float d) { m_Damper = d; }
void WheelCollider::SetFrictionSlip(float f) { m_FrictionSlip = f; }

// The four vectors are independent: setting one leaves the other three as they were.
void ConstantForce::SetForce(const Vector3& f) { m_Force = f; }
void ConstantForce::SetRelativeForce(const Vector3& f) { m_RelativeForce = f; }
void ConstantForce::SetTorque(const Vector3& t) { m_Torque = t; }
void ConstantForce::SetRelativeTorque(const Vector3& t) { m_RelativeTorque = t; }
void ConstantForce::OnEnabled() {}
void ConstantForce::OnDisabled() {}

}  // namespace fl
