#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/GroundShadow.h"
#include "engine/render/Spin.h"
#include "support/EngineTest.h"

namespace fl {
namespace {

class GroundShadowSpinTest : public test::EngineTest {};

// However the plane banks, climbs or grows when selected, its shadow lies flat on the ground under it,
// turned with its heading, at its own size (smaller the higher the plane).
TEST_F(GroundShadowSpinTest, TheShadowLiesFlatUnderItsParentAtItsOwnSize) {
    SceneObject* plane = SceneObject::Create("Plane");
    SceneObject* shadowObject = SceneObject::Create("Shadow");
    shadowObject->GetTransform()->SetParent(plane->GetTransform(), false);
    auto* shadow = shadowObject->AddComponent<GroundShadow>();
    shadow->SetGroundHeight(0.05f);
    struct Case {
        Vector3 position;
        Vector3 euler;
        float scale;
        float expectSize;
    };
    const Case cases[] = {
        {{2, 1, -3}, {0, 30, 0}, 1, 1.0f},     // at rest height: full size
        {{-1, 1, 4}, {10, 90, 35}, 1.5f, 1.0f},  // banked, selected (grown): the shadow is not
        {{0, 3, 0}, {0, 0, 0}, 1, 0.5f},       // high up: smaller
    };
    for (const Case& c : cases) {
        plane->GetTransform()->SetPosition(c.position);
        plane->GetTransform()->SetEulerAngles(c.euler);
        plane->GetTransform()->SetLocalScale(Vector3(c.scale, c.scale, c.scale));
        Step();
        Transform* t = shadowObject->GetTransform();
        EXPECT_NEAR(t->Position().x, c.position.x, 1e-4f);
        EXPECT_NEAR(t->Position().y, 0.05f, 1e-4f);
        EXPECT_NEAR(t->Position().z, c.position.z, 1e-4f);
        // The sprite's face (-z) looks straight up; its top edge points along the heading.
        EXPECT_NEAR(t->Forward().y, -1.0f, 1e-3f) << "the shadow is not flat";
        const Vector3 heading = plane->GetTransform()->Forward();
        const Vector3 flatHeading = Vector3(heading.x, 0, heading.z).Normalized();
        EXPECT_NEAR(Vector3::Dot(t->Up(), flatHeading), 1.0f, 1e-3f);
        EXPECT_NEAR(t->LossyScale().x, c.expectSize * 1.0f, 0.02f);
    }
}

TEST_F(GroundShadowSpinTest, ASpinTurnsByItsRatePerSecondAboutItsAxis) {
    SceneObject* o = SceneObject::Create("Propeller");
    auto* spin = o->AddComponent<Spin>();
    spin->SetAxis({0, 0, 1});
    spin->SetDegreesPerSecond(90);
    Step(50);  // one second
    EXPECT_NEAR(Quaternion::Angle(o->GetTransform()->LocalRotation(), Quaternion::AngleAxis(90, {0, 0, 1})), 0, 0.5f);
    spin->SetAxis({0, 0, 0});  // no axis: no turn, and no broken rotation
    Step(10);
    EXPECT_NEAR(Quaternion::Angle(o->GetTransform()->LocalRotation(), Quaternion::AngleAxis(90, {0, 0, 1})), 0, 0.5f);
}

}  // namespace
}  // namespace fl
