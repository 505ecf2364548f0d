/*
 * Checks how a plane's colour reaches its line, trail, finish sprite and model, and then two small
 * scene tools. The plane tests prepare a template, call Load() and look at the copy it makes.
 * Colour travels in two steps: SetPlanesColorsData takes it from the table into the plane and
 * finish sprite, and enabling the plane passes it on to the line. The tool tests build their
 * objects directly and check that a shared mesh and an inactive child stay untouched.
 */
#include <gtest/gtest.h>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/gameplay/InvertNormals.h"
#include "game/gameplay/PlaneLevelFixture.h"
#include "game/gameplay/RemoveColliders.h"

namespace {

using gameplay::test::Access;
using gameplay::test::PlaneLevelTest;
using gameplay::test::PlaneSetup;

class PlaneColorsTest : public PlaneLevelTest {
protected:
    // A red plane with an inactive model "RedModel"; its colour table (on the level root) has one
    // entry, for `tableColor`, naming that model.
    RaycastLineDrawer& RedPlane(eColors tableColor) {
        // Objects made here belong to the template. Load() copies them, which is why the plane is
        // returned from Plane(0) and not from this pointer.
        fl::SceneObject* plane = AddPlane({.name = "Red", .color = eColors::Red});
        fl::SceneObject* model = Child(plane, "RedModel", plane->GetTransform()->Position());
        model->SetActive(false);
        auto* table = m_Template->AddComponent<SetPlaneColors>();
        // The plane itself is always Red, so passing another colour gives a table without an entry
        // for it.
        table->m_ColorsDict.Set(tableColor, PlaneData{model, m_Red});
        Access::Table(*plane->GetComponent<RaycastLineDrawer>()) = table;
        Load();
        return Plane(0);
    }
    // Searches below the given plane, so a loaded plane yields its own copy of the model. Gives
    // null if no child has that name.
    static fl::SceneObject* Model(RaycastLineDrawer& p) {
        fl::Transform* t = p.GetTransform()->Find("RedModel");
        return t ? t->GetSceneObject() : nullptr;
    }
    static fl::SpriteRenderer* FinishSprite(RaycastLineDrawer& p) {
        return p.FinishLineObject()->GetComponentInChildren<fl::SpriteRenderer>();
    }
    const fl::Color m_Red{0.9f, 0.1f, 0.2f, 1};
};

TEST_F(PlaneColorsTest, EnableStepColoursTheLineTrailAndFinishSprite) {
    fl::SceneObject* plane = AddPlane({});
    // Set before Load() because the colour is applied on enable; changed later, it would not show
    // on the line until the next enable.
    plane->GetComponent<RaycastLineDrawer>()->m_LineMaterialColor = m_Red;
    Load();
    RaycastLineDrawer& p = Plane(0);
    EXPECT_EQ(Access::Line(p)->Material()->Color(), m_Red);
    // The trail has no colour of its own to check: it shows through the material of its particle
    // system.
    EXPECT_EQ(Access::Trail(p)->GetComponent<fl::ParticleSystem>()->Material()->Color(), m_Red);
    EXPECT_EQ(FinishSprite(p)->Color(), m_Red);
    // The trail starts at the plane.
    EXPECT_TRUE(Access::Trail(p)->GetTransform()->Position() == p.GetTransform()->Position());
}

TEST_F(PlaneColorsTest, TableEntryActivatesTheModelAndColoursLineColourAndFinishLine) {
    RaycastLineDrawer& plane = RedPlane(eColors::Red);
    fl::SceneObject* model = Model(plane);  // the level copy's model: the table follows the copy
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->ActiveSelf());
    // Kept to show below that the table step leaves the line's material alone.
    const fl::Color lineBefore = Access::Line(plane)->Material()->Color();
    plane.SetPlanesColorsData();
    EXPECT_TRUE(model->ActiveSelf());
    EXPECT_EQ(plane.m_LineMaterialColor, m_Red);
    EXPECT_EQ(FinishSprite(plane)->Color(), m_Red);
    EXPECT_EQ(Access::Line(plane)->Material()->Color(), lineBefore);  // the line takes it on the next enable
    // Switching the plane off and on runs the enable step again, which carries m_LineMaterialColor
    // over to the line.
    plane.GetSceneObject()->SetActive(false);
    plane.GetSceneObject()->SetActive(true);
    EXPECT_EQ(Access::Line(plane)->Material()->Color(), m_Red);
}

