/*
 * Pins down the geometry rules of meshes: primitive sizes, outward faces, matching normals, and
 * how OBJ text and scene JSON turn into a Mesh. The geometric tests share one helper, which takes
 * a point behind the surface and requires each triangle that has an area to face away from it. The
 * parsing tests feed short texts to Mesh::ParseObj and compare the mesh or the reported error with
 * values worked out by hand. The last test goes through AssetDatabase, whose root is a static
 * setting, so it points the root at a temporary folder and sets it to the source assets at the
 * end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Fields.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace fl {
namespace {

using MeshTest = test::EngineTest;

// Every triangle must face away from the inside (front faces wind clockwise, so the cross
// product of the edges points out of the front) and every index must name a vertex.
void ExpectClosedOutwardFacing(const Mesh& m, const Vector3& inside) {
    const auto& v = m.Vertices();
    const auto& t = m.Triangles();
    ASSERT_EQ(t.size() % 3, 0u);
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        if (n.SqrMagnitude() < 1e-12f) continue;  // poles of round shapes
        const Vector3 centroid = (a + b + c) / 3.0f;
        // Only the sign counts, so the normal stays unnormalised. On a unit cube's +x face the
        // normal is (1, 0, 0) and the centroid has x 0.5, which gives 0.5 from an inside point at
        // zero; two swapped corners would give -0.5.
        ASSERT_GT(Vector3::Dot(n, centroid - inside), 0) << m.Name() << " triangle " << i / 3;
    }
}

TEST_F(MeshTest, PrimitivesHaveTheirSizeMatchingNormalsAndOutwardFaces) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
        bool closed;
    };
    const Case cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}, true},      {PrimitiveType::Sphere, {1, 1, 1}, true},
        {PrimitiveType::Capsule, {1, 2, 1}, true},   {PrimitiveType::Cylinder, {1, 2, 1}, true},
        {PrimitiveType::Plane, {10, 0, 10}, false},  {PrimitiveType::Quad, {1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        const Mesh* m = Mesh::Primitive(c.type);
        SCOPED_TRACE(m->Name());
        EXPECT_GT(m->TriangleCount(), 0);
        EXPECT_EQ(m->Normals().size(), m->Vertices().size());
        EXPECT_EQ(m->Uv().size(), m->Vertices().size());
        EXPECT_NEAR(m->Bounds().Size().x, c.size.x, 1e-3f);
        EXPECT_NEAR(m->Bounds().Size().y, c.size.y, 1e-3f);
        EXPECT_NEAR(m->Bounds().Size().z, c.size.z, 1e-3f);
        if (c.closed) {
            ExpectClosedOutwardFacing(*m, Vector3::Zero());
        } else {
            // Flat shapes face their normal: the plane up, the quad towards -z.
            const Vector3 facing = c.type == PrimitiveType::Plane ? Vector3::Up() : Vector3::Back();
            // A flat shape has no inside, so a point one unit behind its face stands in for it.
            // For a plane at y = 0 that is (0, -1, 0): the vector to a centroid then has y = 1,
            // and its product with an upward normal is positive.
            ExpectClosedOutwardFacing(*m, -facing);
        }
        // Stored normals agree with the faces.
        const auto& t = m->Triangles();
        const auto& v = m->Vertices();
        for (size_t i = 0; i < t.size(); i += 3) {
            const Vector3 f = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            if (f.SqrMagnitude() < 1e-12f) continue;
            // Greater than zero rather than equal direction, because the smooth normals of round
            // shapes lean away from the flat face. The first corner stands for the whole triangle.
            EXPECT_GT(Vector3::Dot(f, m->Normals()[t[i]]), 0);
        }
    }
}

TEST_F(MeshTest, RecalculateNormalsAndBadTriangleLists) {
    auto m = Mesh::CreatePrimitive(PrimitiveType::Cube);
    // Taken by value, so the comparison below is against the list as it was before the
    // recalculation.
    const std::vector<Vector3> before = m->Normals();
    m->RecalculateNormals();
    ASSERT_EQ(m->Normals().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(m->Normals()[i], before[i]);

    LogCapture log;
    // One list is not a multiple of three, the other has an index beyond the cube's vertices. Each
    // is refused as a whole with one logged error, and the old triangles stay in place.
    const std::vector<int> notThree{0, 1};
    const std::vector<int> outside{0, 1, 99};
    const auto kept = m->Triangles();
    EXPECT_FALSE(m->SetTriangles(notThree));
    EXPECT_FALSE(m->SetTriangles(outside));
    EXPECT_EQ(m->Triangles(), kept);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}

TEST_F(MeshTest, MeshFilterGivesAnOwnCopyOnRequest) {
    SceneObject* o = Make("Flipped");
    auto* filter = o->AddComponent<MeshFilter>();
    filter->SetSharedMesh(Mesh::Cube());
    // The first call to Mesh() makes the copy and puts it in the filter's shared slot. Later calls
    // return that same copy, so pointers taken from it stay comparable.
    fl::Mesh* own = filter->Mesh();
    ASSERT_NE(own, Mesh::Cube());
    EXPECT_EQ(filter->Mesh(), own);
    EXPECT_EQ(filter->SharedMesh(), own);
    // Turning the copy inside out leaves the shared primitive alone.
    std::vector<int> tris = own->Triangles();
    // Reversing the whole list flips the winding of each triangle as well as their order: 0 1 2 3
    // 4 5 becomes 5 4 3 2 1 0. The length and the index range do not change, so SetTriangles
    // accepts it.
    std::reverse(tris.begin(), tris.end());
    ASSERT_TRUE(own->SetTriangles(tris));
    EXPECT_NE(Mesh::Cube()->Triangles(), own->Triangles());
    EXPECT_EQ(own->Vertices(), Mesh::Cube()->Vertices());
}

TEST_F(MeshTest, SceneFilesNameBuiltInPrimitives) {
    struct Case {
        const char* json;
        Mesh* expected;
        int errors;
    };
    // An unknown name leaves the filter empty and logs one error, while a missing key is a valid
    // empty filter and logs nothing.
    const Case cases[] = {
        {R"({"Primitive": "Sphere"})", Mesh::Sphere(), 0},
        {R"({"Primitive": "Cone"})", nullptr, 1},
        {R"({})", nullptr, 0},
    };
    for (const Case& c : cases) {
        auto* filter = Make("Prop")->AddComponent<MeshFilter>();
        std::vector<std::string> errors;
        LogCapture log;
        ReadFieldsJson(*filter, nlohmann::json::parse(c.json), "prop", errors);
        // Even the unknown primitive leaves this list empty; that error is reported through the
        // log instead.
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(filter->SharedMesh(), c.expected) << c.json;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), c.errors) << c.json;
    }
}

TEST_F(MeshTest, ObjFacesAreTriangulatedMirroredAndShareCorners) {
    // Negative indices count back from the newest entry: with four vertices, -4, -2 and -1 mean 1,
    // 3 and 4. The second face therefore reuses corners of the first, and the total is two
    // triangles from the square plus one. The last line ends in a carriage return to show that
    // such files parse as well.
    const char* text =
        "# a square and a triangle\n"
        "o Square\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 0 1\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
        "f -4/1/1 -2/3/1 -1/4/1\r\n";
    auto m = Mesh::ParseObj(text, "square.obj");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TriangleCount(), 3);
    EXPECT_EQ(m->VertexCount(), 4) << "corners with the same indices are one vertex";
    // x is mirrored into the left-handed world, and so is the normal.
    EXPECT_EQ(m->Bounds().Min(), Vector3(-1, 0, 0));
    EXPECT_EQ(m->Normals()[0], Vector3(0, 0, 1));
    // The file's counter-clockwise front (towards +z there) stays the front after mirroring.
    ExpectClosedOutwardFacing(*m, Vector3(-0.5f, 0.5f, -1));
    EXPECT_EQ(m->Uv()[2], Vector2(1, 1));
}

TEST_F(MeshTest, ObjWithoutNormalsGetsSmoothOnes) {
    auto m = Mesh::ParseObj("v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n", "tri.obj");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Uv().empty());
    // The edges (0, 0, 1) and (1, 0, 0) have the cross product (0, 1, 0), and mirroring x does not
    // change an upward normal.
    EXPECT_EQ(m->Normals()[0], Vector3::Up());
}

// Positions may carry a colour (r g b after x y z); a file without any keeps no colour list.
TEST_F(MeshTest, ObjVertexColoursFollowTheirCorners) {
    auto m = Mesh::ParseObj("v 0 0 0 1 0 0\nv 0 0 1 0 1 0\nv 1 0 0 0 0 1\nv 1 0 1\nf 1 2 3\nf 2 4 3\n", "rgb.obj");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Colors().size(), m->Vertices().size());
    for (size_t i = 0; i < m->Vertices().size(); ++i) {
        // The expected colour is looked up by position, so the test does not depend on vertex
        // order. File x = 1 arrives as -1, and the fourth vertex, which has no colour of its own,
        // must come out white.
        const Vector3 p = m->Vertices()[i];
        const Color c = m->Colors()[i];
        const Color expected = p == Vector3(0, 0, 0)    ? Color(1, 0, 0, 1)
                               : p == Vector3(0, 0, 1)  ? Color(0, 1, 0, 1)
                               : p == Vector3(-1, 0, 0) ? Color(0, 0, 1, 1)
                                                        : Color::White();
        EXPECT_EQ(c, expected) << i;
    }
    auto plain = Mesh::ParseObj("v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n", "plain.obj");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->Colors().empty());
}

TEST_F(MeshTest, MalformedObjLinesGiveTheFileAndLineAndNoMesh) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Indices in the file start at 1, so 0 is as wrong as one past the end. The last message
    // carries no line number because the lack of faces concerns the whole file.
    const Case cases[] = {
        {"v 0 0 0\nv 1 x 0\n", "bad.obj:2: \"x\" is not a number"},
        {"v 0 0\n", "bad.obj:1: \"v\" needs 3 numbers"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "bad.obj:4: vertex index \"4\" does not name a vertex"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2 2 3\n", "bad.obj:4: texture index \"2\" does not name a coordinate"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face needs at least 3 corners, got 2"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nbogus 1\n", "bad.obj:5: unknown statement \"bogus\""},
        {"v 0 0 0\nf 0 0 0\n", "bad.obj:2: vertex index \"0\" does not name a vertex"},
        {"v 0 0 0\n", "bad.obj: no faces"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Mesh::ParseObj(c.text, "bad.obj"), nullptr) << c.text;
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1) << c.text;
    }
    // With a string to fill, the message is handed to the caller. "nan" is tried because common
    // number parsers accept it, and it would spoil bounds and normals.
    std::string error;
    EXPECT_EQ(Mesh::ParseObj("v 1 2 nan\n", "nan.obj", &error), nullptr);
    EXPECT_EQ(error, "nan.obj:1: \"nan\" is not a number");
}

TEST_F(MeshTest, ObjFilesLoadThroughTheAssetDatabase) {
    test::TempDir dir;
    std::ofstream(dir.Path() + "/tri.obj") << "v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n";
    std::ofstream(dir.Path() + "/broken.obj") << "v 0 0 0\nf 1 2 3\n";
    AssetDatabase::SetRoot(dir.Path());
    Mesh* tri = AssetDatabase::Load<Mesh>("tri.obj");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->TriangleCount(), 1);
    LogCapture log;
    EXPECT_EQ(AssetDatabase::Load<Mesh>("broken.obj"), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "broken.obj: line 2: vertex index \"2\""), 1);
    // The root would otherwise still name the temporary folder, which belongs to this test alone.
    AssetDatabase::SetRoot(std::string(FL_SOURCE_DIR) + "/assets");
}

}  // namespace
}  // namespace fl
