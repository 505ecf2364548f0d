/*
 * Keeps copies of one prefab in a list and uses their active state as the only record of whether
 * they are free. OnEnabled fills the list up to kPreparedCopies, Spawn activates the first
 * inactive copy or makes another, and BackToPool deactivates it again. Code that deactivates a
 * copy by itself therefore frees it too.
 */
#include "game/services/SimplePooling.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"

FL_REGISTER(SimplePooling)

void SimplePooling::OnEnabled() {
    // Enabling again must not pile up another batch: top the pool up to its size instead.
    DropLostCopies();
    // Lost copies are dropped first so that they don't count as ready: 100 entries with 3
    // destroyed leave 97, and 3 are made. The cast keeps the subtraction signed, so a pool grown
    // to 120 gives -20 and adds nothing.
    const int missing = kPreparedCopies - static_cast<int>(Pool.size());
    if (missing > 0) PoolInstaller(missing);
}

void SimplePooling::PoolInstaller(int size) {
    for (int i = 0; i < size; ++i)
        if (!InstantiateObject()) break;  // a missing template fails the same way every time
}

fl::SceneObject* SimplePooling::Spawn() {
    bool sawLost = false;
    fl::SceneObject* found = nullptr;
    for (const auto& copy : Pool) {
        fl::SceneObject* o = copy.Get();
        if (!o) {
            sawLost = true;
            continue;
        }
        if (!o->ActiveSelf()) {
            found = o;
            break;
        }
    }
    // Erasing inside the loop would invalidate its iterators, so the loop only notes the loss.
    if (sawLost) DropLostCopies();
    if (!found) found = InstantiateObject();
    if (found) found->SetActive(true);
    return found;
}

void SimplePooling::BackToPool(fl::SceneObject* obj) {
    // The liveness test comes first, so a destroyed object is neither searched for nor asked for
    // its name below.
    const bool known = fl::IsLive(obj) &&
                       std::find_if(Pool.begin(), Pool.end(), [obj](const auto& p) { return p.Get() == obj; }) != Pool.end();
    if (!known) {
        fl::Log::Warning("Element - " + (fl::IsLive(obj) ? obj->Name() : std::string("None")) + " not contains in pool!",
                         this);
        return;
    }
    obj->SetActive(false);
}

fl::SceneObject* SimplePooling::InstantiateObject() {
    fl::SceneObject* source = prefab.Get();
    if (!source) {
        fl::Log::Error("SimplePooling '" + GetSceneObject()->Name() + "' has no prefab to copy", this);
        return nullptr;
    }
    fl::SceneObject* copy = fl::Instantiate(source);
    if (!copy) return nullptr;
    copy->GetTransform()->SetParent(GetTransform(), true);
    // A new copy joins the list inactive, hence free; Spawn activates it just as it does a reused
    // one.
    copy->SetActive(false);
    Pool.push_back(copy);
    return copy;
}

void SimplePooling::DropLostCopies() {
    std::erase_if(Pool, [](const fl::Ref<fl::SceneObject>& copy) { return !copy; });
}
