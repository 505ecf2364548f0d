/*
 * Builds scene objects and lets the engine react when their components or active state change. The
 * constructor puts the Transform first in the component list, so it is there before anything else
 * is attached. Adding by type name ends in AttachComponent, which sets the owner and stores the
 * component before the engine hears of it.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/ComponentChanges.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TransformChanges.h"
#include "engine/core/TypeRegistry.h"

namespace fl {

SceneObject::SceneObject() {
    auto t = std::make_unique<Transform>();
    t->m_Owner = this;
    m_Transform = t.get();
    m_Components.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, Scene* scene) {
    return Engine::Get().CreateObject(std::move(name), scene);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("SetLayer: layer " + std::to_string(layer) + " is outside 0..31", this);
        return;
    }
    if (layer == m_Layer) return;
    m_Layer = layer;
    if (m_Transform) transform_changes::Touch(*m_Transform);  // colliders filter by layer
}

bool SceneObject::ActiveInHierarchy() const {
    // Starts with this object's own flag, then climbs; one inactive ancestor gives false. Nothing
    // is cached, so the cost grows with depth.
    for (const Transform* t = m_Transform; t; t = t->Parent())
        if (!t->GetSceneObject()->m_ActiveSelf) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (IsDestroyed()) {
        Log::Error("SetActive on a destroyed object");
        return;
    }
    if (m_ActiveSelf == active) return;
    // Must be read before the flag changes. Under an inactive parent it is false, and the
    // effective state stays false whichever way the flag flips.
    const bool was = ActiveInHierarchy();
    m_ActiveSelf = active;
    Engine::Get().OnActiveChanged(this, was);
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_Owner = this;
    m_Components.push_back(std::move(c));
    component_changes::NoteAttached();
    if (IsDestroyed()) return;
    Engine::Get().OnComponentAdded(raw);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    if (IsDestroyed()) {
        Log::Error("AddComponent on a destroyed object");
        return nullptr;
    }
    const auto* entry = TypeRegistry::Get().Find(typeName);
    if (!entry || !entry->isComponent) {
        Log::Error("AddComponent: '" + std::string(typeName) + "' is not a registered component type", this);
        return nullptr;
    }
    if (typeName == "Transform") {
        Log::Error("AddComponent: an object has exactly one Transform", this);
        return nullptr;
    }
    std::unique_ptr<Object> made = entry->factory();
    // The isComponent check above is what makes this downcast valid; ownership passes to the
    // unique_ptr on the next line.
    auto* c = static_cast<Component*>(made.release());
    AttachComponent(std::unique_ptr<Component>(c));
    return c;
}

// The null test keeps an object without a scene from matching a null persistent scene.
bool SceneObject::SurvivesSceneLoads() const { return m_Scene && m_Scene == Engine::Get().PersistentScene(); }

}  // namespace fl
