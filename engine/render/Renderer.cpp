/*
 * Links a renderer's enable and disable steps to RenderSystem and manages its material, which is
 * either shared or a private copy made on demand. The private copy is owned here and lasts until
 * another material is assigned.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace fl {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(fl::Material* material) {
    // Assigning the renderer's own copy back must stop here, as the reset below would destroy that
    // very material.
    if (m_OwnMaterial && material == m_OwnMaterial.get()) return;
    m_SharedMaterial = material;
    m_OwnMaterial.reset();
}

fl::Material* Renderer::Material() {
    if (m_OwnMaterial) return m_OwnMaterial.get();
    if (fl::Material* shared = m_SharedMaterial.Get()) {
        m_OwnMaterial = std::make_unique<fl::Material>(*shared);
        m_OwnMaterial->SetName(shared->Name() + " (Instance)");
    } else {
        m_OwnMaterial = std::make_unique<fl::Material>(Shader::Find(DefaultShaderName()));
        m_OwnMaterial->SetName("Default (Instance)");
    }
    // DrawMaterial reads only this reference, so it must follow the copy.
    m_SharedMaterial = m_OwnMaterial.get();
    return m_OwnMaterial.get();
}

void Renderer::OnEnabled() { RenderSystem::Get().Add(this); }

void Renderer::OnDisabled() { RenderSystem::Get().Remove(this); }

}  // namespace fl
