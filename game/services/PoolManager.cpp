/*
 * Prepares inactive copies of prefabs by kind, and lends them out and takes them back. Prebake
 * builds a pool for each definition through PoolInstaller, whose pools make their copies with
 * InstantiateObject. SpawnObject switches an item on as it leaves and BackToPool switches it off
 * as it returns. Copies hang below a holder object under this manager, which is made again
 * whenever it is found missing.
 */
#include "game/services/PoolManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Register.h"

FL_REGISTER(PoolManager)

namespace {
// Far beyond any sensible pool; a number like this is a typing error in the editor.
constexpr int kMaxPrepared = 100000;

// Kinds appear in messages as their numeric value.
std::string KindText(ePoolItem kind) { return std::to_string(static_cast<int32_t>(kind)); }
}  // namespace

void PoolManager::OnAwakeEvent() { SetTypeManager(); }

void PoolManager::SetTypeManager() {
    // The survive step needs a root object; the base's step moves it to the root first.
    if (TypeLoad == SceneType::DontDestroy) setDontDestroyLoad();
}

fl::Transform* PoolManager::EnsureHolder() {
    // A holder destroyed elsewhere reads as null through the Ref, and a new one is then made.
    if (fl::Transform* holder = m_Holder.Get()) return holder;
    fl::SceneObject* holder = fl::SceneObject::Create("PoolHolder", GetSceneObject()->GetScene());
    holder->GetTransform()->SetParent(GetTransform(), false);
    m_Holder = holder->GetTransform();
    return m_Holder.Get();
}

void PoolManager::Prebake() {
    // The pools go first, so none of them still lists copies when the old holder is destroyed. The
    // reference is then emptied so that EnsureHolder builds a fresh one.
    AllPools.Clear();
    if (fl::Transform* old = m_Holder.Get()) fl::DestroyImmediate(old->GetSceneObject());
    m_Holder = nullptr;
    EnsureHolder();
    for (auto& [kind, definition] : PoolItems) PoolInstaller(definition.Prefab.Get(), definition.Quantity, kind);
}

void PoolManager::PoolInstaller(fl::SceneObject* prefab, int size, ePoolItem idGroup) {
    // Sizes 0 and 100000 are accepted; -1 and 100001 are logged and become 0. The pool is still
    // registered, so the kind stays known.
    if (size < 0 || size > kMaxPrepared) {
        fl::Log::Error("PoolManager '" + GetSceneObject()->Name() + "': pool kind " + KindText(idGroup) +
                           " asks for " + std::to_string(size) + " copies; 0.." + std::to_string(kMaxPrepared) +
                           " are allowed, so none are made in advance",
                       this);
        size = 0;
    }
    fl::Transform* holder = EnsureHolder();
    // A missing prefab does not stop the setup: the root is then called "None Pool", and the error
    // comes from InstantiateObject when a copy is asked for.
    const std::string name = fl::IsLive(prefab) ? prefab->Name() : std::string("None");
    fl::SceneObject* root = fl::SceneObject::Create(name + " Pool", GetSceneObject()->GetScene());
    root->GetTransform()->SetParent(holder, false);
    // The pool keeps its create function after this call returns, so the function holds Refs and
    // checks them on use instead of trusting bare pointers.
    fl::Ref<fl::SceneObject> prefabRef = prefab;
    fl::Ref<fl::Transform> rootRef = root->GetTransform();
    fl::Ref<PoolManager> self = this;
    AllPools.Set(idGroup, Pool(
                              [prefabRef, rootRef, self] {
                                  // A pool root removed by hand: new copies still hang under the manager.
                                  fl::Transform* parent = rootRef.Get();
                                  if (!parent && self) parent = self->EnsureHolder();
                                  return InstantiateObject(prefabRef.Get(), parent);
                              },
                              size));
}

// The result can be null, so callers must check it before use.
fl::SceneObject* PoolManager::SpawnObject(ePoolItem idGroup) {
    Pool* pool = AllPools.Find(idGroup);
    if (!pool) {
        const PoolDefinition* definition = PoolItems.Find(idGroup);
        if (!definition) {
            fl::Log::Error("PoolManager '" + GetSceneObject()->Name() + "': no definition for pool kind " +
                               KindText(idGroup) + "; nothing is spawned",
                           this);
            return nullptr;
        }
        PoolInstaller(definition->Prefab.Get(), 1, idGroup);
        return nullptr;
    }
    // Only a pool without a function of its own (one restored with the scene) uses this.
    fl::SceneObject* item = pool->GetFromPool([this, idGroup]() -> fl::SceneObject* {
        const PoolDefinition* definition = PoolItems.Find(idGroup);
        if (!definition) {
            fl::Log::Error("PoolManager '" + GetSceneObject()->Name() + "': pool kind " + KindText(idGroup) +
                               " is used up and has no definition to copy",
                           this);
            return nullptr;
        }
        // Such a pool has no root of its own here, so the copy hangs directly under the holder.
        return InstantiateObject(definition->Prefab.Get(), EnsureHolder());
    });
    // Copies are kept inactive while in the pool, so the item is switched on here; it is null when
    // no copy could be made.
    if (item) item->SetActive(true);
    return item;
}

void PoolManager::BackToPool(fl::SceneObject* item, ePoolItem idGroup) {
    Pool* pool = AllPools.Find(idGroup);
    // For a kind without a pool the item is left as it is, still active.
    if (!pool || !fl::IsLive(item)) return;
    // Switched off before it is marked free, so the pool does not offer an item that is still
    // active.
    item->SetActive(false);
    pool->BackToPool(item);
}

fl::SceneObject* PoolManager::InstantiateObject(fl::SceneObject* prefab, fl::Transform* rootTransform) {
    fl::SceneObject* copy = fl::IsLive(prefab) ? fl::Instantiate(prefab) : nullptr;
    if (!copy) {
        fl::Log::Error("You should reference the Prefab from the Asset Menu and not from the Scene hierarchy!");
        return nullptr;
    }
    // Without a live parent the copy stays where Instantiate placed it.
    if (fl::IsLive(rootTransform)) copy->GetTransform()->SetParent(rootTransform, true);
    // Every copy is handed back inactive, which is the state SpawnObject expects of a pooled item.
    copy->SetActive(false);
    return copy;
}
