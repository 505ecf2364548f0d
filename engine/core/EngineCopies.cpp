// Copies: template copies (a store and a load of a whole tree) and single component copies.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace fl {

// Duplicates whole object trees and single components. A tree copy checks its template, clones
// objects depth first while collecting source-to-copy pairs, redirects references through those
// pairs, then gives the root a scene and a pose before activating it. CloneTree hands each new
// object to m_Objects before it goes into the children, so the pairs list parents first. Component
// fields go through CopyFields, and CopyOf returns a raw pointer that its caller must take
// ownership of.
SceneObject* Engine::CloneTree(const SceneObject* src, std::vector<std::pair<const Object*, Object*>>& map) {
    auto o = std::unique_ptr<SceneObject>(new SceneObject());
    SceneObject* dst = o.get();
    dst->SetName(src->Name());
    dst->m_Tag = src->m_Tag;
    dst->m_Layer = src->m_Layer;
    dst->m_ActiveSelf = src->m_ActiveSelf;
    map.emplace_back(src, dst);
    map.emplace_back(src->GetTransform(), dst->GetTransform());
    CopyFields(*src->GetTransform(), *dst->GetTransform());
    for (auto& c : src->m_Components) {
        if (c.get() == src->GetTransform() || c->IsDestroyed()) continue;
        Component* copy = CopyOf(*c);
        if (!copy) {
            // No pair is recorded for a type left out, so references to it inside the copy keep
            // pointing at the source's component.
            Log::Error(std::string("Instantiate: component type '") + c->TypeName() + "' is not registered; left out",
                       src);
            continue;
        }
        copy->m_Owner = dst;
        dst->m_Components.emplace_back(copy);
        map.emplace_back(c.get(), copy);
    }
    // Children are registered by the caller together with the root.
    m_Objects.push_back(std::move(o));
    for (Transform* child : src->GetTransform()->Children()) {
        SceneObject* cc = CloneTree(child->GetSceneObject(), map);
        dst->GetTransform()->AttachChild(cc->GetTransform(), dst->GetTransform()->ChildCount());
    }
    return dst;
}

SceneObject* Engine::Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    Object* made = InstantiateComponentTree(original ? original->GetTransform() : nullptr, parent, worldPositionStays,
                                            nullptr, nullptr);
    return made ? static_cast<Transform*>(made)->GetSceneObject() : nullptr;
}

SceneObject* Engine::Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent) {
    // A given pose wins over worldStays, so the false here has no effect.
    Object* made =
        InstantiateComponentTree(original ? original->GetTransform() : nullptr, parent, false, &position, &rotation);
    return made ? static_cast<Transform*>(made)->GetSceneObject() : nullptr;
}

SceneObject* Engine::InstantiateForLoading(const SceneObject* original, Transform* parent) {
    Object* made = InstantiateComponentTree(original ? original->GetTransform() : nullptr, parent, false, nullptr,
                                            nullptr, false);
    return made ? static_cast<Transform*>(made)->GetSceneObject() : nullptr;
}

Object* Engine::InstantiateComponentTree(const Component* c, Transform* parent, bool worldStays, const Vector3* pos,
                                         const Quaternion* rot, bool afterLoad) {
    if (!IsLive(c) || !c->m_Owner) {
        Log::Error("Instantiate: the template is none or destroyed");
        return nullptr;
    }
    if (parent && !IsLive(parent)) {
        Log::Error("Instantiate: the parent is destroyed");
        return nullptr;
    }
    const SceneObject* src = c->m_Owner;
    const Transform* srcT = src->GetTransform();
    // Taken in world space, so a source nested under a parent can be copied without one and still
    // stand in the same place.
    const Vector3 srcPos = srcT->Position();
    const Quaternion srcRot = srcT->Rotation();
    std::vector<std::pair<const Object*, Object*>> pairs;
    SceneObject* root = CloneTree(src, pairs);
    std::unordered_map<const Object*, Object*> map(pairs.begin(), pairs.end());
    // Remapping waits for the full tree because a component may refer to an object cloned later.
    // If A refers to its child B and to an outside C, the copy of A refers to the copy of B and
    // still to C.
    for (auto& [from, to] : pairs)
        if (dynamic_cast<Component*>(to)) RemapReferences(*to, map);
    // A copy is a store and a load: caches built from stored fields are rebuilt before anything wakes.
    if (afterLoad)
        for (auto& [from, to] : pairs)
            if (dynamic_cast<Component*>(to)) to->OnAfterLoad();

    Scene* scene = parent ? parent->GetSceneObject()->m_Scene : (m_ActiveScene ? m_ActiveScene : CreateScene("Untitled"));
    SetTreeScene(root, scene);
    Transform* rt = root->GetTransform();
    if (parent) {
        // Attached first, since the world setters below depend on the parent. With neither a pose
        // nor worldStays the copied local values stand: local x 1 under an unrotated, unscaled
        // parent at x 5 ends at world x 6.
        parent->AttachChild(rt, parent->ChildCount());
        if (pos) {
            rt->SetPosition(*pos);
            rt->SetRotation(*rot);
        } else if (worldStays) {
            rt->SetPosition(srcPos);
            rt->SetRotation(srcRot);
        }
    } else {
        scene->m_Roots.push_back(root);
        rt->SetLocalPosition(pos ? *pos : srcPos);
        rt->SetLocalRotation(pos ? *rot : srcRot);
    }
    ActivateTree(root);
    // The index operator yields null for a component that was left out of the copy.
    Object* result = map[c];
    return IsLive(result) || (result && !result->IsDestroyed()) ? result : nullptr;
}

Component* Engine::CopyComponent(const Component* source, SceneObject* target) {
    if (!IsLive(source) || !IsLive(target)) {
        Log::Error("CopyComponent: the source or the target is none or destroyed");
        return nullptr;
    }
    if (auto* t = dynamic_cast<const Transform*>(source)) {
        CopyFields(*t, *target->GetTransform());
        return target->GetTransform();
    }
    // Unlike in a tree copy, references are not remapped: the new component points at the same
    // objects as the source.
    Component* copy = CopyOf(*source);
    if (!copy) {
        Log::Error(std::string("CopyComponent: type '") + source->TypeName() + "' is not registered");
        return nullptr;
    }
    copy->OnAfterLoad();
    target->AttachComponent(std::unique_ptr<Component>(copy));
    return copy;
}

Component* Engine::CopyOf(const Component& source) {
    std::unique_ptr<Object> made = source.CreateSameType();
    auto* copy = dynamic_cast<Component*>(made.get());
    if (!copy) return nullptr;
    // Released only after the cast succeeded, so an object of another kind is still freed by the
    // unique_ptr.
    made.release();
    CopyFields(source, *copy);
    if (auto* sb = dynamic_cast<const Behaviour*>(&source)) static_cast<Behaviour*>(copy)->m_Enabled = sb->m_Enabled;
    return copy;
}

}  // namespace fl
