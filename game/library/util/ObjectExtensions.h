#pragma once
// Stateless helpers on transforms, scene objects, layer masks, vectors and behaviours.
// Each group is a class of static functions (call them as TransformExtensions::setPosX(t, 2)).
// A none transform or object logs an error naming the helper and does nothing (or returns none).
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Vector3.h"

class TransformExtensions {
public:
    TransformExtensions() = delete;

    // Per-axis setters: read the vector back, replace one component, write it.
    static void setPosX(fl::Transform* trans, float value);
    static void setPosY(fl::Transform* trans, float value);
    static void setPosZ(fl::Transform* trans, float value);
    static void setPosLocX(fl::Transform* trans, float value);
    static void setPosLocY(fl::Transform* trans, float value);
    static void setPosLocZ(fl::Transform* trans, float value);
    // Rotations work on the Euler angles (degrees) read back from the transform.
    static void setRotX(fl::Transform* trans, float value);
    static void setRotY(fl::Transform* trans, float value);
    static void setRotZ(fl::Transform* trans, float value);
    static void setRotLocX(fl::Transform* trans, float value);
    static void setRotLocY(fl::Transform* trans, float value);
    static void setRotLocZ(fl::Transform* trans, float value);
    static void setScaleX(fl::Transform* trans, float value);
    static void setScaleY(fl::Transform* trans, float value);
    static void setScaleZ(fl::Transform* trans, float value);

    // World position at the origin, then local rotation identity and local scale one.
    static void ResetTransformation(fl::Transform* trans);

    // Follows a path of child indices (0-based); an empty path gives `trans`. An index outside the
    // child list logs an error and gives none.
    static fl::Transform* GetChild(fl::Transform* trans, std::span<const int> childrenIndex);
    static fl::Transform* GetChild(fl::Transform* trans, std::initializer_list<int> childrenIndex) {
        return GetChild(trans, std::span<const int>(childrenIndex.begin(), childrenIndex.size()));
    }
};

class SceneObjectExtensions {
public:
    SceneObjectExtensions() = delete;

    static fl::Transform* GetChild(fl::SceneObject* GO, int childIndex);
    static fl::Transform* GetChild(fl::SceneObject* GO, std::span<const int> childrenIndex);
    static fl::Transform* GetChild(fl::SceneObject* GO, std::initializer_list<int> childrenIndex) {
        return GetChild(GO, std::span<const int>(childrenIndex.begin(), childrenIndex.size()));
    }

    // Adds a component of the same concrete type as `original` to `destination` holding the values of
    // its stored fields (the ones its Fields list names), and returns it; none with an error on failure.
    static fl::Component* CopyComponent(fl::SceneObject* destination, const fl::Component* original);
    template <class T>
    static T* CopyComponent(fl::SceneObject* destination, const T* original) {
        return dynamic_cast<T*>(CopyComponent(destination, static_cast<const fl::Component*>(original)));
    }
};

class TransformDeepChildExtension {
public:
    TransformDeepChildExtension() = delete;

    // Breadth first, `aParent` itself tested first: the shallowest match wins, then child order.
    static fl::Transform* FindDeepChildBreadth(fl::Transform* aParent, std::string_view aName);
    // Depth first in pre-order over the descendants only (`aParent` itself is never a result).
    static fl::Transform* FindDeepChildDepth(fl::Transform* aParent, std::string_view aName);
};

class LayerMaskExtensions {
public:
    LayerMaskExtensions() = delete;

    // Tests bit (layer modulo 32), so 33 tests layer 1 and -1 tests layer 31.
    static constexpr bool Contains(fl::LayerMask mask, int layer) {
        const uint32_t bit = 1u << (static_cast<uint32_t>(layer) & 31u);
        return mask.value == (mask.value | bit);
    }
};

class VectorExtensions {
public:
    VectorExtensions() = delete;

    // Each component from the shared generator, both ends included, drawn x, then y, then z.
    // `vec` is not used: it only gives the call its receiver.
    static fl::Vector3 RandomVector3(const fl::Vector3& vec, float X, float Y, float Z);
    static fl::Vector3 RandomVector3(const fl::Vector3& vec, float minX, float maxX, float minY, float maxY, float minZ,
                                     float maxZ);
};

class ComponentExtensions {
public:
    ComponentExtensions() = delete;

    using Action = std::function<void()>;

    // Runs `theDelegate` once after `time` seconds of game time, as a routine of `me`: it is dropped
    // when `me` is destroyed or its object deactivated first. Without an action or a running
    // behaviour it logs an error and starts nothing (empty handle).
    static fl::RoutineHandle Invoke(fl::Behaviour* me, Action theDelegate, float time = 0);
    // The routine itself: waits `delay` seconds of scaled time (0 still waits for a later frame),
    // then calls the action.
    static fl::Routine ExecuteAfterTime(Action theDelegate, float delay);
};
