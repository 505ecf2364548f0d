// The physics components: stored settings, validation, and hand-over to the world.
#include <cmath>
#include <string>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSystem.h"

namespace fl {

// Holds the component side of the physics: most setters check a value, store it in the component
// and then tell PhysicsSystem, while rejected values are logged and change nothing. Shape settings
// go through ShapeChanged and body settings through BodySettingsChanged; forces and velocities go
// straight to the Bullet body that EnsureBody returns, if there is one. Enabling and disabling a
// component adds it to the world and takes it out. Motion of characters, wheel state and raycasts
// are computed in PhysicsSystem, and the functions here forward to it.
FL_REGISTER(BoxCollider)
FL_REGISTER(SphereCollider)
FL_REGISTER(CapsuleCollider)
FL_REGISTER(MeshCollider)
FL_REGISTER(Rigidbody)
FL_REGISTER(CharacterController)
FL_REGISTER(WheelCollider)
FL_REGISTER(ConstantForce)

namespace {

// std::to_string prints six decimals, so (1, 0.5, 0) reads "(1.000000, 0.500000, 0.000000)" in the
// log.
std::string Text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// "Type.Call on 'object'": where an error line comes from.
std::string Where(const Component& who, const char* what) {
    std::string s = std::string(who.TypeName()) + "." + what;
    // A component without a scene object still gets a usable prefix, only without the " on '...'"
    // part.
    if (const SceneObject* o = who.GetSceneObject()) s += " on '" + o->Name() + "'";
    return s;
}
void Report(const Component& who, const char* what, const std::string& problem) {
    Log::Error(Where(who, what) + ": " + problem, who.GetSceneObject());
}

// Rejects values that must not reach the world; the stored value stays as it was.
bool CheckFinite(const Vector3& v, const Component& who, const char* what) {
    if (v.IsFinite()) return true;
    Report(who, what, Text(v) + " is not finite; ignored");
    return false;
}
bool CheckFinite(float v, const Component& who, const char* what) {
    if (std::isfinite(v)) return true;
    Report(who, what, std::to_string(v) + " is not finite; ignored");
    return false;
}

}  // namespace

// ---- Collider ----

Collider::Collider() : m_Impl(std::make_unique<ColliderImpl>()) {}
// Defined here because unique_ptr must see the complete ColliderImpl to delete it.
Collider::~Collider() = default;

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same value again stops here, so it does not cause a needless shape update.
    if (m_IsTrigger == trigger) return;
    m_IsTrigger = trigger;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // An index of 0 or more means the collider is in the world, which is told at once. Otherwise
    // the change is only marked in shapeDirty, so setters can be used on a disabled collider.
    if (m_Impl->index >= 0) PhysicsSystem::Get().ColliderChanged(*this);
    else m_Impl->shapeDirty = true;
}

void Collider::OnEnabled() { PhysicsSystem::Get().AddCollider(*this); }
void Collider::OnDisabled() { PhysicsSystem::Get().RemoveCollider(*this); }
void Collider::OnDestroyed() { PhysicsSystem::Get().RemoveCollider(*this); }

Rigidbody* Collider::AttachedRigidbody() const {
    // While the collider is in the world and its body has been looked up, the stored link is used
    // and no search is made. Outside the world, or before the lookup, the parents are searched on
    // each call.
    if (m_Impl->index >= 0 && m_Impl->resolved) return m_Impl->attached.Get();
    // A character capsule is not treated as part of a rigid body, so the search is skipped for it.
    if (Shape() == ColliderShape::Character) return nullptr;
    return GetComponentInParent<Rigidbody>();
}

