/*
 * Looks the mesh up through the object's MeshFilter on each call and stores nothing, so a replaced
 * or copied mesh counts at once for drawing, bounds and content checks.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(MeshRenderer)

fl::Mesh* MeshRenderer::DrawMesh() const {
    const MeshFilter* f = GetComponent<MeshFilter>();
    return f ? f->SharedMesh() : nullptr;
}

bool MeshRenderer::HasContent() const {
    const fl::Mesh* m = DrawMesh();
    return m && m->TriangleCount() > 0;
}

fl::Bounds MeshRenderer::Bounds() const {
    const Transform* t = GetTransform();
    const fl::Mesh* m = DrawMesh();
    // Without a mesh the box has no size and sits at the object, or at the origin without a
    // transform.
    if (!m || !t) return fl::Bounds{t ? t->Position() : Vector3::Zero(), Vector3::Zero()};
    // The local box carried into world space: centre moved, extents through the absolute matrix.
    const Matrix4x4 w = t->LocalToWorldMatrix();
    const fl::Bounds& local = m->Bounds();
    const Vector3 c = w.MultiplyPoint3x4(local.center);
    Vector3 e;
    // Absolute values keep the extents positive: after a quarter turn about z, row 0 is (0, -1, 0)
    // and extents (1, 2, 3) give e.x = 2.
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(w(row, 0)) * local.extents.x + std::fabs(w(row, 1)) * local.extents.y +
                 std::fabs(w(row, 2)) * local.extents.z;
    return fl::Bounds{c, e};
}

SceneObject* CreatePrimitiveObject(PrimitiveType type, std::string name) {
    // Indexed by the enum value, so the order must match PrimitiveType.
    static const char* names[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
    if (name.empty()) name = names[static_cast<int>(type) % 6];
    SceneObject* o = Engine::Get().CreateObject(name);
    o->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Primitive(type));
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create(Shader::Find("Standard")));
    return o;
}

}  // namespace fl
