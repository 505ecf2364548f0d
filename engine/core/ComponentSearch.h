/*
 * Component's searches forward to the owning object and find nothing without one. SceneObject's
 * searches start with the object itself, then go down through its children depth first or up
 * through its parents. The downward ones skip inactive objects unless told otherwise; the upward
 * one does not look at active state.
 */
#pragma once
// The component searches that walk from a component to its object and through the object tree.
// They need Component, SceneObject and Transform complete, so they live here, after all three.
#include <vector>

#include "engine/core/Transform.h"

namespace fl {
template <class T>
T* Component::GetComponent() const {
    return m_Owner ? m_Owner->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_Owner ? m_Owner->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return m_Owner ? m_Owner->GetComponentInParent<T>() : nullptr;
}
template <class T>
void Component::GetComponents(std::vector<T*>& out) const {
    if (m_Owner) m_Owner->GetComponents<T>(out);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_Owner ? m_Owner->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
}  // namespace fl

namespace fl {
template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search of its whole branch, not just of itself.
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : m_Transform->Children())
        if (auto* t = child->GetSceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    // An explicit stack replaces recursion, and one result vector serves the whole walk.
    std::vector<const SceneObject*> stack{this};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        // Skipped before its children are pushed, so nothing below an inactive object is visited.
        if (!includeInactive && !o->ActiveInHierarchy()) continue;
        o->GetComponents(out);
        auto& ch = o->m_Transform->Children();
        // Pushed in reverse so the first child is popped first: for children A and B, all of A's
        // branch is listed before B, the same order GetComponentInChildren searches in.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->GetSceneObject());
    }
    return out;
}
template <class T>
T* SceneObject::GetComponentInParent() const {
    // The walk begins at the object's own transform, so a match on the object itself wins over one
    // on a parent.
    for (Transform* t = m_Transform; t; t = t->Parent())
        if (auto* c = t->GetSceneObject()->GetComponent<T>()) return c;
    return nullptr;
}
}  // namespace fl
