#include "engine/render/MeshFilter.h"

#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(MeshFilter)

MeshFilter::MeshFilter() = default;
MeshFilter::~MeshFilter() = default;

void MeshFilter::SetSharedMesh(fl::Mesh* mesh) {
    if (m_OwnMesh && mesh == m_OwnMesh.get()) return;
    m_SharedMesh = mesh;
    m_OwnMesh.reset();
}

fl::Mesh* MeshFilter::Mesh() {
    if (m_OwnMesh) return m_OwnMesh.get();
    if (fl::Mesh* shared = m_SharedMesh.Get()) {
        m_OwnMesh = std::make_unique<fl::Mesh>(*shared);
        m_OwnMesh->SetName(shared->Name() + " (Instance)");
    } else {
        m_OwnMesh = std::make_unique<fl::Mesh>();
        m_OwnMesh->SetName("Mesh (Instance)");
    }
    m_SharedMesh = m_OwnMesh.get();
    return m_OwnMesh.get();
}

}  // namespace fl
