#pragma once
// What a behaviour is told about a solid contact. Seen from the receiving side: `collider` and the rest
// describe the other party; normals point from the other collider towards the receiver.
#include <vector>

#include "engine/math/Vector3.h"

namespace fl {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vector3 point;   // world position, midway between the two surfaces
    Vector3 normal;  // unit, from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    Transform* transform = nullptr;
    SceneObject* sceneObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other's rigid body, none when static
    // Velocity of the other side minus this side, as they were before the step that found the contact.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;  // empty in end callbacks

    ContactPoint GetContact(int i) const { return i >= 0 && i < ContactCount() ? contacts[i] : ContactPoint{}; }
    int ContactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace fl
