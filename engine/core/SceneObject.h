#pragma once
// A named object in a scene: tag, layer, active flag, one Transform and further components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace fl {

class Component;
class Transform;
class Scene;

class SceneObject final : public Object {
public:
    const char* TypeName() const override { return "SceneObject"; }
    ~SceneObject() override;

    // A new empty object at the root of the active scene (or of `scene`).
    static SceneObject* Create(std::string name = "New Object", Scene* scene = nullptr);

    Transform* GetTransform() const { return m_Transform; }
    Scene* GetScene() const { return m_Scene; }

    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const;
    // Activating wakes and enables what is now active; deactivating disables it and stops its routines.
    void SetActive(bool active);

    // Adds a component; on an active object it wakes (and is enabled) before this returns.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // By registered type name; none (with an error) when the name is unknown or not a component.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth-first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }
    bool SurvivesSceneLoads() const;

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    SceneObject();
    void AttachComponent(std::unique_ptr<Component> c);

    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    Transform* m_Transform = nullptr;
    Scene* m_Scene = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
};

}  // namespace fl
