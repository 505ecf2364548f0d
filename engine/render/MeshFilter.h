#pragma once
// Which mesh a scene object shows. SharedMesh() is the asset as assigned; Mesh() gives the object its
// own copy on the first call (later calls return that copy), so changing it leaves the asset alone.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace fl {

class MeshFilter : public Component {
    FL_OBJECT(MeshFilter, Component)
public:
    MeshFilter();
    ~MeshFilter() override;

    // Scene files name a mesh asset ({"asset": "models/plane.obj"}) or a built-in primitive by name
    // ("Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"), used when no mesh asset is given.
    template <class V>
    void Fields(V& v) {
        v("Mesh", m_SharedMesh);
        v("Primitive", m_Primitive);
    }
    void OnAfterLoad() override;

    fl::Mesh* SharedMesh() const { return m_SharedMesh.Get(); }
    // Assigns the mesh as it is (shared); drops an own copy.
    void SetSharedMesh(fl::Mesh* mesh);
    // The object's own copy, made from the shared mesh on the first call (an empty mesh without one).
    fl::Mesh* Mesh();
    void SetMesh(fl::Mesh* mesh) { SetSharedMesh(mesh); }
    bool HasOwnMesh() const { return m_OwnMesh != nullptr; }

private:
    Ref<fl::Mesh> m_SharedMesh;
    std::unique_ptr<fl::Mesh> m_OwnMesh;
    std::string m_Primitive;
};

}  // namespace fl
