#pragma once
// Copies of one template under this object, reused by activation: an inactive copy is free.
#include <vector>

#include "engine/core/Component.h"

class SimplePooling : public fl::Behaviour {
    FL_OBJECT(SimplePooling, fl::Behaviour)
public:
    // Copies kept ready while the component is enabled.
    static constexpr int kPreparedCopies = 100;

    template <class V>
    void Fields(V& v) {
        v("prefab", prefab);
        v("Pool", Pool);
    }

    // Makes `size` more copies.
    void PoolInstaller(int size);
    // The first inactive copy in creation order, activated; a new copy when every one is active.
    // None only when the template cannot be copied.
    fl::SceneObject* Spawn();
    // Deactivates `obj` if it is one of the copies; otherwise warns and leaves it alone.
    void BackToPool(fl::SceneObject* obj);

    void OnEnabled() override;

    fl::Ref<fl::SceneObject> prefab;
    std::vector<fl::Ref<fl::SceneObject>> Pool;

private:
    fl::SceneObject* InstantiateObject();
    void DropLostCopies();
};
