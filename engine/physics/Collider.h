#pragma once
// Colliders: the shapes of the physics world. A collider on an object without a rigid body (in its
// parents or itself) is static; colliders on a rigid body's object or its children move with that body.
// Sizes are in the object's local space and scale with the transform.
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace fl {

class Rigidbody;
struct RaycastHit;
class PhysicsSystem;
struct ColliderImpl;

enum class ColliderShape { Box, Sphere, Capsule, Mesh, Wheel, Character };

class Collider : public Behaviour {
    FL_ABSTRACT(Collider, Behaviour)
public:
    Collider();
    ~Collider() override;

    // A trigger reports overlaps (trigger begin/stay/end) and never pushes anything. Switchable at run time:
    // from the next physics step the collider's contacts are of the new kind.
    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);

    // World-space box around the collider, computed from the current transform.
    fl::Bounds Bounds() const;
    // The point of the collider nearest to `point` (the point itself when it lies inside). Triangle meshes
    // give the nearest point of their surface.
    Vector3 ClosestPoint(const Vector3& point) const;
    // The rigid body this collider moves with (on its object or a parent), or none for static colliders.
    Rigidbody* AttachedRigidbody() const;
    // Casts against this collider alone (ignores layers and whether it is enabled in the world).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    virtual ColliderShape Shape() const = 0;

    template <class V>
    void Fields(V& v) {
        v("m_IsTrigger", m_IsTrigger);
    }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnAfterLoad() override { ShapeChanged(); }

protected:
    // Tells the world that a stored size changed; the shape is rebuilt before the next step or query.
    void ShapeChanged();

private:
    friend class PhysicsSystem;
    bool m_IsTrigger = false;
    std::unique_ptr<ColliderImpl> m_Impl;
};

class BoxCollider : public Collider {
    FL_OBJECT(BoxCollider, Collider)
public:
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& c);
    const Vector3& Size() const { return m_Size; }
    void SetSize(const Vector3& s);
    ColliderShape Shape() const override { return ColliderShape::Box; }

    template <class V>
    void Fields(V& v) {
        v("m_Center", m_Center);
        v("m_Size", m_Size);
    }

private:
    Vector3 m_Center;
    Vector3 m_Size{1, 1, 1};
};

class SphereCollider : public Collider {
    FL_OBJECT(SphereCollider, Collider)
public:
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& c);
    float Radius() const { return m_Radius; }
    void SetRadius(float r);
    ColliderShape Shape() const override { return ColliderShape::Sphere; }

    template <class V>
    void Fields(V& v) {
        v("m_Center", m_Center);
        v("m_Radius", m_Radius);
    }

private:
    Vector3 m_Center;
    float m_Radius = 0.5f;
};

// A cylinder with half-sphere caps along a local axis. Height is the whole length, caps included.
class CapsuleCollider : public Collider {
    FL_OBJECT(CapsuleCollider, Collider)
public:
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& c);
    float Radius() const { return m_Radius; }
    void SetRadius(float r);
    float Height() const { return m_Height; }
    void SetHeight(float h);
    // 0 = x, 1 = y, 2 = z.
    int Direction() const { return m_Direction; }
    void SetDirection(int axis);
    ColliderShape Shape() const override { return ColliderShape::Capsule; }

    template <class V>
    void Fields(V& v) {
        v("m_Center", m_Center);
        v("m_Radius", m_Radius);
        v("m_Height", m_Height);
        v("m_Direction", m_Direction);
    }

private:
    Vector3 m_Center;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_Direction = 1;
};

// A static triangle mesh (ground, walls). Not allowed on a moving (non-kinematic) rigid body.
class MeshCollider : public Collider {
    FL_OBJECT(MeshCollider, Collider)
public:
    // Vertices in local space; three indices per triangle.
    void SetMesh(std::span<const Vector3> vertices, std::span<const int> triangles);
    const std::vector<Vector3>& Vertices() const { return m_Vertices; }
    const std::vector<int>& Triangles() const { return m_Triangles; }
    ColliderShape Shape() const override { return ColliderShape::Mesh; }

    template <class V>
    void Fields(V& v) {
        v("m_Vertices", m_Vertices);
        v("m_Triangles", m_Triangles);
    }

private:
    std::vector<Vector3> m_Vertices;
    std::vector<int> m_Triangles;
};

}  // namespace fl
