#pragma once
// A capsule moved by code (Move), not by forces: it slides along walls, climbs steps up to StepOffset,
// walks up slopes up to SlopeLimit and knows whether it stands on something. Other bodies collide with it
// as with a kinematic body, and it sets off triggers.
#include <cstdint>

#include "engine/physics/Collider.h"

namespace fl {

enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags f) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(f)) != 0;
}

class CharacterController : public Collider {
    FL_OBJECT(CharacterController, Collider)
public:
    // Moves by `motion` (world units) with collisions; returns which sides were touched.
    CollisionFlags Move(const Vector3& motion);
    // Moves at `speed` (units per second, horizontal only) for one frame, with gravity. True when grounded.
    bool SimpleMove(const Vector3& speed);

    bool IsGrounded() const { return m_Grounded; }
    CollisionFlags Flags() const { return m_Flags; }
    // Displacement of the last Move divided by the frame time.
    Vector3 Velocity() const { return m_Velocity; }

    float SlopeLimit() const { return m_SlopeLimit; }  // degrees
    void SetSlopeLimit(float degrees);
    float StepOffset() const { return m_StepOffset; }
    void SetStepOffset(float height);
    float SkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width);
    float MinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float d);
    float Radius() const { return m_Radius; }
    void SetRadius(float r);
    float Height() const { return m_Height; }
    void SetHeight(float h);
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& c);

    ColliderShape Shape() const override { return ColliderShape::Character; }

    template <class V>
    void Fields(V& v) {
        v("m_SlopeLimit", m_SlopeLimit);
        v("m_StepOffset", m_StepOffset);
        v("m_SkinWidth", m_SkinWidth);
        v("m_MinMoveDistance", m_MinMoveDistance);
        v("m_Radius", m_Radius);
        v("m_Height", m_Height);
        v("m_Center", m_Center);
    }

private:
    friend class PhysicsSystem;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_SkinWidth = 0.08f;
    float m_MinMoveDistance = 0.001f;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    Vector3 m_Center;
    bool m_Grounded = false;
    CollisionFlags m_Flags = CollisionFlags::None;
    Vector3 m_Velocity;
    float m_FallSpeed = 0;  // SimpleMove's own gravity
};

}  // namespace fl
