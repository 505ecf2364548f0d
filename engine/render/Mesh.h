#pragma once
// Triangle geometry: positions, normals, texture coordinates, optional vertex colours and an index
// list (three per triangle). Front faces wind clockwise as seen from the side they face (so
// Cross(b - a, c - a) points out of the front in this left-handed world). The GL backend uploads
// the mesh when Version() differs from what its GpuSlot holds.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/GpuSlot.h"

namespace fl {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh : public Asset {
    FL_OBJECT(Mesh, Asset)
public:
    Mesh() = default;
    // An independent copy of every array (name kept).
    explicit Mesh(const Mesh& source);

    template <class V>
    void Fields(V& v) {
        v("Vertices", m_Vertices);
        v("Normals", m_Normals);
        v("Uv", m_Uv);
        v("Colors", m_Colors);
        v("Triangles", m_Triangles);
    }
    void OnAfterLoad() override;

    const std::vector<Vector3>& Vertices() const { return m_Vertices; }
    void SetVertices(std::span<const Vector3> v);
    const std::vector<Vector3>& Normals() const { return m_Normals; }
    // Empty, or one per vertex.
    void SetNormals(std::span<const Vector3> n);
    const std::vector<Vector2>& Uv() const { return m_Uv; }
    void SetUv(std::span<const Vector2> uv);
    const std::vector<Color>& Colors() const { return m_Colors; }
    void SetColors(std::span<const Color> c);
    const std::vector<int>& Triangles() const { return m_Triangles; }
    // Three indices per triangle, each naming an existing vertex; a bad list is refused with an error.
    bool SetTriangles(std::span<const int> t);
    int VertexCount() const { return static_cast<int>(m_Vertices.size()); }
    int TriangleCount() const { return static_cast<int>(m_Triangles.size() / 3); }
    void Clear();

    // Smooth normals: each vertex gets the area-weighted mean of its triangles' normals.
    void RecalculateNormals();
    // Box around the vertices (recomputed automatically when the vertices change).
    void RecalculateBounds();
    const fl::Bounds& Bounds() const { return m_Bounds; }

    // Marks the mesh changed so the backend uploads it again (the setters do this themselves).
    void MarkChanged() { ++m_Version; }
    uint32_t Version() const { return m_Version; }
    GpuSlot& Gpu() const { return m_Gpu; }

    // Shared built-in primitives (unit size, centred on the origin; Plane is 10 x 10 on the ground,
    // Quad 1 x 1 facing -z). Never modify them: MeshFilter::Mesh() gives an object its own copy.
    static Mesh* Cube();
    static Mesh* Sphere();
    static Mesh* Capsule();
    static Mesh* Cylinder();
    static Mesh* Plane();
    static Mesh* Quad();
    static Mesh* Primitive(PrimitiveType type);
    // A new mesh of the primitive, owned by the caller.
    static std::unique_ptr<Mesh> CreatePrimitive(PrimitiveType type);

    // Wavefront OBJ (v, vn, vt, f; polygons are split into triangles). The file's right-handed
    // coordinates are mirrored on x into this left-handed world. A malformed line gives an error
    // "<source>:<line>: <what>" and no mesh at all. The error is logged, or only stored in `error`
    // when one is given (for callers that report it themselves).
    static std::unique_ptr<Mesh> ParseObj(std::string_view text, const std::string& source, std::string* error = nullptr);
    static std::unique_ptr<Mesh> LoadObj(const std::string& path, std::string* error = nullptr);

private:
    std::vector<Vector3> m_Vertices;
    std::vector<Vector3> m_Normals;
    std::vector<Vector2> m_Uv;
    std::vector<Color> m_Colors;
    std::vector<int> m_Triangles;
    fl::Bounds m_Bounds;
    uint32_t m_Version = 1;
    mutable GpuSlot m_Gpu;
};

}  // namespace fl
