#pragma once
// Base of everything that draws in the world: mesh, line, sprite renderers and particle systems.
// A renderer holds a shared material; Material() gives it its own copy on first use, so changing it
// leaves other renderers that share the asset alone. The drawing module's frustum test sets
// IsVisible() every frame and tells the object's behaviours when that changes.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"

namespace fl {

class Renderer : public Behaviour {
    FL_ABSTRACT(Renderer, Behaviour)
public:
    Renderer();
    ~Renderer() override;

    template <class V>
    void Fields(V& v) {
        v("Material", m_SharedMaterial);
        v("SortingOrder", m_SortingOrder);
    }

    // The material as assigned (possibly shared with other renderers). May be none.
    fl::Material* SharedMaterial() const { return m_SharedMaterial.Get(); }
    // Assigns a shared material; drops this renderer's own copy.
    void SetSharedMaterial(fl::Material* material);
    // This renderer's own material: a copy of the shared one made on the first call (a fresh
    // material with DefaultShaderName() when none is assigned). Later calls return the same copy.
    fl::Material* Material();
    // Same as SetSharedMaterial: an assigned material is used as it is, not copied.
    void SetMaterial(fl::Material* material) { SetSharedMaterial(material); }
    // Whether Material() has made this renderer's own copy.
    bool HasOwnMaterial() const { return m_OwnMaterial != nullptr; }
    // The material to draw with: own copy, else shared, else nullptr.
    fl::Material* DrawMaterial() const { return m_SharedMaterial.Get(); }

    // Axis-aligned box in world space around what this renderer draws.
    virtual fl::Bounds Bounds() const = 0;
    // Inside the view of some enabled camera at the last frustum test.
    bool IsVisible() const { return m_Visible; }
    // Whether there is anything to draw (a line of fewer than two points, a mesh renderer without mesh
    // or a sprite renderer without sprite have nothing, and count as not visible).
    virtual bool HasContent() const { return true; }

    // Order among transparent renderers of the same queue (higher draws later, on top).
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // Shader for the material Material() makes when none is assigned.
    virtual const char* DefaultShaderName() const { return "Standard"; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class RenderSystem;
    Ref<fl::Material> m_SharedMaterial;  // points at m_OwnMaterial once the own copy exists
    std::unique_ptr<fl::Material> m_OwnMaterial;
    int m_SortingOrder = 0;
    bool m_Visible = false;
    int m_SystemIndex = -1;  // slot in RenderSystem's list while enabled
};

}  // namespace fl
