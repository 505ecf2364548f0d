#pragma once
// Replaces a set of scene objects by copies of one template object, keeping their placement. Meant for
// setting scenes up: triggered by name (a set-up tool or a wired control) through SwitchObjects, and the
// old objects go at once.
#include <vector>

#include "engine/core/Component.h"

class ChangeGroundPrefab : public fl::Behaviour {
    FL_OBJECT(ChangeGroundPrefab, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_NewObject", m_NewObject);
        v("m_OldObjects", m_OldObjects);
    }
    template <class M>
    static void Methods(M& m) {
        m("SwitchObjects", &ChangeGroundPrefab::SwitchObjects);
    }

    void SwitchObjects();

    // Editor data, open to set-up code.
    void SetNewObject(fl::SceneObject* o) { m_NewObject = o; }
    void SetOldObjects(std::vector<fl::Ref<fl::SceneObject>> objects) { m_OldObjects = std::move(objects); }

private:
    fl::Ref<fl::SceneObject> m_NewObject;
    std::vector<fl::Ref<fl::SceneObject>> m_OldObjects;
};
