/*
 * Settles which mesh an object shows. A primitive name from the scene file, an assigned mesh and
 * the object's own copy are all reached through m_SharedMesh, so code that reads SharedMesh()
 * needs no special case. m_OwnMesh only keeps the copy alive.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(MeshFilter)

MeshFilter::MeshFilter() = default;
MeshFilter::~MeshFilter() = default;

void MeshFilter::OnAfterLoad() {
    if (m_Primitive.empty() || m_SharedMesh) return;
    static const struct {
        const char* name;
        PrimitiveType type;
    } kNames[] = {{"Cube", PrimitiveType::Cube},         {"Sphere", PrimitiveType::Sphere},
                  {"Capsule", PrimitiveType::Capsule},   {"Cylinder", PrimitiveType::Cylinder},
                  {"Plane", PrimitiveType::Plane},       {"Quad", PrimitiveType::Quad}};
    for (const auto& n : kNames)
        if (m_Primitive == n.name) {
            m_SharedMesh = fl::Mesh::Primitive(n.type);
            return;
        }
    Log::Error("MeshFilter.Primitive: \"" + m_Primitive +
                   "\" is not one of Cube, Sphere, Capsule, Cylinder, Plane, Quad; the object shows no mesh",
               this);
}

void MeshFilter::SetSharedMesh(fl::Mesh* mesh) {
    // Handing back the own copy must change nothing: the reset below would destroy the very mesh
    // just assigned.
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
    // From here SharedMesh() returns the copy too, so later edits to it show on this object.
    m_SharedMesh = m_OwnMesh.get();
    return m_OwnMesh.get();
}

}  // namespace fl
