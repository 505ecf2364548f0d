#pragma once
// World queries and settings: raycasts, gravity, which layers collide.
#include <limits>
#include <vector>

#include "engine/math/LayerMask.h"
#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collision.h"

namespace fl {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit surface normal at the hit, facing the ray's origin side
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;
};

class Physics {
public:
    // Every layer except 2 ("Ignore Raycast").
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask{~(1u << 2)}; }

    // The nearest hit along the ray within maxDistance (infinity: unlimited) on the layers of `mask`.
    // Triggers are hit too; disabled colliders and inactive objects are not.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        LayerMask mask = DefaultRaycastLayers());
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, LayerMask mask = DefaultRaycastLayers());
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, LayerMask mask = DefaultRaycastLayers());
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              LayerMask mask = DefaultRaycastLayers());
    // The same into a caller's buffer (cleared first), for code that must not allocate. Returns the count.
    static int RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance = Mathf::Infinity,
                               LayerMask mask = DefaultRaycastLayers());

    // World gravity, default (0, -9.81, 0).
    static Vector3 Gravity();
    static void SetGravity(const Vector3& g);

    // Layers that ignore each other never touch (no contacts, no pushing). Symmetric.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Transforms set by code reach the world before each step; queries also catch up first while this is
    // on (the default), so a raycast right after moving an object sees it where it is now.
    static bool AutoSyncTransforms();
    static void SetAutoSyncTransforms(bool on);
    static void SyncTransforms();
};

}  // namespace fl