void BoxCollider::SetCenter(const Vector3& c) {
    // The check comes before the store, so a NaN leaves both the old centre and the current shape
    // in place. The other vector and float setters of the colliders follow the same order.
    if (!CheckFinite(c, *this, "SetCenter")) return;
    m_Center = c;
    ShapeChanged();
}
void BoxCollider::SetSize(const Vector3& s) {
    if (!CheckFinite(s, *this, "SetSize")) return;
    m_Size = s;
    ShapeChanged();
}
void SphereCollider::SetCenter(const Vector3& c) {
    if (!CheckFinite(c, *this, "SetCenter")) return;
    m_Center = c;
    ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
    if (!CheckFinite(r, *this, "SetRadius")) return;
    m_Radius = r;
    ShapeChanged();
}
void CapsuleCollider::SetCenter(const Vector3& c) {
    if (!CheckFinite(c, *this, "SetCenter")) return;
    m_Center = c;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
    if (!CheckFinite(r, *this, "SetRadius")) return;
    m_Radius = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    if (!CheckFinite(h, *this, "SetHeight")) return;
    m_Height = h;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // Out-of-range axes are refused rather than clamped: 3 logs an error and the previous
    // direction stays.
    if (axis < 0 || axis > 2) {
        Report(*this, "SetDirection", "the axis must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(axis));
        return;
    }
    m_Direction = axis;
    ShapeChanged();
}
// Both arrays are copied, so the caller may release its own afterwards. The spans must not point
// into this collider's own vectors, because assign may not read from the vector it is replacing.
// Indices are not checked against the vertex count here.
void MeshCollider::SetMesh(std::span<const Vector3> vertices, std::span<const int> triangles) {
    m_Vertices.assign(vertices.begin(), vertices.end());
    m_Triangles.assign(triangles.begin(), triangles.end());
    ShapeChanged();
}

// ---- Rigidbody ----

Rigidbody::Rigidbody() : m_Impl(std::make_unique<BodyImpl>()) {}
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnabled() { PhysicsSystem::Get().AddBody(*this); }
void Rigidbody::OnDisabled() { PhysicsSystem::Get().RemoveBody(*this); }
void Rigidbody::OnDestroyed() { PhysicsSystem::Get().RemoveBody(*this); }
// Passes true, as SetMass and SetIsKinematic do; the drag, gravity and freeze setters pass false.
void Rigidbody::OnAfterLoad() { PhysicsSystem::Get().BodySettingsChanged(*this, true); }

void Rigidbody::SetMass(float mass) {
    // Written as !(mass > 0) because each comparison with NaN is false, so NaN is refused together
    // with 0 and negative values. Infinity passes that test and is caught by isfinite.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Report(*this, "SetMass", "the mass must be above 0, got " + std::to_string(mass) + "; kept " + std::to_string(m_Mass));
        return;
    }
    m_Mass = mass;
    PhysicsSystem::Get().BodySettingsChanged(*this, true);
}
namespace {
// Both drags take any finite value of 0 or more.
void SetDragOf(Rigidbody& body, float& field, float drag, const char* who) {
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Report(body, who, "the drag must be 0 or more, got " + std::to_string(drag));
        return;
    }
    field = drag;
    PhysicsSystem::Get().BodySettingsChanged(body, false);
}
}  // namespace
void Rigidbody::SetDrag(float drag) { SetDragOf(*this, m_Drag, drag, "SetDrag"); }
void Rigidbody::SetAngularDrag(float drag) { SetDragOf(*this, m_AngularDrag, drag, "SetAngularDrag"); }
void Rigidbody::SetUseGravity(bool use) {
    m_UseGravity = use;
    PhysicsSystem::Get().BodySettingsChanged(*this, false);
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    // Only a real switch between kinematic and dynamic is passed on to the world.
    if (m_IsKinematic == kinematic) return;
    m_IsKinematic = kinematic;
    PhysicsSystem::Get().BodySettingsChanged(*this, true);
}
void Rigidbody::SetFreezeRotation(bool freeze) {
    m_FreezeRotation = freeze;
    // Stops the spin the body has at this moment. Unfreezing does not bring it back.
    if (m_Impl->body && freeze) m_Impl->body->setAngularVelocity(btVector3(0, 0, 0));
    PhysicsSystem::Get().BodySettingsChanged(*this, false);
}

