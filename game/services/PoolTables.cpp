/*
 * Hands out and takes back scene objects through one record per object, whose Free flag alone
 * decides whether it may go out. GetFromPool searches the records in order and falls back on
 * CreateNewObject, which the sized constructor also uses to fill the pool. BackToPool only flips
 * the flag. Records of destroyed objects stay until a search runs into one of them.
 */
#include "game/services/PoolTables.h"

#include <string>

#include "engine/core/Log.h"

Pool::Pool(CreateFunc inputObject, int size) : func(std::move(inputObject)) {
    for (int i = 0; i < size; ++i)
        if (!CreateNewObject()) break;  // a broken template fails the same way every time
}

Pool::Pool(const std::vector<fl::SceneObject*>& objectsPool) {
    for (fl::SceneObject* o : objectsPool) {
        if (!fl::IsLive(o) || ObjectsInPool.ContainsKey(o)) continue;
        ObjectsInPool.Set(o, ItemPool{o, true});
    }
}

fl::SceneObject* Pool::GetFromPool(const CreateFunc& i_func) {
    bool sawLost = false;
    fl::SceneObject* handed = nullptr;
    for (auto& [object, record] : ObjectsInPool) {
        fl::SceneObject* o = object.Get();
        if (!o) {
            sawLost = true;
            continue;
        }
        if (record.Free) {
            record.Free = false;
            handed = o;
            break;
        }
    }
    // Removal waits until the loop has ended, because erasing a record would disturb the
    // iteration. A lost record behind the first free one is not seen and stays for a later call.
    if (sawLost) DropLostObjects();
    if (handed) return handed;

    fl::SceneObject* made = CreateNewObject(i_func);
    if (!made) return nullptr;
    // CreateNewObject records its result as free, so without this the next call would hand out the
    // same object again.
    ObjectsInPool.Find(made)->Free = false;
    return made;
}

void Pool::BackToPool(fl::SceneObject* item) {
    if (!fl::IsLive(item)) return;
    if (ItemPool* record = ObjectsInPool.Find(item)) record->Free = true;
}

fl::SceneObject* Pool::CreateNewObject(const CreateFunc& i_func) {
    // The pool's own function wins over `i_func`, which counts only when the pool has none, as
    // after a copy or a restore.
    const CreateFunc& make = func ? func : i_func;
    if (!make) {
        fl::Log::Error("Pool: every object is in use and the pool has no function to make another; none is handed out");
        return nullptr;
    }
    fl::SceneObject* made = make();
    if (!fl::IsLive(made)) return nullptr;
    if (ItemPool* record = ObjectsInPool.Find(made)) {
        record->Free = true;
        return made;
    }
    ObjectsInPool.Set(made, ItemPool{made, true});
    return made;
}

void Pool::DropLostObjects() {
    int dropped = 0;
    // Every destroyed key compares equal to none.
    while (ObjectsInPool.Remove(fl::Ref<fl::SceneObject>{})) ++dropped;
    if (dropped > 0)
        fl::Log::Warning("Pool: " + std::to_string(dropped) +
                         " pooled object(s) were destroyed outside the pool; their records are dropped");
}
