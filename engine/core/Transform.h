/*
 * Declares a tree node that stores its placement relative to its parent and offers world values as
 * computed views of it. Euler angles and axis directions are thin wrappers over the rotation
 * calls, and placement setters end in Changed, so that Version() and the change record see them.
 * Parent and child links are raw pointers kept in step by AttachChild and DetachChild, which
 * outside code reaches through SetParent.
 */
#pragma once
// Placement of a scene object: ordered children, local and world position, rotation and scale.
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace fl {

// The axes a Translate or Rotate amount is measured along: the world's, or the object's own.
enum class Space { World, Self };

class Transform final : public Component {
    FL_OBJECT(Transform, Component)
public:
    Transform();
    ~Transform() override;

    // World placement.
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    // Goes through a quaternion, so EulerAngles() may read back different angles that describe the
    // same rotation.
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 LossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    // Local placement.
    const Vector3& LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 LocalEulerAngles() const { return m_LocalRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    const Vector3& LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& s);

    // The three directions come from the world rotation alone; scale does not stretch them.
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;

    // Conversions between local and world space.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Rotation only: use TransformVector when scale should count, and TransformPoint when position
    // should count too.
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(Rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());
    void LookAt(const Transform& target, const Vector3& up = Vector3::Up()) { LookAt(target.Position(), up); }

    // Hierarchy.
    Transform* Parent() const { return m_Parent; }
    // Keeps the world placement when `worldPositionStays`, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int index) const;
    // A reference to the live list: reparenting or reordering children while walking it
    // invalidates the iterators, so copy it first, as DetachChildren does.
    const std::vector<Transform*>& Children() const { return m_Children; }
    // Direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Like SetSiblingIndex, this does nothing for a transform without a parent.
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    void DetachChildren();

    // Bumped on every change of this transform or an ancestor: lets other systems see moves.
    uint64_t Version() const;

    // Shows a visitor the three stored values by name. Links and version are left out, and writing
    // through these references does not call Changed.
    template <class V>
    void Fields(V& v) {
        v("m_LocalPosition", m_LocalPosition);
        v("m_LocalRotation", m_LocalRotation);
        v("m_LocalScale", m_LocalScale);
    }

private:
    friend class SceneObject;
    friend class Engine;
    void Changed();
    void AttachChild(Transform* child, int index);
    void DetachChild(Transform* child);

    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    // Starts at one, since a zero scale would flatten the object and everything below it.
    Vector3 m_LocalScale{1, 1, 1};
    // Null for a root. When set, the parent's m_Children must hold this transform too, so change
    // both sides together.
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    // The stamp of this transform's own last change; Version() combines it with those of the
    // ancestors.
    uint64_t m_Version = 0;
};

}  // namespace fl