Vector3 Rigidbody::Velocity() const {
    // The live Bullet velocity counts only while the body is also in the world's list. With a
    // negative index the stored value is returned, even if a Bullet body exists.
    return m_Impl->body && m_Impl->index >= 0 ? FromBt(m_Impl->body->getLinearVelocity()) : m_Velocity;
}
void Rigidbody::SetVelocity(const Vector3& v) {
    if (!CheckFinite(v, *this, "SetVelocity")) return;
    // Stored before the early returns below, so the value is kept when the body is kinematic or
    // EnsureBody gives none.
    m_Velocity = v;
    if (m_IsKinematic) return;
    if (btRigidBody* rb = PhysicsSystem::Get().EnsureBody(*this)) {
        rb->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body, so without this call it would
        // stay where it is.
        rb->activate(true);
    }
}
Vector3 Rigidbody::AngularVelocity() const {
    return m_Impl->body && m_Impl->index >= 0 ? FromBt(m_Impl->body->getAngularVelocity()) : m_AngularVelocity;
}
// The vector is in world axes and in radians per second, as Bullet expects. Storing and waking
// work as in SetVelocity.
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!CheckFinite(w, *this, "SetAngularVelocity")) return;
    m_AngularVelocity = w;
    if (m_IsKinematic) return;
    if (btRigidBody* rb = PhysicsSystem::Get().EnsureBody(*this)) {
        rb->setAngularVelocity(ToBt(w));
        rb->activate(true);
    }
}
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Without a live body this uses the same rule on the stored values: linear velocity plus
    // angular velocity cross the offset from the centre. With no linear velocity, a spin of (0, 2,
    // 0) and a point 1 unit along x, the result is (0, 0, -2).
    if (!m_Impl->body || m_Impl->index < 0) return m_Velocity + Vector3::Cross(m_AngularVelocity, worldPoint - WorldCenterOfMass());
    const btRigidBody& rb = *m_Impl->body;
    // Despite its name, getVelocityInLocalPoint takes an offset from the centre of mass in world
    // axes, so subtracting the centre is enough and no rotation is needed.
    return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getCenterOfMassPosition()));
}
Vector3 Rigidbody::WorldCenterOfMass() const {
    // The centre of mass is the body's own origin.
    return GetTransform() ? GetTransform()->Position() : Vector3{};
}

// Logs directly instead of through Report, as there is no object to name or attach to the message.
bool Rigidbody::HasObject(const char* what) const {
    if (GetTransform()) return true;
    Log::Error(std::string("Rigidbody.") + what + ": the rigid body has no scene object");
    return false;
}

void Rigidbody::MovePosition(const Vector3& position) {
    // The finite check runs first, so one bad call logs one error and not two.
    if (!CheckFinite(position, *this, "MovePosition") || !HasObject("MovePosition")) return;
    // Moves the transform at once, without sweeping the path for obstacles in between.
    GetTransform()->SetPosition(position);
}
void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w)) {
        Report(*this, "MoveRotation", "the rotation is not finite; ignored");
        return;
    }
    if (!HasObject("MoveRotation")) return;
    GetTransform()->SetRotation(rotation);
}

