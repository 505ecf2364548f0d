#pragma once
// Class-wide pools per kind, one table for each type argument (the type itself is not used).
// Activation is left to the caller.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/services/PoolTables.h"

template <class T>
class AbstactPoolManager {
public:
    static inline PoolDict AllPools;

    // Stores a pool of the listed objects under `idGroup`. A kind that has a pool already keeps it
    // and takes the new objects in, so objects handed out from it are not forgotten.
    static void PoolInstaller(ePoolItem idGroup, const std::vector<fl::SceneObject*>& objectsForPool) {
        Pool fresh(objectsForPool);
        Pool* existing = AllPools.Find(idGroup);
        if (!existing) {
            AllPools.Set(idGroup, std::move(fresh));
            return;
        }
        fl::Log::Warning("AbstactPoolManager: pool kind " + std::to_string(static_cast<int>(idGroup)) +
                         " has a pool already; the listed objects join it");
        for (auto& [object, record] : fresh.ObjectsInPool)
            if (!existing->ObjectsInPool.ContainsKey(object)) existing->ObjectsInPool.Set(object, record);
    }

    // An object of the kind, in use and not activated. A kind without a pool gets one with one object
    // made by `createObjectFunc`; a pool built from a list grows with it once all its objects are out.
    static fl::SceneObject* GetFromPool(ePoolItem idGroup, T /*itemForPool*/, const Pool::CreateFunc& createObjectFunc) {
        Pool* pool = AllPools.Find(idGroup);
        if (!pool) {
            AllPools.Set(idGroup, Pool(createObjectFunc, 1));
            pool = AllPools.Find(idGroup);
        }
        return pool->GetFromPool(createObjectFunc);
    }

    // Marks `item` free if the kind's pool knows it; it stays active.
    static void BackToPool(ePoolItem idGroup, fl::SceneObject* item) {
        if (Pool* pool = AllPools.Find(idGroup)) pool->BackToPool(item);
    }
};
