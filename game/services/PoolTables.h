#pragma once
// The stored tables of the object pools: definitions per pool kind, the pools per kind, and each
// pool's objects with their free flags. The pool operations belong to the pools themselves.
#include <cstdint>
#include <functional>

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

// The stored side of a pool: its objects. The creation function is not stored, so a pool restored
// from stored data has none.
struct Pool {
    ObjectsDict ObjectsInPool;
    std::function<fl::SceneObject*()> func;

    template <class V>
    void Fields(V& v) {
        v("ObjectsInPool", ObjectsInPool);
    }
};

class PoolDict : public SerializedDictionary<ePoolItem, Pool> {
public:
    const char* TableName() const override { return "PoolDict"; }
};