// Forces add up until the world steps, while impulses change the velocity immediately. For a mass
// of 2 and an input of 10, Force gives an acceleration of 5, Acceleration gives 10, Impulse adds 5
// to the velocity and VelocityChange adds 10. Kinematic bodies ignore the call without a message.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!CheckFinite(force, *this, "AddForce") || m_IsKinematic) return;
    btRigidBody* rb = PhysicsSystem::Get().EnsureBody(*this);
    if (!rb) return;
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(ToBt(force)); break;
        // Multiplying by the mass cancels Bullet's division by it, which makes the result
        // independent of the mass.
        case ForceMode::Acceleration: rb->applyCentralForce(ToBt(force * rb->getMass())); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange: rb->applyCentralImpulse(ToBt(force * rb->getMass())); break;
    }
    // Bullet does not wake a body when a force is applied, so a sleeping one would not react
    // without this.
    rb->activate(true);
}
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    if (!CheckFinite(force, *this, "AddRelativeForce") || !HasObject("AddRelativeForce")) return;
    // Only the direction is turned into world axes here. AddForce then does the kinematic test and
    // finds the body.
    AddForce(GetTransform()->TransformDirection(force), mode);
}
void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!CheckFinite(force, *this, "AddForceAtPosition") || !CheckFinite(position, *this, "AddForceAtPosition") ||
        m_IsKinematic)
        return;
    btRigidBody* rb = PhysicsSystem::Get().EnsureBody(*this);
    if (!rb) return;
    // Bullet wants the lever arm, not a world position. With the centre at (0, 1, 0) and the force
    // applied at (1, 1, 0), the arm is (1, 0, 0), and a force of (0, 10, 0) then adds a torque of
    // (0, 0, 10).
    const btVector3 rel = ToBt(position) - rb->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: rb->applyForce(ToBt(force), rel); break;
        // Only the mass is cancelled here, not the inertia, so the spin this causes still depends
        // on the body's shape.
        case ForceMode::Acceleration: rb->applyForce(ToBt(force * rb->getMass()), rel); break;
        case ForceMode::Impulse: rb->applyImpulse(ToBt(force), rel); break;
        case ForceMode::VelocityChange: rb->applyImpulse(ToBt(force * rb->getMass()), rel); break;
    }
    rb->activate(true);
}
void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!CheckFinite(torque, *this, "AddTorque") || m_IsKinematic) return;
    btRigidBody* rb = PhysicsSystem::Get().EnsureBody(*this);
    if (!rb) return;
    btVector3 t = ToBt(torque);
    // The mass-free modes turn an angular acceleration into a torque through the inertia.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        const btMatrix3x3& inv = rb->getInvInertiaTensorWorld();
        // With an inverse inertia of 0.5 on each axis the inertia is 2, so a wanted 3 rad/s²
        // becomes a torque of 6. The determinant is 0 when the body cannot turn about some axis,
        // and inverting the matrix would then divide by zero.
        if (inv.determinant() != 0) t = inv.inverse() * t;
    }
    // The mode decides the timing: torque is gathered for the next step, whereas a torque impulse
    // changes the spin right away.
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) rb->applyTorque(t);
    else rb->applyTorqueImpulse(t);
    rb->activate(true);
}
void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    if (!CheckFinite(torque, *this, "AddRelativeTorque") || !HasObject("AddRelativeTorque")) return;
    AddTorque(GetTransform()->TransformDirection(torque), mode);
}

