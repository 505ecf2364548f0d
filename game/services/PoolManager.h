#pragma once
// One pool of scene objects per kind, filled from the definitions set in the editor. Objects go out
// active and come back inactive. The holder, the pool roots and the copies are ordinary scene
// objects under the manager, so pools built before play are stored with the scene.
#include <cstdint>

#include "game/core/Singleton.h"
#include "game/services/PoolTables.h"

class PoolManager : public Singleton<PoolManager> {
    FL_OBJECT(PoolManager, Singleton<PoolManager>)
public:
    enum class SceneType : int32_t {
        OnceLoad = 0,     // lives and dies with its scene
        DontDestroy = 1,  // survives scene loads
    };

    template <class V>
    void Fields(V& v) {
        v("PoolItems", PoolItems);
        v("AllPools", AllPools);
        v("m_Holder", m_Holder);
        v("TypeLoad", TypeLoad);
    }
    template <class M>
    static void Methods(M& m) {
        m("Prebake", &PoolManager::Prebake);
    }

    // Throws away every pool and its objects and builds them again from PoolItems.
    void Prebake();
    // Creates the pool of one kind with `size` inactive copies of `prefab` made in advance.
    void PoolInstaller(fl::SceneObject* prefab, int size, ePoolItem idGroup);
    // An object of that kind, active. The first request for a kind that has no pool yet prepares
    // one copy and returns none; the next request gets it.
    fl::SceneObject* SpawnObject(ePoolItem idGroup);
    // Deactivates `item` and gives it back to the kind's pool; nothing at all without such a pool.
    void BackToPool(fl::SceneObject* item, ePoolItem idGroup);

    fl::Transform* Holder() const { return m_Holder.Get(); }

    PoolItemDefinitions PoolItems;
    PoolDict AllPools;
    SceneType TypeLoad = SceneType::OnceLoad;

protected:
    void OnAwakeEvent() override;

private:
    void SetTypeManager();
    // The "PoolHolder" under this object, made when missing.
    fl::Transform* EnsureHolder();
    // An inactive copy of `prefab` under `rootTransform`; none (with an error) when it cannot be copied.
    static fl::SceneObject* InstantiateObject(fl::SceneObject* prefab, fl::Transform* rootTransform);

    fl::Ref<fl::Transform> m_Holder;
};
