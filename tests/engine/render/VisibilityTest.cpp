/*
 * Checks when renderers count as visible and which callbacks follow. The fixture puts a camera ten
 * units in front of a cube and attaches a probe that records each callback as a word, so a test
 * reads as a sequence of scene changes, Step calls and an expected list of words. Callbacks mark
 * changes: a renderer that stays in or out of view adds nothing to the list. The last test looks
 * at the lists that RenderSystem keeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Register.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "support/EngineTest.h"

namespace fl {
namespace {

class VisibilityProbe : public Behaviour {
    FL_OBJECT(VisibilityProbe, Behaviour)
public:
    void OnBecameVisible() override {
        events.push_back("visible");
        // Held in a Ref, which turns empty once its object is destroyed, so a later call does not
        // destroy it twice.
        if (destroyOnVisible) DestroyImmediate(destroyOnVisible.Get());
    }
    void OnBecameInvisible() override { events.push_back("invisible"); }
    std::vector<std::string> events;
    Ref<SceneObject> destroyOnVisible;
};

}  // namespace
FL_REGISTER(VisibilityProbe)
namespace {

using Events = std::vector<std::string>;

class VisibilityTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up before objects are made in it.
        EngineTest::SetUp();
        SceneObject* camObject = Make("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->GetTransform()->SetPosition({0, 0, -10});
        camera = camObject->AddComponent<Camera>();
        cube = CreatePrimitiveObject(PrimitiveType::Cube);
        probe = cube->AddComponent<VisibilityProbe>();
    }
    Camera* camera = nullptr;
    SceneObject* cube = nullptr;
    VisibilityProbe* probe = nullptr;
};

TEST_F(VisibilityTest, MovingOutOfViewAndBackCallsBothCallbacksOncePerChange) {
    Step();
    EXPECT_EQ(probe->events, Events{"visible"});
    EXPECT_TRUE(cube->GetComponent<MeshRenderer>()->IsVisible());
    Step(3);
    EXPECT_EQ(probe->events, Events{"visible"});

    // Step by step to the side: the cube stays visible until its box leaves the view volume.
    int framesVisible = 0;
    // The cube is seen at x = 0, 1, 2 and 3 and is outside from 4 on. The loop runs on to 30 to
    // show that further movement out of view adds no second "invisible".
    for (float x = 0; x <= 30; x += 1) {
        cube->GetTransform()->SetPosition({x, 0, 0});
        Step();
        if (cube->GetComponent<MeshRenderer>()->IsVisible()) ++framesVisible;
    }
    EXPECT_EQ(probe->events, (Events{"visible", "invisible"}));
    // Portrait screen, 60 degrees high, 10 units away: the view reaches about 3.9 units to the side
    // for the cube's near corner.
    EXPECT_EQ(framesVisible, 4);

    // Behind the camera is out of view too.
    cube->GetTransform()->SetPosition({0, 0, -20});
    Step();
    // From beside the view to behind the camera is no change of state, so the list stays at two.
    EXPECT_EQ(probe->events.size(), 2u);
    cube->GetTransform()->SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(probe->events, (Events{"visible", "invisible", "visible"}));
}

TEST_F(VisibilityTest, DisablingTheRendererOrTheCameraMakesItInvisible) {
    Step();
    auto* renderer = cube->GetComponent<MeshRenderer>();
    renderer->SetEnabled(false);
    // The flag drops at once on disabling, before the next Step.
    EXPECT_FALSE(renderer->IsVisible());
    Step();
    EXPECT_EQ(probe->events, (Events{"visible", "invisible"}));
    renderer->SetEnabled(true);
    Step();
    EXPECT_EQ(probe->events.size(), 3u);

    // With its only camera off, the cube is seen by none, which counts as leaving the view.
    camera->SetEnabled(false);
    Step();
    EXPECT_EQ(probe->events, (Events{"visible", "invisible", "visible", "invisible"}));
}

TEST_F(VisibilityTest, CullingMaskAndFarPlaneDecide) {
    camera->SetFarClipPlane(5);
    Step();
    EXPECT_TRUE(probe->events.empty()) << "the cube is 10 units away, beyond the far plane";
    camera->SetFarClipPlane(100);
    cube->SetLayer(8);
    // All layers except 8, the cube's new one. The far plane is back at 100, so the mask alone
    // keeps the cube hidden.
    camera->SetCullingMask(LayerMask::Everything().value & ~(1u << 8));
    Step();
    EXPECT_TRUE(probe->events.empty());
    camera->SetCullingMask(LayerMask::Everything());
    Step();
    EXPECT_EQ(probe->events, Events{"visible"});
}

TEST_F(VisibilityTest, OnlyRunningBehavioursHearItAndACallbackMayDestroyOthers) {
    // A disabled behaviour misses the change; it hears the next one.
    probe->SetEnabled(false);
    Step();
    EXPECT_TRUE(probe->events.empty());
    probe->SetEnabled(true);
    cube->GetTransform()->SetPosition({100, 0, 0});
    Step();
    // The list starts with "invisible": the cube did become visible earlier, but the probe was
    // disabled then, and missed changes are not delivered afterwards.
    EXPECT_EQ(probe->events, Events{"invisible"});

    // Two objects come into view in the same pass; the first one's callback destroys the second.
    SceneObject* killer = CreatePrimitiveObject(PrimitiveType::Sphere, "Killer");
    SceneObject* victim = CreatePrimitiveObject(PrimitiveType::Sphere, "Victim");
    auto* killerProbe = killer->AddComponent<VisibilityProbe>();
    victim->AddComponent<VisibilityProbe>();
    killerProbe->destroyOnVisible = victim;
    cube->GetTransform()->SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(killerProbe->events, Events{"visible"});
    EXPECT_EQ(probe->events, (Events{"invisible", "visible"}));
    // The cube and the killer remain; the victim left the list the moment it was destroyed, in the
    // middle of the pass.
    EXPECT_EQ(RenderSystem::Get().Renderers().size(), 2u);
    // One more pass, to show that the destroyed renderer leaves nothing behind that the system
    // would still touch.
    Step();
}

TEST_F(VisibilityTest, ARendererWithNothingToDrawIsNeverVisible) {
    SceneObject* o = Make("Line");
    auto* line = o->AddComponent<LineRenderer>();
    auto* lineProbe = o->AddComponent<VisibilityProbe>();
    // A single point makes no segment, so there is nothing to draw even though the renderer is
    // enabled and in view.
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}});
    Step();
    EXPECT_TRUE(lineProbe->events.empty());
    line->SetPositions(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}});
    Step();
    EXPECT_EQ(lineProbe->events, Events{"visible"});
    line->SetPositionCount(0);
    Step();
    EXPECT_EQ(lineProbe->events, (Events{"visible", "invisible"}));
}

TEST_F(VisibilityTest, TheSystemListsEnabledRenderersCamerasAndLightsWithoutSearching) {
    RenderSystem& rs = RenderSystem::Get();
    EXPECT_EQ(rs.Cameras().size(), 1u);
    EXPECT_EQ(rs.Renderers().size(), 1u);
    cube->SetActive(false);
    // No Step lies between the change and the check: activating and deactivating update the list
    // directly.
    EXPECT_TRUE(rs.Renderers().empty());
    cube->SetActive(true);
    EXPECT_EQ(rs.Renderers().size(), 1u);
    Step();
    EXPECT_EQ(rs.UpdateVisibility(), 1);
}

}  // namespace
}  // namespace fl
