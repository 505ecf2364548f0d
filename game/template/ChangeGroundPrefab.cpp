/*
 * Swaps each listed object for a copy of m_NewObject placed under this component's object. Each
 * entry is handled on its own, so one that is empty, protected or can't be copied doesn't stop the
 * rest.
 */
#include "game/template/ChangeGroundPrefab.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"

FL_REGISTER(ChangeGroundPrefab)

void ChangeGroundPrefab::SwitchObjects() {
    const fl::SceneObject* original = m_NewObject.Get();
    if (!original) {
        // Without a replacement nothing is destroyed.
        fl::Log::Error("ChangeGroundPrefab '" + GetSceneObject()->Name() + "' has no m_NewObject; nothing replaced", this);
        return;
    }
    fl::Transform* self = GetTransform();
    for (fl::Ref<fl::SceneObject>& entry : m_OldObjects) {
        fl::SceneObject* old = entry.Get();
        // Destroyed objects read as none, so an object listed twice is replaced once, and a second
        // run skips those already replaced.
        if (!old) continue;
        fl::Transform* oldTransform = old->GetTransform();
        // Destroying this object, one above it or the template would take the replacements with it.
        if (self->IsChildOf(oldTransform) || original->GetTransform()->IsChildOf(oldTransform)) {
            fl::Log::Error("ChangeGroundPrefab '" + GetSceneObject()->Name() + "': '" + old->Name() +
                               "' holds this component or the template and is not replaced", this);
            continue;
        }
        fl::SceneObject* copy = fl::Instantiate(original, self);
        // The old object is destroyed only after its copy exists, so a failed copy leaves it in
        // place.
        if (!copy) continue;
        fl::Transform* t = copy->GetTransform();
        t->SetPosition(oldTransform->Position());
        t->SetLocalScale(oldTransform->LocalScale());
        t->SetRotation(oldTransform->Rotation());
        // This must come last, because the placement above is read from the old object's
        // transform.
        fl::DestroyImmediate(old);
    }
}
