#pragma once
// The stored tables of the object pools: definitions per pool kind, the pools per kind, and each
// pool's objects with their free flags. The pool operations belong to the pools themselves.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/core/SerializedDictionary.h"

enum class ePoolItem : int32_t {
    Item = 0,
};

// A pooled object and whether it may be handed out.
struct ItemPool {
    fl::Ref<fl::SceneObject> ItemObject;
    bool Free = true;

    template <class V>
    void Fields(V& v) {
        v("ItemObject", ItemObject);
        v("Free", Free);
    }
};

// Entries are only ever added, so the order is the order of addition.
class ObjectsDict : public SerializedDictionary<fl::Ref<fl::SceneObject>, ItemPool> {
public:
    const char* TableName() const override { return "ObjectsDict"; }
};

// The template to copy for a pool kind and how many copies to make in advance.
struct PoolDefinition {
    fl::Ref<fl::SceneObject> Prefab;
    int32_t Quantity = 0;

    template <class V>
    void Fields(V& v) {
        v("Prefab", Prefab);
        v("Quantity", Quantity);
    }
};

class PoolItemDefinitions : public SerializedDictionary<ePoolItem, PoolDefinition> {
public:
    const char* TableName() const override { return "PoolItemDefinitions"; }
};

// A set of reusable scene objects. Objects are handed out in the order they joined the pool and
// never activated or deactivated here: that is the caller's business.
//
// The creation function is not stored, so a pool restored from stored data has none. A copy of a
// pool (a copied scene, a template copy) has none either: the original's function would keep
// making objects under the original's hierarchy.
class Pool {
public:
    using CreateFunc = std::function<fl::SceneObject*()>;

    ObjectsDict ObjectsInPool;
    CreateFunc func;

    Pool() = default;
    // Keeps `inputObject` as the creation function and makes `size` objects with it, all free.
    Pool(CreateFunc inputObject, int size);
    // Every listed object joins as free (none and repeated entries are skipped); no creation function.
    explicit Pool(const std::vector<fl::SceneObject*>& objectsPool);

    Pool(const Pool& other) : ObjectsInPool(other.ObjectsInPool) {}
    Pool& operator=(const Pool& other) {
        ObjectsInPool = other.ObjectsInPool;
        func = nullptr;
        return *this;
    }
    Pool(Pool&&) noexcept = default;
    Pool& operator=(Pool&&) noexcept = default;

    // The first free object, now in use. When none is free a new one is made with the pool's own
    // function, or with `i_func` when the pool has none; none when nothing could be made.
    fl::SceneObject* GetFromPool(const CreateFunc& i_func = {});
    // Marks `item` free if the pool knows it; anything else is left alone.
    void BackToPool(fl::SceneObject* item);

    template <class V>
    void Fields(V& v) {
        v("ObjectsInPool", ObjectsInPool);
    }

private:
    fl::SceneObject* CreateNewObject(const CreateFunc& i_func = {});
    // Objects destroyed behind the pool's back can never be handed out again: their records go.
    void DropLostObjects();
};

class PoolDict : public SerializedDictionary<ePoolItem, Pool> {
public:
    const char* TableName() const override { return "PoolDict"; }
};