TEST_F(PlaneColorsTest, MissingTableEntryWarnsNamingThePlaneAndChangesNothing) {
    // The plane is Red and the table knows just Blue, so the lookup misses.
    RaycastLineDrawer& plane = RedPlane(eColors::Blue);
    const fl::Color before = plane.m_LineMaterialColor;
    const fl::Color spriteBefore = FinishSprite(plane)->Color();
    fl::LogCapture log;
    plane.SetPlanesColorsData();
    EXPECT_EQ(log.Count(fl::LogLevel::Warning,
                        "SetPlanesColorsData: the colour table of plane 'Red' has no entry for Red; the plane keeps its colours"),
              1);
    EXPECT_EQ(plane.m_LineMaterialColor, before);
    EXPECT_EQ(FinishSprite(plane)->Color(), spriteBefore);
    // The Blue entry does name this model, so an active model here would mean that a wrong entry
    // had been used.
    EXPECT_FALSE(Model(plane)->ActiveSelf());
}

class GameplayToolsTest : public fl::test::EngineTest {};

TEST_F(GameplayToolsTest, InvertNormalsReversesTheTriangleListOfItsOwnMeshCopy) {
    auto shared = std::make_unique<fl::Mesh>();
    const fl::Vector3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    shared->SetVertices(v);
    // Reversing 0, 1, 2 to 2, 1, 0 flips the winding, and with it the side the triangle faces.
    const int tri[] = {0, 1, 2};
    shared->SetTriangles(tri);
    fl::SceneObject* o = Make("Dome");
    // Kept inactive during assembly so that InvertNormals wakes when the filter already has its
    // mesh.
    o->SetActive(false);
    o->AddComponent<fl::MeshFilter>()->SetSharedMesh(shared.get());
    o->AddComponent<InvertNormals>();
    o->SetActive(true);
    auto* filter = o->GetComponent<fl::MeshFilter>();
    // Mesh() gives the filter's own copy, so the reversed list appears here and not in the mesh
    // that other filters may share.
    EXPECT_EQ(filter->Mesh()->Triangles(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(shared->Triangles(), (std::vector<int>{0, 1, 2}));  // the shared asset is left alone
}

TEST_F(GameplayToolsTest, RemoveCollidersSwitchesOffTheObjectsAndActiveChildrensColliders) {
    fl::SceneObject* root = Make("Crate");
    auto* own = root->AddComponent<fl::BoxCollider>();
    fl::SceneObject* child = Make("Lid");
    child->GetTransform()->SetParent(root->GetTransform());
    // A sphere next to a box shows that the tool collects colliders of different shapes.
    auto* lid = child->AddComponent<fl::SphereCollider>();
    fl::SceneObject* hidden = Make("Hidden");
    hidden->GetTransform()->SetParent(root->GetTransform());
    auto* off = hidden->AddComponent<fl::BoxCollider>();
    hidden->SetActive(false);
    auto* tool = root->AddComponent<RemoveColliders>();
    // Called by name through the type registry, so renaming the method or dropping its
    // registration breaks this call.
    EXPECT_TRUE(fl::TypeRegistry::Get().Invoke(*tool, "DisableColliders"));
    // Two, not three: the search passes over the inactive child, so its collider is neither listed
    // nor switched off.
    EXPECT_EQ(tool->m_Colliders.size(), 2u);
    EXPECT_FALSE(own->Enabled());
    EXPECT_FALSE(lid->Enabled());
    EXPECT_TRUE(off->Enabled());
}

}  // namespace