bool Rigidbody::IsSleeping() const {
    // A body outside the world is reported as awake, whatever activation state it still carries.
    return m_Impl->body && m_Impl->inWorld && m_Impl->body->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::Sleep() {
    // Kinematic bodies and bodies with wheels are left as they are.
    if (btRigidBody* rb = PhysicsSystem::Get().EnsureBody(*this); rb && !m_IsKinematic && m_Impl->wheels.empty()) {
        // The motion is cleared before the state is set, so Velocity and AngularVelocity read zero
        // at once for a body in the world.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::WakeUp() {
    if (btRigidBody* rb = PhysicsSystem::Get().EnsureBody(*this)) rb->activate(true);
}

// ---- CharacterController ----

CollisionFlags CharacterController::Move(const Vector3& motion) { return PhysicsSystem::Get().MoveCharacter(*this, motion); }

// Takes a speed in units per second, ignores its y part and adds gravity itself. Move updates
// m_Grounded, so the returned value describes the position after this move, while the fall speed
// is worked out from the previous one.
bool CharacterController::SimpleMove(const Vector3& speed) {
    // A bad speed moves nothing and returns the grounded state of the last move.
    if (!CheckFinite(speed, *this, "SimpleMove")) return m_Grounded;
    const float dt = Time::DeltaTime();
    const Vector3 g = PhysicsSystem::Get().Gravity();
    // Fall speed builds up from call to call in the air and restarts from 0 on the ground. With
    // gravity -9.81 and a frame of 0.02 s, the first airborne call gives -0.1962 and moves the
    // capsule down by about 0.0039.
    m_FallSpeed = m_Grounded ? 0.0f : m_FallSpeed + g.y * dt;
    Move(Vector3{speed.x, 0, speed.z} * dt + Vector3{0, m_FallSpeed * dt, 0});
    return m_Grounded;
}

// The check is written in terms of v, the parameter of the generated setter. The rule must be a
// string literal, because it is joined to ", got " by literal concatenation.
#define FL_CC_SETTER(Name, field, check, rule)                                                                  \
    void CharacterController::Set##Name(float v) {                                                              \
        if (!(check)) {                                                                                         \
            Report(*this, "Set" #Name, rule ", got " + std::to_string(v));                                     \
            return;                                                                                             \
        }                                                                                                       \
        field = v;                                                                                              \
        ShapeChanged();                                                                                         \
    }
// The upper bound already keeps infinity out, so isfinite is not needed here. MoveCharacter
// compares the cosine of this angle with the normal's y: at 45 degrees, surfaces with a y below
// about 0.707 count as walls.
FL_CC_SETTER(SlopeLimit, m_SlopeLimit, v >= 0 && v <= 180, "the slope limit must be within 0..180 degrees")
FL_CC_SETTER(StepOffset, m_StepOffset, v >= 0 && std::isfinite(v), "the step offset must be 0 or more")
FL_CC_SETTER(SkinWidth, m_SkinWidth, v >= 0 && std::isfinite(v), "the skin width must be 0 or more")
FL_CC_SETTER(MinMoveDistance, m_MinMoveDistance, v >= 0 && std::isfinite(v), "the distance must be 0 or more")
FL_CC_SETTER(Radius, m_Radius, v > 0 && std::isfinite(v), "the radius must be above 0")
FL_CC_SETTER(Height, m_Height, v > 0 && std::isfinite(v), "the height must be above 0")
#undef FL_CC_SETTER

void CharacterController::SetCenter(const Vector3& c) {
    if (!CheckFinite(c, *this, "SetCenter")) return;
    m_Center = c;
    ShapeChanged();
}

// ---- WheelCollider ----

void WheelCollider::SetMotorTorque(float torque) {
    // Torques and the steering angle are only stored, without ShapeChanged, so they can be set
    // every frame without marking the shape as changed. Negative motor torque is accepted.
    if (CheckFinite(torque, *this, "SetMotorTorque")) m_MotorTorque = torque;
}
void WheelCollider::SetBrakeTorque(float torque) {
    if (!CheckFinite(torque, *this, "SetBrakeTorque")) return;
    // NaN < 0 is false, so this test relies on the finite check above having run first.
    if (torque < 0) {
        Report(*this, "SetBrakeTorque", "the torque must be 0 or more, got " + std::to_string(torque));
        return;
    }
    m_BrakeTorque = torque;
}
// Degrees, about the wheel's up axis; WheelPose converts Bullet's radians back to the same unit.
void WheelCollider::SetSteerAngle(float degrees) {
    if (CheckFinite(degrees, *this, "SetSteerAngle")) m_SteerAngle = degrees;
}
void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    // WheelPose fails until the wheel is part of a vehicle that has been stepped, and it then
    // leaves both outputs untouched for the fallback below.
    if (PhysicsSystem::Get().WheelPose(*this, position, rotation)) return;
    if (const Transform* t = GetTransform()) {
        // Shows the wheel hanging at full suspension travel: an upright object at (0, 1, 0) with a
        // zero centre and a distance of 0.3 gives (0, 0.7, 0). The fallback has steering but no
        // roll. Without a transform the caller's values stay unchanged.
        position = t->TransformPoint(m_Center) - t->Up() * m_SuspensionDistance;
        rotation = t->Rotation() * Quaternion::AngleAxis(m_SteerAngle, Vector3::Up());
    }
}
// Passing null asks only whether there is contact.
bool WheelCollider::IsGrounded() const { return PhysicsSystem::Get().WheelHitInfo(*this, nullptr); }
// The hit is written only when this returns true.
bool WheelCollider::GetGroundHit(WheelHit& hit) const { return PhysicsSystem::Get().WheelHitInfo(*this, &hit); }
float WheelCollider::Rpm() const { return PhysicsSystem::Get().WheelRpm(*this); }

// Same pattern as the character setters. These values call ShapeChanged, unlike the torques and
// the steering angle.
#define FL_WHEEL_SETTER(Name, field, check, rule)                                                               \
    void WheelCollider::Set##Name(float v) {                                                                    \
        if (!(check)) {                                                                                         \
            Report(*this, "Set" #Name, rule ", got " + std::to_string(v));                                     \
            return;                                                                                             \
        }                                                                                                       \
        field = v;                                                                                              \
        ShapeChanged();                                                                                         \
    }
// NaN already fails v > 0, but infinity passes it, hence the isfinite test.
FL_WHEEL_SETTER(Radius, m_Radius, v > 0 && std::isfinite(v), "the radius must be above 0")
FL_WHEEL_SETTER(SuspensionDistance, m_SuspensionDistance, v >= 0 && std::isfinite(v), "the distance must be 0 or more")
FL_WHEEL_SETTER(Spring, m_Spring, v >= 0 && std::isfinite(v), "the spring must be 0 or more")
FL_WHEEL_SETTER(Damper, m_Damper, v >= 0 && std::isfinite(v), "the damper must be 0 or more")
FL_WHEEL_SETTER(FrictionSlip, m_FrictionSlip, v >= 0 && std::isfinite(v), "the friction slip must be 0 or more")
#undef FL_WHEEL_SETTER

void WheelCollider::SetCenter(const Vector3& c) {
    if (!CheckFinite(c, *this, "SetCenter")) return;
    m_Center = c;
    ShapeChanged();
}

// ---- ConstantForce ----

void ConstantForce::SetForce(const Vector3& f) {
    // Only the stored value changes; no body is woken and the world is not notified.
    if (CheckFinite(f, *this, "SetForce")) m_Force = f;
}
void ConstantForce::SetRelativeForce(const Vector3& f) {
    if (CheckFinite(f, *this, "SetRelativeForce")) m_RelativeForce = f;
}
void ConstantForce::SetTorque(const Vector3& t) {
    if (CheckFinite(t, *this, "SetTorque")) m_Torque = t;
}
void ConstantForce::SetRelativeTorque(const Vector3& t) {
    if (CheckFinite(t, *this, "SetRelativeTorque")) m_RelativeTorque = t;
}
void ConstantForce::OnEnabled() {
    // Looks on this object only, not on its parents. A missing body causes a warning, but the
    // component is registered all the same. The scene object must exist here, as its name is read
    // without a check.
    if (!GetComponent<Rigidbody>())
        Log::Warning("ConstantForce on '" + GetSceneObject()->Name() + "' needs a Rigidbody on the same object",
                     GetSceneObject());
    PhysicsSystem::Get().AddConstantForce(*this);
}
void ConstantForce::OnDisabled() { PhysicsSystem::Get().RemoveConstantForce(*this); }

// ---- Physics ----

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    return PhysicsSystem::Get().RaycastClosest(ray, maxDistance, mask, hit, "Physics.Raycast");
}
bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask) {
    // The caller wants only yes or no, so the hit details are dropped.
    RaycastHit hit;
    return PhysicsSystem::Get().RaycastClosest(ray, maxDistance, mask, hit, "Physics.Raycast");
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask) {
    return Raycast(Ray(origin, direction), hit, maxDistance, mask);
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask) {
    std::vector<RaycastHit> out;
    PhysicsSystem::Get().RaycastEvery(ray, maxDistance, mask, out, "Physics.RaycastAll");
    return out;
}
// Fills a vector owned by the caller, so its storage can be reused between queries, and passes on
// the count from RaycastEvery.
int Physics::RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, LayerMask mask) {
    return PhysicsSystem::Get().RaycastEvery(ray, maxDistance, mask, results, "Physics.RaycastNonAlloc");
}
Vector3 Physics::Gravity() { return PhysicsSystem::Get().Gravity(); }
void Physics::SetGravity(const Vector3& g) { PhysicsSystem::Get().SetGravity(g); }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // The world stores which layers collide, while this interface speaks of ignoring, hence the
    // negation: ignoring layers 3 and 5 sets their collide entry to false. Character moves consult
    // the same setting when deciding what blocks the capsule.
    PhysicsSystem::Get().SetLayersCollide(layer1, layer2, !ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // Negated for the same reason, so it reads back what IgnoreLayerCollision set.
    return !PhysicsSystem::Get().LayersCollide(layer1, layer2);
}
bool Physics::AutoSyncTransforms() { return PhysicsSystem::Get().AutoSync(); }
void Physics::SetAutoSyncTransforms(bool on) { PhysicsSystem::Get().SetAutoSync(on); }
// MoveCharacter runs the same Sync before it reads positions, so no call is needed ahead of
// CharacterController::Move.
void Physics::SyncTransforms() { PhysicsSystem::Get().Sync(); }

}  // namespace fl
