/*
 * Stores vertices with optional per-vertex normals, coordinates and colours plus a triangle index
 * list, and builds the stock shapes. Vertices come first, because the other setters check their
 * input against the current vertex count. An accepted edit raises m_Version, while a rejected one
 * logs an error and changes nothing. Shapes are gathered in a Builder, whose Finish passes them
 * through those same setters. CreatePrimitive returns a fresh mesh, while Primitive shares cached
 * ones.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace fl {

FL_REGISTER(Mesh)

Mesh::Mesh(const Mesh& s)
    : Asset(), m_Vertices(s.m_Vertices), m_Normals(s.m_Normals), m_Uv(s.m_Uv), m_Colors(s.m_Colors),
      m_Triangles(s.m_Triangles), m_Bounds(s.m_Bounds) {
    SetName(s.Name());
}

void Mesh::OnAfterLoad() {
    // A stored mesh with a broken index list keeps its vertices and loses the triangles.
    std::vector<int> tris = std::move(m_Triangles);
    // The list is moved out first so that SetTriangles can check it and assign from separate
    // storage.
    m_Triangles.clear();
    if (!SetTriangles(tris)) m_Triangles.clear();
    // Per-vertex arrays must be empty or match the vertex count: with 4 vertices, a list of 3
    // normals is dropped whole.
    if (!m_Normals.empty() && m_Normals.size() != m_Vertices.size()) m_Normals.clear();
    if (!m_Uv.empty() && m_Uv.size() != m_Vertices.size()) m_Uv.clear();
    if (!m_Colors.empty() && m_Colors.size() != m_Vertices.size()) m_Colors.clear();
    RecalculateBounds();
    ++m_Version;
}

// Only vertices and bounds change here. Normals, coordinates, colours and triangles stay as they
// were, so set them again after changing the count.
void Mesh::SetVertices(std::span<const Vector3> v) {
    m_Vertices.assign(v.begin(), v.end());
    RecalculateBounds();
    ++m_Version;
}

// An empty span passes the check and clears the normals; SetUv and SetColors follow the same rule.
void Mesh::SetNormals(std::span<const Vector3> n) {
    if (!n.empty() && n.size() != m_Vertices.size()) {
        Log::Error("Mesh.SetNormals: " + std::to_string(n.size()) + " normals for " + std::to_string(m_Vertices.size()) +
                       " vertices",
                   this);
        return;
    }
    m_Normals.assign(n.begin(), n.end());
    ++m_Version;
}

void Mesh::SetUv(std::span<const Vector2> uv) {
    if (!uv.empty() && uv.size() != m_Vertices.size()) {
        Log::Error("Mesh.SetUv: " + std::to_string(uv.size()) + " coordinates for " +
                       std::to_string(m_Vertices.size()) + " vertices",
                   this);
        return;
    }
    m_Uv.assign(uv.begin(), uv.end());
    ++m_Version;
}

void Mesh::SetColors(std::span<const Color> c) {
    if (!c.empty() && c.size() != m_Vertices.size()) {
        Log::Error("Mesh.SetColors: " + std::to_string(c.size()) + " colours for " + std::to_string(m_Vertices.size()) +
                       " vertices",
                   this);
        return;
    }
    m_Colors.assign(c.begin(), c.end());
    ++m_Version;
}

// The checks run before the assignment, so a rejected list leaves the previous triangles in place.
// With 4 vertices the valid indices are 0 to 3, and an empty list is accepted as no triangles.
bool Mesh::SetTriangles(std::span<const int> t) {
    if (t.size() % 3 != 0) {
        Log::Error("Mesh.SetTriangles: " + std::to_string(t.size()) + " indices is not a multiple of 3", this);
        return false;
    }
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] < 0 || t[i] >= VertexCount()) {
            Log::Error("Mesh.SetTriangles: index " + std::to_string(t[i]) + " at " + std::to_string(i) +
                           " is outside the " + std::to_string(VertexCount()) + " vertices",
                       this);
            return false;
        }
    m_Triangles.assign(t.begin(), t.end());
    ++m_Version;
    return true;
}

void Mesh::Clear() {
    m_Vertices.clear();
    m_Normals.clear();
    m_Uv.clear();
    m_Colors.clear();
    m_Triangles.clear();
    m_Bounds = {};
    ++m_Version;
}

// Triangles that share a vertex index blend into one smooth normal, while corners duplicated at
// the same position are summed separately and keep a hard edge.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(m_Vertices.size());
    for (size_t i = 0; i + 2 < m_Triangles.size(); i += 3) {
        const int a = m_Triangles[i], b = m_Triangles[i + 1], c = m_Triangles[i + 2];
        // Unnormalised: its length is twice the triangle's area, which weights the mean.
        const Vector3 f = Vector3::Cross(m_Vertices[b] - m_Vertices[a], m_Vertices[c] - m_Vertices[a]);
        // Right-angled legs of 1 and 1 give a cross product of length 1, legs of 2 and 2 give 4,
        // so the larger face counts four times as much.
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vector3& v : n) v.Normalize();
    m_Normals = std::move(n);
    ++m_Version;
}

void Mesh::RecalculateBounds() {
    if (m_Vertices.empty()) {
        m_Bounds = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = m_Vertices[0], hi = lo;
    for (const Vector3& v : m_Vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    m_Bounds = fl::Bounds::FromMinMax(lo, hi);
}

// ---- primitives ----

namespace {

// Add grows v, n and uv in step, so one index addresses all three. Several shapes can be appended
// to one builder because Grid, Lathe and Disc offset their indices by the vertex count at their
// start.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;

    int Add(const Vector3& p, const Vector3& normal, Vector2 coord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(coord);
        return static_cast<int>(v.size()) - 1;
    }
    // Corners seen from the front: bottom left, top left, top right, bottom right; wound clockwise.
    void Quad(int bl, int tl, int tr, int br) { t.insert(t.end(), {bl, tl, tr, bl, tr, br}); }

    // A flat grid facing `normal`, `up` along its second axis, centred on `center`.
    void Grid(const Vector3& center, const Vector3& normal, const Vector3& up, float width, float height, int segX,
              int segY) {
        // With normal (0,0,-1) and up (0,1,0) this gives (1,0,0). Both inputs need to be
        // perpendicular and of unit length, or the grid would not measure width by height.
        const Vector3 right = Vector3::Cross(up, -normal);  // screen right for a viewer looking at the front
        const int base = static_cast<int>(v.size());
        for (int y = 0; y <= segY; ++y)
            for (int x = 0; x <= segX; ++x) {
                const float fx = float(x) / segX, fy = float(y) / segY;
                Add(center + right * ((fx - 0.5f) * width) + up * ((fy - 0.5f) * height), normal, {fx, fy});
            }
        for (int y = 0; y < segY; ++y)
            for (int x = 0; x < segX; ++x) {
                // A row holds segX + 1 vertices. With one segment each way and base 0, the corners
                // are 0, 2, 3 and 1, giving triangles 0 2 3 and 0 3 1.
                const int bl = base + y * (segX + 1) + x;
                Quad(bl, bl + segX + 1, bl + segX + 2, bl + 1);
            }
    }

    // Surface of revolution around y: profile points from bottom to top with their outward normals
    // in the (radius, y) plane.
    struct ProfilePoint {
        float radius, y, nr, ny, v;
    };
    // The first column is repeated at the full turn, so the horizontal coordinate reaches 1 there
    // instead of running back to 0 across the last strip. With 24 segments a row takes 25
    // vertices.
    void Lathe(const std::vector<ProfilePoint>& profile, int segments) {
        const int base = static_cast<int>(v.size());
        for (const ProfilePoint& p : profile)
            for (int j = 0; j <= segments; ++j) {
                const float phi = 2.0f * Mathf::PI * j / segments;
                const float c = std::cos(phi), s = std::sin(phi);
                Add({p.radius * c, p.y, p.radius * s}, Vector3(p.nr * c, p.ny, p.nr * s).Normalized(),
                    {float(j) / segments, p.v});
            }
        const int row = segments + 1;
        for (size_t i = 0; i + 1 < profile.size(); ++i)
            for (int j = 0; j < segments; ++j) {
                const int a = base + static_cast<int>(i) * row + j;
                // Increasing angle runs to the viewer's right on the outside.
                Quad(a, a + row, a + row + 1, a + 1);
            }
    }

    void Disc(float y, float radius, bool up, int segments) {
        const Vector3 normal = up ? Vector3::Up() : Vector3::Down();
        const int center = Add({0, y, 0}, normal, {0.5f, 0.5f});
        const int base = static_cast<int>(v.size());
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2.0f * Mathf::PI * j / segments;
            const float c = std::cos(phi), s = std::sin(phi);
            Add({radius * c, y, radius * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (int j = 0; j < segments; ++j) {
            // The angle grows from +x towards +z, so the two rim vertices swap with the facing;
            // this keeps the cross product used in RecalculateNormals along the disc's normal.
            if (up) t.insert(t.end(), {center, base + j + 1, base + j});
            else t.insert(t.end(), {center, base + j, base + j + 1});
        }
    }

    std::unique_ptr<Mesh> Finish(const char* name) {
        auto m = std::make_unique<Mesh>();
        m->SetName(name);
        m->SetVertices(v);
        m->SetNormals(n);
        m->SetUv(uv);
        m->SetTriangles(t);
        return m;
    }
};

// Arc steps are this divided by 2 or 4, so a multiple of 4 leaves no remainder.
constexpr int kSegments = 24;

std::unique_ptr<Mesh> BuildCube() {
    Builder b;
    const Vector3 faces[6][2] = {
        {Vector3::Right(), Vector3::Up()},    {Vector3::Left(), Vector3::Up()},
        {Vector3::Up(), Vector3::Forward()},  {Vector3::Down(), Vector3::Back()},
        {Vector3::Forward(), Vector3::Up()},  {Vector3::Back(), Vector3::Up()},
    };
    // Each face gets its own 4 vertices, 24 in all, so normals are not shared across edges.
    for (const auto& f : faces) b.Grid(f[0] * 0.5f, f[0], f[1], 1, 1, 1, 1);
    return b.Finish("Cube");
}

// Half circle of radius r centred at height cy, from angle a0 to a1 (radians from straight down).
void Arc(std::vector<Builder::ProfilePoint>& out, float r, float cy, float a0, float a1, int steps, float v0, float v1) {
    for (int i = 0; i <= steps; ++i) {
        // Angle 0 gives the bottom point (0, cy - r), a quarter turn (r, cy) and a half turn the
        // top (0, cy + r). The same sine and negated cosine form the unit outward normal.
        const float a = a0 + (a1 - a0) * i / steps;
        const float s = std::sin(a), c = -std::cos(a);
        out.push_back({r * s, cy + r * c, s, c, v0 + (v1 - v0) * i / steps});
    }
}

std::unique_ptr<Mesh> BuildSphere() {
    Builder b;
    std::vector<Builder::ProfilePoint> profile;
    Arc(profile, 0.5f, 0.0f, 0.0f, Mathf::PI, kSegments / 2, 0.0f, 1.0f);
    b.Lathe(profile, kSegments);
    return b.Finish("Sphere");
}

std::unique_ptr<Mesh> BuildCapsule() {
    // Two units tall, radius 0.5: hemispheres joined by a one-unit body.
    Builder b;
    std::vector<Builder::ProfilePoint> profile;
    Arc(profile, 0.5f, -0.5f, 0.0f, Mathf::PI * 0.5f, kSegments / 4, 0.0f, 0.25f);
    // The body needs no points of its own: Lathe joins the lower arc's last ring at y -0.5 to this
    // arc's first at y 0.5, with the vertical coordinate running from 0.25 to 0.75 between them.
    Arc(profile, 0.5f, 0.5f, Mathf::PI * 0.5f, Mathf::PI, kSegments / 4, 0.75f, 1.0f);
    b.Lathe(profile, kSegments);
    return b.Finish("Capsule");
}

std::unique_ptr<Mesh> BuildCylinder() {
    // Two units tall, radius 0.5; the caps have their own vertices so their edges stay sharp.
    Builder b;
    b.Lathe({{0.5f, -1.0f, 1, 0, 0.0f}, {0.5f, 1.0f, 1, 0, 1.0f}}, kSegments);
    b.Disc(1.0f, 0.5f, true, kSegments);
    b.Disc(-1.0f, 0.5f, false, kSegments);
    return b.Finish("Cylinder");
}

std::unique_ptr<Mesh> BuildPlane() {
    Builder b;
    // Ten segments a side give one-unit cells, 121 vertices and 200 triangles.
    b.Grid(Vector3::Zero(), Vector3::Up(), Vector3::Forward(), 10, 10, 10, 10);
    return b.Finish("Plane");
}

std::unique_ptr<Mesh> BuildQuad() {
    Builder b;
    b.Grid(Vector3::Zero(), Vector3::Back(), Vector3::Up(), 1, 1, 1, 1);
    return b.Finish("Quad");
}

}  // namespace

// The caller owns the new mesh and may edit it freely. A value outside the cases logs an error and
// yields a cube, so the result is not null.
std::unique_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube: return BuildCube();
        case PrimitiveType::Sphere: return BuildSphere();
        case PrimitiveType::Capsule: return BuildCapsule();
        case PrimitiveType::Cylinder: return BuildCylinder();
        case PrimitiveType::Plane: return BuildPlane();
        case PrimitiveType::Quad: return BuildQuad();
    }
    Log::Error("Mesh.CreatePrimitive: unknown primitive " + std::to_string(static_cast<int>(type)));
    return BuildCube();
}

Mesh* Mesh::Primitive(PrimitiveType type) {
    // Built once and never freed, so they outlive every scene that shows them.
    static Mesh* cache[6] = {};
    const int i = static_cast<int>(type);
    if (i < 0 || i >= 6) {
        Log::Error("Mesh.Primitive: unknown primitive " + std::to_string(i));
        return Primitive(PrimitiveType::Cube);
    }
    // Built on first request, then the same pointer is returned each time, so an edit through it
    // shows for everyone using that shape.
    if (!cache[i]) cache[i] = CreatePrimitive(type).release();
    return cache[i];
}

Mesh* Mesh::Cube() { return Primitive(PrimitiveType::Cube); }
Mesh* Mesh::Sphere() { return Primitive(PrimitiveType::Sphere); }
Mesh* Mesh::Capsule() { return Primitive(PrimitiveType::Capsule); }
Mesh* Mesh::Cylinder() { return Primitive(PrimitiveType::Cylinder); }
Mesh* Mesh::Plane() { return Primitive(PrimitiveType::Plane); }
Mesh* Mesh::Quad() { return Primitive(PrimitiveType::Quad); }

}  // namespace fl
